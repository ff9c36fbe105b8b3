// Function_Program: every sector the sector table marks, then the catalogue. The data go
// first and the FAT sector and mapping table last, so that a run cut short leaves the card's
// old catalogue pointing at the old data.
#include <charconv>
#include <optional>
#include <utility>

#include "core/app/message_ids.h"
#include "core/catalogue/mapped_run_rollback.h"
#include "core/device/sector_helpers.h"
#include "core/factory/read_back.h"
#include "core/factory/run_figures.h"
#include "core/factory/run_frame.h"
#include "core/factory/run_seam.h"
#include "core/ui/list_rows.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

constexpr std::uint32_t kFatSector = 1;

std::optional<std::uint32_t> typed_offset(const TForm_MAIN& f) {
    const std::string& typed = f.Edit_asign_sector_number.caption;
    std::uint32_t offset = 0;
    const auto [end, ec] = std::from_chars(typed.data(), typed.data() + typed.size(), offset);
    if (ec != std::errc() || end != typed.data() + typed.size()) return std::nullopt;
    return offset;
}

// What sector s now holds, as the read-back will find it: on a mapped card the physical
// sector it went to (the FAT write may renumber the logical ones), the FAT sector through the
// map; a blank sector a mapped card leaves unmapped is not written at all.
void record_written(TForm_MAIN& f, std::uint32_t s, bool system_sector) {
    const bool mapped = is_mapped(f.Device_Generation);
    const bool from_card = s == kFatSector || system_sector || f.Image_Is_Plain || f.Source_Is_Card;
    const std::vector<std::uint8_t> block = Sector_Source_Block(f, s, from_card);
    WrittenSector w{s, false, factory::sector_digest(block)};
    if (mapped && f.CheckBox_write_to_here.checked) {
        // Written at a typed physical address, past the map.
        const std::optional<std::uint32_t> offset = typed_offset(f);
        if (!offset) return;
        w.sector = s + *offset;
        w.raw = true;
    } else if (mapped && !system_sector) {
        if (s >= f.Mapping_Table.size() || f.Mapping_Table[s] == kUnmapped) return;
        w.sector = f.Mapping_Table[s];
        w.raw = true;
    }
    f.read_back().Written_Sectors.push_back(w);
}

// The partners a pair erase wrote back belong to the read-back as much as the job's sectors.
void record_written_back(TForm_MAIN& f) {
    for (auto& [sector, data] : take_written_back(f))
        f.read_back().Written_Sectors.push_back(
            {sector, is_mapped(f.Device_Generation), factory::sector_digest(data), true});
}

bool marked(const SectorRecord& r) {
    return r.Data != 0 || r.Rewrite != 0;
}

// The sectors to program in order: a compaction's chunks first, as planned, so that no chunk
// overwrites old content before it was carried; then the rest from the bottom. Generation III
// goes from the bottom throughout: the lower sector of a pair erases both, and its compaction
// keeps a plan only when every entry moves down, which that order follows.
std::vector<std::uint32_t> program_order(const TForm_MAIN& f) {
    std::vector<std::uint32_t> order;
    std::vector<bool> taken(f.Image_Sector_Count, false);
    if (f.Device_Generation != Generation::KDX3)
        for (const catalogue::MoveChunk& c : f.Compaction_Chunks)
            for (std::uint32_t k = 0; k < c.move.sectors; ++k) {
                const std::uint64_t s = std::uint64_t{c.move.to} + k;
                if (s >= taken.size() || taken[s]) continue;
                taken[s] = true;
                order.push_back(static_cast<std::uint32_t>(s));
            }
    for (std::uint32_t s = 0; s < f.Image_Sector_Count; ++s)
        if (!taken[s]) order.push_back(s);
    return order;
}

