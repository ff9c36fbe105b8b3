// The catalogue commands of kadexa-cli: list (the OUT items by folder, brand, version and
// space) and info (the detection facts with the catalogue's figures), as text or JSON. A
// damaged catalogue is listed as far as it goes, its faults said on stderr.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>

#include "cli/cli.h"
#include "cli/cli_card.h"
#include "cli/cli_card_map.h"
#include "cli/cli_output.h"
#include "cli/cli_texts.h"
#include "core/catalogue/catalogue_checks.h"
#include "core/catalogue/mapping_usage.h"
#include "core/commands/journal_recovery.h"
#include "core/device/detect_state.h"
#include "core/fs6/fs6_messages.h"
#include "core/ui/card_map_view.h"
#include "core/ui/show_items_build.h"

namespace kadexa::cli {

namespace {

using Json = nlohmann::ordered_json;

// Registers the list and info commands and prints what detection left in the session's form. Both
// run the same way: open a CliSession, detect, end the progress display, send the catalogue
// findings to err(), then write text or JSON to out(). The form belongs to the session, so the
// helpers take it by const reference and must finish before the session ends. Counts taken from
// the card are bounded before they index an array.
std::size_t entry_count(const TForm_MAIN& f) {
    // The count comes from the card, so it is clamped before the cast: -1 gives 0 instead of a
    // huge unsigned number, and a count above kMaxSlots stops there.
    return static_cast<std::size_t>(
        std::clamp<std::int64_t>(f.FatHeader_OUT.EntryCount, 0, SlotArray<KDX_FatData>::kMaxSlots));
}

// What the catalogue read found wrong with the card: the entry checks again on the entries
// read, and the count and mapping findings as the read logged them (the table read drops
// those mappings, so only its log still knows them).
std::vector<std::string> card_findings(const TForm_MAIN& f) {
    using namespace catalogue;
    std::vector<std::string> out;
    const std::string mapping_prefix = [] {
        const std::string t = mapping_finding_text({});
        return t.substr(0, t.find("0000"));
    }();
    const std::string count_texts[] = {finding_text({FatFindingKind::CountAboveLimit, 0, 0}),
                                       finding_text({FatFindingKind::CountBeyondSector, 0, 0})};
    for (const std::string& line : f.Memo1.lines)
        if (std::find(std::begin(count_texts), std::end(count_texts), line) !=
                std::end(count_texts) ||
            line.rfind(mapping_prefix, 0) == 0 || line.rfind(fs6::kFindingPrefix, 0) == 0)
            if (std::find(out.begin(), out.end(), line) == out.end()) out.push_back(line);
    // A generation-VI file is a chain, not a run of sectors: the walk above found its overlaps.
    if (f.Device_Generation == Generation::KDX6) return out;
    const std::size_t n = static_cast<std::size_t>(
        std::clamp<std::int64_t>(f.FatHeader_CARD.EntryCount, 0, kMaxFatEntries));
    for (const FatFinding& finding :
         check_catalogue_entries(f.FatData_CARD.first(n), f.Device_SectorCount))
        out.push_back(finding_text(finding));
    return out;
}

void print_findings(const TForm_MAIN& f) {
    if (f.Catalogue_Unknown && f.Device_Generation != Generation::KDX6)
        std::fprintf(
            err(),
            tr("kadexa-cli: the card's catalogue: could not be read, so what the card holds "
               "is not known; nothing is written to it (read it again with kadexa-cli list)\n"));
    for (const std::string& line : card_findings(f))
        std::fprintf(err(), tr("kadexa-cli: the card's catalogue: %s\n"), line.c_str());
}

std::size_t width(const std::string& text) {
    return text_width(text);
}

// The comparison comes before the subtraction because both sides are unsigned; a text wider than
// the column is returned unchanged.
std::string padded(const std::string& text, std::size_t to) {
    return text + std::string(to > width(text) ? to - width(text) : 0, ' ');
}

Json catalogue_json(const TForm_MAIN& f) {
    const std::string code_page = f.Files_Code_Page();
    Json entries = Json::array();
    // Slots count from 1, so the last one is included; an empty catalogue gives an empty array.
    for (std::size_t slot = 1; slot <= entry_count(f); ++slot) {
        const KDX_FatData& e = f.FatData_OUT[slot];
        // Old-layout entries keep their description in Info 1..28 and their type in Info 29.
        const bool old_layout = e.Kind == 1;
        // Entries of any other kind have 126 description bytes, Info 1..126, with the type byte at
        // Info 127.
        const std::size_t room = old_layout ? 28 : 126;
        // Skips Info 0. The text may fill its room without a closing zero, so it is measured below
        // with strnlen and never past room.
        const auto* info = reinterpret_cast<const char*>(e.Info.data()) + 1;
        entries.push_back({
            {"slot", slot},
            {"kind", e.Kind},
            {"attribute", e.Attribute},
            {"name", ui::display_text(catalogue::fat_text(e.Name), code_page)},
            {"version", ui::display_text(catalogue::fat_text(e.Version), code_page)},
            {"version_ext", ui::display_text(catalogue::fat_text(e.VersionExt), code_page)},
            {"start", e.Start},
            {"sectors", e.Sectors},
            {"description", ui::display_text({info, strnlen(info, room)}, code_page)},
            {"type_byte", e.Info[old_layout ? 29 : 127]},
        });
    }
    return entries;
}

// Path and Index are fixed in size, so both loops stop at the array limit even if the item's own
// count is larger. An item with no levels gets an empty path here, where folder_text says "ROOT".
Json items_json(const TForm_MAIN& f) {
    Json items = Json::array();
    for (const ui::FAT_ShowItem& item : f.ShowItems_OUT) {
        Json path = Json::array(), slots = Json::array();
        for (std::size_t l = 0; l < item.Levels && l < ui::kMaxLevels; ++l)
            path.push_back(item.Path[l]);
        // The comparison is signed, so a negative IndexCount gives no slots.
        for (std::int32_t k = 0; k < item.IndexCount && k < std::int32_t{ui::kMaxGroup}; ++k)
            slots.push_back(item.Index[static_cast<std::size_t>(k)]);
        items.push_back({{"name", item.Name},
                         {"version", item.Version},
                         {"space", item.Space},
                         {"path", path},
                         {"slots", slots}});
    }
    return items;
}

void print_json(const Json& j) {
    // Bytes that are not valid UTF-8 are written as the replacement character; the default handler
    // of dump would throw on them.
    std::fprintf(out(), "%s\n", j.dump(2, ' ', false, Json::error_handler_t::replace).c_str());
}

Json space_json(const TForm_MAIN& f) {
    return {{"used", f.Function_TotalUseSpace()}, {"free", f.Function_FreeSpace()}};
}

void print_space(const TForm_MAIN& f) {
    std::fprintf(out(), tr("Used space: %u sectors\nFree space: %u sectors\n"),
                 f.Function_TotalUseSpace(), f.Function_FreeSpace());
}

int run_list(const Options& options, bool json) {
    CliSession session(options);
    if (const int rc = detect_or_exit(session); rc != kExitOk) return rc;
    // The progress display is closed before the first line of output, so the two do not mix.
    session.end_progress();
    // A reference into the session, valid only while session lives.
    const TForm_MAIN& f = session.form();
    print_findings(f);
    if (json) {
        print_json({{"generation", generation_name(f.Device_Generation)},
                    {"sector_count", capacity_sectors(f)},
                    {"catalogue", catalogue_json(f)},
                    {"items", items_json(f)},
                    {"space", space_json(f)}});
        return kExitOk;
    }
    print_catalogue(f);
    return kExitOk;
}

// The pair the mapping table was read from, and whether a valid copy was there.
struct MappingPair {
    std::uint16_t a = 0, b = 0;
    bool valid = false;
};

// The sector pair comes from the form, but only the log tells whether a valid copy was found, so
// the line must match this text exactly.
MappingPair mapping_pair(const TForm_MAIN& f) {
    const auto& log = f.Memo1.lines;
    return {f.MapSector_A, f.MapSector_B,
            std::find(log.begin(), log.end(), "MAPPING TABLE EXIST") != log.end()};
}

int run_info(const Options& options, bool json, bool map) {
    CliSession session(options);
    std::string unmounted;
    if (const int rc = detect_or_exit(session, &unmounted); rc != kExitOk) return rc;
    session.end_progress();
    const TForm_MAIN& f = session.form();
    // A Kadexa VI without its file system has no catalogue to count: its facts and what to run.
    if (!unmounted.empty()) {
        if (json) {
            print_json({{"port", f.detection().Comm1_Port_Name},
                        {"generation", generation_name(f.Device_Generation)},
                        {"sector_count", capacity_sectors(f)},
                        {"aux_number", f.Device_AuxNo_Text},
                        {"serial_number", f.Device_SN_Text},
                        {"file_system", unmounted}});
        } else {
            print_card_facts(f);
            std::fprintf(out(), tr("File system: %s\n"), unmounted.c_str());
        }
        return kExitOk;
    }
    print_findings(f);
    const bool mapped = has_mapping_table(f.Device_Generation);
    const MappingPair pair = mapping_pair(f);
    if (json) {
        Json j = {{"port", f.detection().Comm1_Port_Name},
                  {"generation", generation_name(f.Device_Generation)},
                  {"sector_count", capacity_sectors(f)},
                  {"aux_number", f.Device_AuxNo_Text},
                  {"serial_number", f.Device_SN_Text},
                  {"entries", entry_count(f)},
                  {"space", space_json(f)}};
        if (mapped)
            j["mapping_table"] = {{"sectors", {pair.a, pair.b}}, {"valid_copy", pair.valid}};
        if (map) j["map"] = card_map_json(ui::card_map_of(f));
        if (const std::string notice = commands::open_record_notice(f); !notice.empty())
            j["recovery"] = notice;
        print_json(j);
        return kExitOk;
    }
    print_card_facts(f);
    std::fprintf(out(), tr("Entries: %zu\n"), entry_count(f));
    print_space(f);
    if (mapped)
        std::fprintf(out(), tr("Mapping table: sectors %u and %u%s\n"), unsigned{pair.a},
                     unsigned{pair.b},
                     pair.valid        ? ""
                     : f.Table_Unknown ? tr(" (no copy could be read: the catalogue is not known)")
                                       : tr(" (no valid copy: a fresh table)"));
    if (const std::string notice = commands::open_record_notice(f); !notice.empty())
        std::fprintf(out(), tr("Recovery: %s\n"), notice.c_str());
    if (map) print_card_map(ui::card_map_of(f));
    return kExitOk;
}

}  // namespace

// Levels "A" and "B" give "A\B"; the separator goes before each level but the first.
std::string folder_text(const ui::FAT_ShowItem& item) {
    if (item.Levels == 0) return "ROOT";
    std::string path;
    for (std::size_t l = 0; l < item.Levels && l < ui::kMaxLevels; ++l)
        path += (l == 0 ? "" : "\\") + item.Path[l];
    return path;
}

void print_catalogue(const TForm_MAIN& f) {
    const std::string folder = tr("Folder"), brand = tr("Brand"), version = tr("Version");
    std::size_t folder_w = width(folder), name_w = width(brand), version_w = width(version);
    for (const ui::FAT_ShowItem& item : f.ShowItems_OUT) {
        folder_w = std::max(folder_w, width(folder_text(item)));
        name_w = std::max(name_w, width(item.Name));
        version_w = std::max(version_w, width(item.Version));
    }
    std::fprintf(out(), tr("%s  %s  %s  Space\n"), padded(folder, folder_w).c_str(),
                 padded(brand, name_w).c_str(), padded(version, version_w).c_str());
    for (const ui::FAT_ShowItem& item : f.ShowItems_OUT)
        std::fprintf(out(), "%s  %s  %s  %d\n", padded(folder_text(item), folder_w).c_str(),
                     padded(item.Name, name_w).c_str(), padded(item.Version, version_w).c_str(),
                     item.Space);
    print_space(f);
}

void add_catalogue_commands(CommandSet& set) {
    const Options& options = set.options();
    auto list_json = std::make_shared<bool>(false);
    set.add("list",
            "print the software on the card (folder, brand, version, space), then the used and "
            "free space",
            [&options, list_json] { return run_list(options, *list_json); })
        .add_flag("--json", *list_json, "print the catalogue and the items as JSON");
    auto info_json = std::make_shared<bool>(false);
    auto info_map = std::make_shared<bool>(false);
    CLI::App& info = set.add(
        "info",
        "print the detection facts, the used and free space, the entry count and on IV and V "
        "the mapping-table pair in use",
        [&options, info_json, info_map] { return run_info(options, *info_json, *info_map); });
    info.add_flag("--json", *info_json, "print them as JSON");
    info.add_flag("--map", *info_map,
                  "draw the card's space: where each entry lies, the catalogue, the tables and "
                  "the free space (with --json, runs that cover every sector once)");
}

}  // namespace kadexa::cli
