// Function_FATADD: one loaded item taken into the working catalogue. The questions and the
// version checks come first; the place is found, the card compacted on I-III when the free
// space is scattered, and the item's data queued for programming.
#include <algorithm>
#include <string>

#include "core/app/fault_codes.h"
#include "core/app/message_ids.h"
#include "core/catalogue/catalogue_checks.h"
#include "core/catalogue/placement.h"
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

// The working catalogue must be sound before anything is added to it.
bool catalogue_sound(TForm_MAIN& f) {
    const std::vector<catalogue::FatFinding> findings = catalogue::check_catalogue_entries(
        f.FatData_OUT.first(slot_count(f)), f.Device_SectorCount);
    if (findings.empty()) return true;
    for (const catalogue::FatFinding& finding : findings)
        f.Memo1.add(catalogue::finding_text(finding));
    box(f, BoxKind::Error,
        "The card's catalogue is damaged (" + catalogue::finding_text(findings.front()) +
            "); nothing is installed.");
    return false;
}

bool is_first_three(Generation g) {
    return g == Generation::KDX1 || g == Generation::KDX2 || g == Generation::KDX3;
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

// Runs a compaction and takes its image; false (message 58 shown) when it failed.
template <class Compaction>
bool compact(TForm_MAIN& f, Compaction run) {
    box(f, BoxKind::Information, f.Msg_A(msg::kFreeSpaceMustAdjust));
    Stream image = run();
    if (image.empty()) {
        box(f, BoxKind::Error, f.Msg_A(msg::kFreeSpaceAdjustFail));
        return false;
    }
    f.Card_Image = std::move(image);
    return true;
}

// Slot 1 becomes the new system software at sector 0, compacting upwards when it is larger
// and the next entry leaves no room.
bool replace_system(TForm_MAIN& f, const KDX_FatData& item) {
    if (slot_count(f) <= 1) {
        if (item.Sectors > f.Device_SectorCount) {
            box(f, BoxKind::Error, f.Msg_A(msg::kFreeSpaceNotEnough));
            return false;
        }
        f.FatHeader_OUT.EntryCount = 1;
    } else if (item.Sectors > f.FatData_OUT[1].Sectors &&
               !catalogue::system_fits(f.FatData_OUT.first(slot_count(f)), item.Sectors,
                                       f.Device_SectorCount)) {
        if (!is_first_three(f.Device_Generation)) {
            box(f, BoxKind::Information, kRepackFirst);
            return false;
        }
        // Reading the whole card back is pointless when packing cannot make the room.
        const std::uint64_t room =
            catalogue::packed_free(f.FatData_OUT.first(slot_count(f)), f.Device_SectorCount) +
            f.FatData_OUT[1].Sectors;
        if (room < item.Sectors) {
            box(f, BoxKind::Error, f.Msg_A(msg::kFreeSpaceNotEnough));
            return false;
        }
        if (!compact(f, [&] { return f.Function_SpaceDescendAdj(f.Card_Image); })) return false;
        if (!catalogue::system_fits(f.FatData_OUT.first(slot_count(f)), item.Sectors,
                                    f.Device_SectorCount)) {
            box(f, BoxKind::Error, f.Msg_A(msg::kFreeSpaceNotEnough));
            return false;
        }
    }
    take_fields(f.FatData_OUT[1], item, 0);
    f.NewMark_OUT[1] = 1;
    return true;
}

// The first gap from the bottom that holds the item, or the end after a downward compaction
// on I-III; nullopt (its box shown) when there is no room.
std::optional<std::uint32_t> ordinary_place(TForm_MAIN& f, std::uint32_t size) {
    std::uint64_t start = catalogue::first_fit(f.FatData_OUT.first(slot_count(f)), size);
    if (start + size <= f.Device_SectorCount) return static_cast<std::uint32_t>(start);
    if (!is_first_three(f.Device_Generation)) {
        box(f, BoxKind::Information, kRepackFirst);
        return std::nullopt;
    }
    if (catalogue::packed_free(f.FatData_OUT.first(slot_count(f)), f.Device_SectorCount) < size) {
        box(f, BoxKind::Error, f.Msg_A(msg::kFreeSpaceNotEnough));
        return std::nullopt;
    }
    if (!compact(f, [&] { return f.Function_SpaceAscendAdj(f.Card_Image); })) return std::nullopt;
    start = catalogue::end_of_last(f.FatData_OUT.first(slot_count(f)));
    if (start + size > f.Device_SectorCount) {
        box(f, BoxKind::Error, f.Msg_A(msg::kFreeSpaceNotEnough));
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(start);
}

}  // namespace

bool TForm_MAIN::Function_FATADD(std::span<const std::uint16_t> in_slots) {
    if (in_slots.empty() || Device_Generation == Generation::KDX6) return false;
    const KDX_FatData item = FatData_IN[in_slots.front()];
    // The item's entries share their data, and the largest of them holds all of it.
    std::uint32_t group_size = 0;
    for (const std::uint16_t s : in_slots) group_size = std::max(group_size, FatData_IN[s].Sectors);
    const std::uint32_t source = item.Start;
    if ((std::uint64_t{source} + group_size) * kSectorSize > Load_Image.size() ||
        std::uint64_t{source} + group_size > 0x10000) {
        box(*this, BoxKind::Error, Msg_A(msg::kProgramError));
        return false;
    }
    if (!catalogue_sound(*this)) return false;

    const bool card_empty = slot_count(*this) == 0 || FatData_OUT[1].Kind == 0;
    bool replace = false;
    if (catalogue::is_system_name(catalogue::fat_text(item.Name), SystemFileName)) {
        if (catalogue::system_version_refused(catalogue::fat_text(item.Version))) {
            box(*this, BoxKind::Warning,
                Msg_A(msg::kSystemCannotDownload) + " " + Msg_A(msg::kFaultCode) +
                    std::string(fault::kSystemCannotDownload));
            return true;
        }
        replace = card_empty || Edition == 4 ||
                  ask(*this, Msg_A(msg::kOverwrite) + SystemFileName + " ??");
    }
    if (!replace) {
        if (card_empty) {
            box(*this, BoxKind::Error, Msg_A(msg::kNoSystemFile));
            return false;
        }
        if (Edition != 4 && catalogue::has_same_entry(FatData_OUT.first(slot_count(*this)), item) &&
            !ask(*this, catalogue::fat_text(item.Name) + Msg_A(msg::kAlreadyOnCard)))
            return true;
    }
    // A new system software lifts the refusal, once it is placed.
    if (!replace && SystemTooOld) {
        box(*this, BoxKind::Warning,
            Msg_A(msg::kSystemTooOld) + " " + Msg_A(msg::kFaultCode) +
                std::string(fault::kSystemTooOld));
        return true;
    }

    std::uint32_t start = 0;
    if (replace) {
        if (!replace_system(*this, item)) return false;
        SystemTooOld = false;
    } else {
        const std::optional<std::uint32_t> at = ordinary_place(*this, group_size);
        if (!at) return false;
        start = *at;
        if (slot_count(*this) + in_slots.size() > SlotArray<KDX_FatData>::kMaxSlots) return false;
        for (const std::uint16_t s : in_slots) {
            const std::size_t slot = slot_count(*this) + 1;
            KDX_FatData entry;
            take_fields(entry, FatData_IN[s], start);
            FatData_OUT[slot] = entry;
            NewMark_OUT[slot] = 1;
            FatHeader_OUT.EntryCount = static_cast<std::int32_t>(slot);
        }
    }
    // A new system software takes slot 1 alone, so only its own sectors.
    queue_data(*this, start, replace ? item.Sectors : group_size, source);
    FatDirty = true;
    return true;
}

}  // namespace kadexa
