// commit_to_card: the queued job programmed, the catalogue or tables written after the data,
// the card read again, the outcome told in beeps and texts; the watcher called around each
// step, and told when the card read again holds the catalogue or tables written.
#include "core/commands/commit_to_card.h"

#include <optional>
#include <utility>

#include "core/catalogue/mapping_table_format.h"
#include "core/commands/commit_run.h"
#include "core/commands/queued_job.h"
#include "core/factory/read_back.h"
#include "core/factory/run_seam.h"
#include "core/link/protocol_constants.h"
#include "core/window/tform_main.h"

namespace kadexa::commands {

namespace {

constexpr std::uint32_t kFatSector = 1;

// The commit keeps the program busy to its end (its reads included), then puts back what it
// found, so a command that is itself busy stays so.
class BusyHold {
public:
    explicit BusyHold(TForm_MAIN& f) : f_(f), was_(f.Operation_Busy) { f_.Operation_Busy = true; }
    ~BusyHold() { f_.Operation_Busy = was_; }
    BusyHold(const BusyHold&) = delete;
    BusyHold& operator=(const BusyHold&) = delete;

private:
    TForm_MAIN& f_;
    bool was_;
};

// Generations I-V: the run tells the watcher between its data and its catalogue.
class CatalogueSeam final : public factory::RunSeam {
public:
    explicit CatalogueSeam(CommitRun& run) : run_(run) {}
    bool data_written() override {
        if (!run_.job().data.empty()) run_.data_done(0);
        return run_.start_catalogue();
    }
    void catalogue_written() override { run_.catalogue_done(); }

private:
    CommitRun& run_;
};

// What the run last wrote to the FAT sector, through the map: what the card must read back.
std::optional<std::uint64_t> written_fat_digest(const TForm_MAIN& f) {
    for (auto w = f.read_back().Written_Sectors.rbegin(); w != f.read_back().Written_Sectors.rend();
         ++w)
        if (w->sector == kFatSector && !w->raw && !w->carried) return w->digest;
    return std::nullopt;
}

bool writes_table(const CommitJob& job) {
    for (const CardSector& s : job.catalogue.sectors)
        if (s.sector != kFatSector || s.physical) return true;
    return false;
}

bool writes_fat(const CommitJob& job) {
    for (const CardSector& s : job.catalogue.sectors)
        if (s.sector == kFatSector) return true;
    return false;
}

// Generations I-V: the card's catalogue read again. True when it reads and is known; proven
// when it also holds what the run wrote (the FAT sector and the mapping table's image).
bool read_catalogue_again(TForm_MAIN& f, const CommitJob& job, bool& proven) {
    const std::optional<std::uint64_t> fat = written_fat_digest(f);
    bool table_equal = true;
    if (is_mapped(f.Device_Generation))
        table_equal = f.Function_Read_MAPPING_TABLE() &&
                      catalogue::encode_mapping_table(f.Mapping_Table) == f.Mapping_Image;
    const bool listed = f.Function_ReadFAT() && !f.Catalogue_Unknown;
    const bool fat_equal =
        !writes_fat(job) || (fat && f.Bulk_Stream.size() == protocol::kSectorSize &&
                             factory::sector_digest(f.Bulk_Stream) == *fat);
    proven = listed && fat_equal && (table_equal || !writes_table(job));
    return listed;
}

// Generation VI: the table units the commit wrote, read back (only for a watcher: the
// lists come from memory).
bool tables_read_back(TForm_MAIN& f) {
    for (const WrittenSector& w : f.read_back().Written_Sectors) {
        if (w.carried || f.KDX6_Tables.is_data_unit(w.sector)) continue;
        if (factory::read_back_sector(f, w) != factory::ReadBackResult::Equal) return false;
    }
    return true;
}

void list_gen6_card(TForm_MAIN& f) {
    f.KDX6_Build_FAT_OUT_UI();
    f.ItemFAT_OUT();
    f.Function_FatDelIN();
}

bool write_gen6_data(TForm_MAIN& f, CommitRun& run, const CommitRequest& r) {
    if (r.write_data) return r.write_data(run);
    if (!run.job().data.empty() && !run.start_data(0)) return false;
    const bool ok = r.run == Run::Checked ? f.Function_Auto() : f.KDX6_Function_Program();
    if (ok && !run.job().data.empty()) run.data_done(0);
    return ok;
}

bool commit_gen6(TForm_MAIN& f, CommitRun& run, const CommitRequest& r, bool watched) {
    bool ok = write_gen6_data(f, run, r);
    if (ok) {
        run.set_catalogue_sectors(gen6_table_sectors(f));
        ok = run.start_catalogue() && f.KDX6_Write_Both_Tables();
    }
    if (!ok) {
        // The card keeps its old tables, which list nothing of this job: the tables in memory
        // are read again so that they follow it.
        if (f.Device_Connected) (void)(f.KDX6_Read_alloc_table() && f.KDX6_Function_ReadFAT());
        return false;
    }
    run.catalogue_done();
    if (watched && tables_read_back(f)) run.proven();
    if (r.list_card) list_gen6_card(f);
    return true;
}

bool commit_sectors(TForm_MAIN& f, CommitRun& run, const CommitRequest& r) {
    if (!run.job().data.empty() && !run.start_data(0)) return false;
    CatalogueSeam seam(run);
    bool ok = r.run == Run::Checked ? f.Function_Auto(&seam) : f.Function_Program(&seam);
    if (ok && r.read_back) ok = f.Function_ReadBack();
    if (!ok) return false;
    bool proven = false;
    const bool listed = read_catalogue_again(f, run.job(), proven);
    if (proven) run.proven();
    return listed || !r.read_again_decides;
}

void report(TForm_MAIN& f, const CommitRequest& r, bool ok) {
    if (r.report == Report::Silent) return;
    beep_times(f.dialogs, ok ? 1 : 3);
    if (r.report == Report::Beeps) return;
    if (!ok)
        f.dialogs.message_box(BoxKind::Error, "Kadexa", f.Message_Cache[msg::kProgramFail],
                              BoxButtons::Ok);
    f.StaticText_Status1.caption = f.Message_Cache[ok ? r.ok_text : r.fail_text];
}

}  // namespace

bool commit_to_card(TForm_MAIN& f, const CommitRequest& request) {
    const BusyHold busy(f);
    CommitObserver none;
    CommitObserver& observer = f.Commit_Observer ? *f.Commit_Observer : none;
    CommitJob job = queued_job(f, request.job);
    // Data written by the caller announce their own steps as they are placed.
    if (request.write_data) job.data.clear();
    job.number = ++f.Commit_Count;
    CommitRun run(observer, std::move(job));
    const bool ok = f.Device_Generation == Generation::KDX6
                        ? commit_gen6(f, run, request, f.Commit_Observer != nullptr)
                        : commit_sectors(f, run, request);
    report(f, request, ok);
    return ok;
}

}  // namespace kadexa::commands
