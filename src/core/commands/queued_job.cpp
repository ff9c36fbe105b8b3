// Which sectors the queued job will write, read off the sector table, the catalogue's dirty
// mark and the generation-6 tables the way the programming run and the table writes read them.
#include "core/commands/queued_job.h"

#include <charconv>
#include <optional>
#include <utility>

#include "core/fs6/pending_units.h"
#include "core/window/tform_main.h"

namespace kadexa::commands {

namespace {

constexpr std::uint32_t kFatSector = 1;

// Generations I-III erase a sector (III: its pair) before programming it; IV-VI do not.
bool erases(Generation g) {
    return generation_code(g) <= generation_code(Generation::KDX3);
}

// In the typed-address mode of a mapped card every sector goes to its number plus the offset.
std::optional<std::uint32_t> typed_offset(const TForm_MAIN& f) {
    if (!is_mapped(f.Device_Generation) || !f.CheckBox_write_to_here.checked) return std::nullopt;
    const std::string& typed = f.Edit_asign_sector_number.caption;
    std::uint32_t offset = 0;
    const auto [end, ec] = std::from_chars(typed.data(), typed.data() + typed.size(), offset);
    if (ec != std::errc() || end != typed.data() + typed.size()) return std::nullopt;
    return offset;
}

CardSector sector_of(const TForm_MAIN& f, std::uint32_t s, std::optional<std::uint32_t> offset) {
    const bool erase = erases(f.Device_Generation);
    if (offset) return {s + *offset, true, erase};
    return {s, !is_mapped(f.Device_Generation), erase};
}

bool marked(const TForm_MAIN& f, std::uint32_t s) {
    if (s >= f.Sector_Table.size()) return false;
    const SectorRecord& r = f.Sector_Table[s];
    return r.Data != 0 || r.Rewrite != 0;
}

std::vector<CardSector> units(const std::vector<std::uint32_t>& list) {
    std::vector<CardSector> out;
    out.reserve(list.size());
    for (const std::uint32_t u : list) out.push_back({u, true, false});
    return out;
}

CommitJob sector_job(const TForm_MAIN& f, CommitJob job) {
    const bool fat_last = f.FatDirty;
    const std::optional<std::uint32_t> offset = typed_offset(f);
    const bool typed = is_mapped(f.Device_Generation) && f.CheckBox_write_to_here.checked;
    CommitStep data{StepKind::Data, "data", {}};
    for (std::uint32_t s = 0; s < f.Image_Sector_Count && s < f.Device_SectorCount; ++s)
        if (!(fat_last && s == kFatSector) && marked(f, s))
            data.sectors.push_back(sector_of(f, s, offset));
    if (!data.sectors.empty()) job.data.push_back(std::move(data));

    job.catalogue = {StepKind::Catalogue, "catalogue", {}};
    if (fat_last) job.catalogue.sectors.push_back(sector_of(f, kFatSector, offset));
    // A mapped card's table follows a rebuilt catalogue or a plain image; this is the pair in
    // use now (generation V moves a copy that does not read back one pair lower).
    if (has_mapping_table(f.Device_Generation) && !typed && (fat_last || f.Image_Is_Plain))
        for (const std::uint16_t s : {f.MapSector_A, f.MapSector_B})
            job.catalogue.sectors.push_back({s, true, false});
    return job;
}

}  // namespace

CardIdentity card_identity(const TForm_MAIN& f) {
    return {f.Device_SN_Text, f.Device_Generation, f.Device_SectorCount};
}

std::vector<CardSector> gen6_data_sectors(const TForm_MAIN& f) {
    return units(fs6::data_units_to_program(f.KDX6_Tables));
}

std::vector<CardSector> gen6_table_sectors(const TForm_MAIN& f) {
    return units(fs6::table_units_to_write(f.KDX6_Tables));
}

CommitJob queued_job(const TForm_MAIN& f, std::string name) {
    CommitJob job{std::move(name), card_identity(f), {}, {}};
    if (f.Device_Generation != Generation::KDX6) return sector_job(f, std::move(job));
    if (std::vector<CardSector> data = gen6_data_sectors(f); !data.empty())
        job.data.push_back({StepKind::Data, "data", std::move(data)});
    job.catalogue = {StepKind::Catalogue, "tables", gen6_table_sectors(f)};
    return job;
}

}  // namespace kadexa::commands