// The FAT sector of a rebuilt catalogue: marked, then written with the mapping table after it
// on mapped cards. Without its own sector written the table is not: it would point the
// catalogue at a sector that never received it.
bool write_catalogue(TForm_MAIN& f, bool& table_written) {
    if (f.Sector_Table.size() <= kFatSector) f.Sector_Table.resize(kFatSector + 1);
    f.Sector_Table[kFatSector].Data = 1;
    f.Sector_Table[kFatSector].Rewrite = 1;
    f.Report_Phase(f.Message_Cache[msg::kWritingFat]);
    if (!is_mapped(f.Device_Generation)) {
        const bool ok = f.Function_ProgramSector(kFatSector, false, true);
        record_written_back(f);
        if (!ok) return false;
        record_written(f, kFatSector, true);
        return true;
    }
    f.Function_FATRefresh(f.Card_Image, true);
    const bool ok = f.Function_ProgramSector(kFatSector, false, true);
    record_written_back(f);
    if (!ok) return false;
    record_written(f, kFatSector, true);
    if (f.CheckBox_write_to_here.checked) return true;
    table_written = true;
    return f.Function_Write_Mapping_Table();
}

}  // namespace

bool TForm_MAIN::Function_Program(factory::RunSeam* seam) {
    // A failed run on a mapped card leaves the card on its old table; memory follows it.
    std::optional<catalogue::MappedRunStart> run_start;
    if (is_mapped(Device_Generation)) run_start = catalogue::remember_run_start(*this);
    // The catalogue sector waits for the data when the catalogue is rebuilt.
    const bool fat_last = FatDirty;
    if (fat_last) Function_FATRefresh(Card_Image, false);
    bool ok = true;
    read_back().Written_Sectors.clear();
    take_written_back(*this);
    {
        RunFrame frame(*this, Message_Cache[msg::kProgramming]);
        std::uint32_t total =
            factory::count_marked(Sector_Table, Device_SectorCount, factory::Marked::DataOrRewrite);
        const bool fat_marked = marked(Sector_Record(*this, kFatSector));
        if (fat_last && fat_marked && kFatSector < Device_SectorCount) --total;
        Report_Phase(Message_Cache[msg::kProgramming]);
        UI_Program_ProgressBar_Status(0, 1);
        StaticText_PROG_FINISH.caption = factory::end_address_text(0);
        StaticText_PROG_Size.caption = factory::end_address_text(total);

        if (total == 0) {
            UI_Program_ProgressBar_Status(1, 1);
            frame.progress(1, 1);
        }
        std::uint32_t done = 0;
        for (const std::uint32_t j : program_order(*this)) {
            if (done >= total) break;
            loop.pump(0);
            if (fat_last && j == kFatSector) continue;
            if (!marked(Sector_Record(*this, j))) continue;
            const bool programmed = Function_ProgramSector(j, false, false);
            record_written_back(*this);
            if (!programmed) {
                ok = false;
                break;
            }
            record_written(*this, j, false);
            ++done;
            StaticText_Status2.caption = Message_Cache[msg::kPleaseWait];
            StaticText_PROG_FINISH.caption = factory::end_address_text(done);
            UI_Program_ProgressBar_Status(static_cast<std::int32_t>(done),
                                          static_cast<std::int32_t>(total));
            frame.progress(done, total);
        }

        bool table_written = false;
        if (ok && seam != nullptr) ok = seam->data_written();
        if (ok && fat_last) ok = write_catalogue(*this, table_written);
        if (ok && Image_Is_Plain && is_mapped(Device_Generation) &&
            !CheckBox_write_to_here.checked && !table_written)
            ok = Function_Write_Mapping_Table();
        if (ok && seam != nullptr) seam->catalogue_written();

        Report_Result(Message_Cache[ok ? msg::kProgramOk : msg::kProgramFail], ok);
        StaticText_ProgramTime.caption = frame.elapsed_text();
        // A failed run still owes the card its catalogue: the next run writes it.
        if (ok) {
            FatDirty = false;
            Compaction_Chunks.clear();
        }
        if (!ok && run_start) catalogue::restore_run_start(*this, std::move(*run_start));
    }
    // The software to install leaves the IN list after every run, good or bad.
    ui::select_top_node(TreeView_FAT_IN);
    TreeView_FAT_INChange();
    Button_DeleteINClick();
    return ok;
}

}  // namespace kadexa
