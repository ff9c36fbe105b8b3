// Function_FATADD: one loaded item taken into the working catalogue where the install plan
// puts it (the questions asked, the card compacted on I-III when the free space is
// scattered), and the item's data queued for programming.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/app/fault_codes.h"
#include "core/app/message_ids.h"
#include "core/catalogue/catalogue_checks.h"
#include "core/catalogue/install_plan.h"
#include "core/catalogue/placement_input.h"
#include "core/link/protocol_constants.h"
#include "core/window/tform_main.h"

namespace kadexa {
namespace {

using protocol::kSectorSize;

// Mapped cards pack their logical space when the FAT is rebuilt, so the user programs first.
constexpr const char* kRepackFirst = "空間必需重組，請先執行燒錄，燒錄步驟會自動重組空間!!!";

std::size_t slot_count(const TForm_MAIN& f) {
    return static_cast<std::size_t>(std::max(f.FatHeader_OUT.EntryCount, 0));
}

void box(TForm_MAIN& f, BoxKind kind, const std::string& text) {
    f.dialogs.message_box(kind, "Kadexa", text, BoxButtons::Ok);
}

bool ask(TForm_MAIN& f, const std::string& text) {
    return f.dialogs.message_box(BoxKind::Information, "Kadexa", text, BoxButtons::YesNo) ==
           BoxAnswer::Yes;
}

// Why nothing is added to a damaged working catalogue: every finding in Memo1, the first in
// a box.
void show_damage(TForm_MAIN& f) {
    const std::vector<catalogue::FatFinding> findings = catalogue::check_catalogue_entries(
        f.FatData_OUT.first(slot_count(f)), f.Device_SectorCount);
    if (findings.empty()) return;
    for (const catalogue::FatFinding& finding : findings)
        f.Memo1.add(catalogue::finding_text(finding));
    box(f, BoxKind::Error,
        "The card's catalogue is damaged (" + catalogue::finding_text(findings.front()) +
            "); nothing is installed.");
}

// Slot 1 takes the item's fields; the fields the card keeps for itself stay.
void take_fields(KDX_FatData& to, const KDX_FatData& from, std::uint32_t start) {
    to.Kind = from.Kind;
    to.Attribute = from.Attribute;
    to.Name = from.Name;
    to.Version = from.Version;
    to.VersionExt = from.VersionExt;
    to.Sectors = from.Sectors;
    to.Info = from.Info;
    to.Start = start;
}

// Sectors source.. of Load_Image queued for sectors start..; Card_Image holds the data too
// when the system area is written or a compaction has made it the source of every sector.
void queue_data(TForm_MAIN& f, std::uint32_t start, std::uint32_t size, std::uint32_t source) {
    const bool into_card = start <= 1 || f.Source_Is_Card;
    if (f.Sector_Table.size() < std::size_t{start} + size) f.Sector_Table.resize(start + size);
    if (into_card && f.Card_Image.size() < (std::size_t{start} + size) * kSectorSize)
        f.Card_Image.resize((std::size_t{start} + size) * kSectorSize, 0xFF);
    for (std::uint32_t k = 0; k < size; ++k) {
        const auto from = f.Load_Image.begin() +
                          static_cast<std::ptrdiff_t>((std::size_t{source} + k) * kSectorSize);
        SectorRecord r;
        r.Rewrite = 1;
        r.Source = static_cast<std::uint16_t>(source + k);
        for (auto it = from; it != from + kSectorSize; ++it) {
            r.Sum = static_cast<std::uint8_t>(r.Sum + *it);
            r.Xor ^= *it;
            if (*it != 0xFF) r.Data = 1;
        }
        if (into_card)
            std::copy(from, from + kSectorSize,
                      f.Card_Image.begin() +
                          static_cast<std::ptrdiff_t>((std::size_t{start} + k) * kSectorSize));
        f.Sector_Table[start + k] = r;
    }
}

// The card compacted the way the plan asks, its image taken; the working catalogue afterwards,
// none (message 58 shown) when it failed.
std::optional<std::vector<KDX_FatData>> compact(TForm_MAIN& f, catalogue::CompactionWay way) {
    box(f, BoxKind::Information, f.Msg_A(msg::kFreeSpaceMustAdjust));
    Stream image = way == catalogue::CompactionWay::Upwards
                       ? f.Function_SpaceDescendAdj(f.Card_Image)
                       : f.Function_SpaceAscendAdj(f.Card_Image);
    if (image.empty()) {
        box(f, BoxKind::Error, f.Msg_A(msg::kFreeSpaceAdjustFail));
        return std::nullopt;
    }
    f.Card_Image = std::move(image);
    return catalogue::working_slots(f);
}

// The plan's refusal or skip told as the install tells it; true when the install goes on.
bool report(TForm_MAIN& f, const catalogue::PlannedItem& p) {
    using catalogue::PlanReason;
    switch (p.why) {
        case PlanReason::Damaged:
            show_damage(f);
            return false;
        case PlanReason::SystemRefused:
            box(f, BoxKind::Warning,
                f.Msg_A(msg::kSystemCannotDownload) + " " + f.Msg_A(msg::kFaultCode) +
                    std::string(fault::kSystemCannotDownload));
            return true;
        case PlanReason::SystemTooOld:
            box(f, BoxKind::Warning,
                f.Msg_A(msg::kSystemTooOld) + " " + f.Msg_A(msg::kFaultCode) +
                    std::string(fault::kSystemTooOld));
            return true;
        case PlanReason::NoSystem:
            box(f, BoxKind::Error, f.Msg_A(msg::kNoSystemFile));
            return false;
        case PlanReason::NoRoom:
            box(f, BoxKind::Error, f.Msg_A(msg::kFreeSpaceNotEnough));
            return false;
        case PlanReason::PackFirst:
            box(f, BoxKind::Information, kRepackFirst);
            return false;
        case PlanReason::AnsweredNo:
            return true;
        case PlanReason::CompactionFailed:  // its box is shown
        case PlanReason::NoFreeEntry:
        case PlanReason::None:
            break;
    }
    return p.outcome == catalogue::PlanOutcome::Skipped;
}

}  // namespace

bool TForm_MAIN::Function_FATADD(std::span<const std::uint16_t> in_slots) {
    if (in_slots.empty() || Device_Generation == Generation::KDX6) return false;
    const catalogue::PlanItem item = catalogue::plan_item_of(*this, in_slots);
    const std::uint32_t source = item.entry.Start;
    if ((std::uint64_t{source} + item.sectors()) * kSectorSize > Load_Image.size() ||
        std::uint64_t{source} + item.sectors() > 0x10000) {
        box(*this, BoxKind::Error, Msg_A(msg::kProgramError));
        return false;
    }

    // The plan of this one item decides; here it is applied, with the questions put to the
    // user and the compactions run on the card.
    const std::string name = catalogue::fat_text(item.entry.Name);
    const catalogue::PlanActions acts{
        .ask =
            [&](catalogue::PlanQuestion q) {
                return ask(*this, q == catalogue::PlanQuestion::OverwriteSystem
                                      ? Msg_A(msg::kOverwrite) + SystemFileName + " ??"
                                      : name + Msg_A(msg::kAlreadyOnCard));
            },
        .compact = [&](catalogue::CompactionWay way) { return compact(*this, way); },
    };
    const std::vector<KDX_FatData> slots = catalogue::working_slots(*this);
    catalogue::PlanInput in = catalogue::plan_input_of(*this, slots, {&item, 1}, std::nullopt);
    // The install command has checked the free space; a mapped card packs at its catalogue
    // write, after the placement.
    in.packs_with = nullptr;
    in.acts = &acts;
    const catalogue::InstallPlan plan = catalogue::place_items(in);
    const catalogue::PlannedItem& p = plan.items.front();

    if (p.outcome == catalogue::PlanOutcome::ReplacesSystem) {
        if (slot_count(*this) == 0) FatHeader_OUT.EntryCount = 1;
        take_fields(FatData_OUT[1], item.entry, 0);
        NewMark_OUT[1] = 1;
        SystemTooOld = false;
        // A new system software takes slot 1 alone, so only its own sectors.
        queue_data(*this, 0, item.entry.Sectors, source);
    } else if (p.outcome == catalogue::PlanOutcome::Placed) {
        for (const KDX_FatData& member : item.members) {
            const std::size_t slot = slot_count(*this) + 1;
            KDX_FatData entry;
            take_fields(entry, member, p.start);
            FatData_OUT[slot] = entry;
            NewMark_OUT[slot] = 1;
            FatHeader_OUT.EntryCount = static_cast<std::int32_t>(slot);
        }
        queue_data(*this, p.start, item.sectors(), source);
    } else {
        return report(*this, p);
    }
    FatDirty = true;
    return true;
}

}  // namespace kadexa
