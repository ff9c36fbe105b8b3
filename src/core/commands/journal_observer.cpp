// The journal's side of a commit: which sectors each step destroys, which of them the card's
// old state reads, their proven copies in the record, and the record's life on the PC's disk.
// Only what a step destroys is read and stored, so an install onto free space costs the
// catalogue's few sectors and one or two record writes.
#include "core/commands/journal_observer.h"

#include <ctime>

#include "core/catalogue/mapping_allocation.h"
#include "core/catalogue/mapping_table_format.h"
#include "core/commands/journal_sector_io.h"
#include "core/commands/journal_store.h"
#include "core/device/sector_frames.h"
#include "core/link/protocol_constants.h"
#include "core/window/tform_main.h"

namespace kadexa::commands {

namespace {

using Bytes = std::vector<std::uint8_t>;

JournalJob job_of(const std::string& name) {
    static const std::pair<const char*, JournalJob> names[] = {
        {"install", JournalJob::Install},
        {"remove", JournalJob::Remove},
        {"bundle install", JournalJob::BundleInstall},
        {"compaction", JournalJob::Compaction},
        {"download install", JournalJob::DownloadProgram},
        {"auto-update", JournalJob::AutoUpdate},
        {"BMW install", JournalJob::BmwInstall},
        {"logo", JournalJob::Logo},
        {"conversion", JournalJob::Conversion},
        {"format", JournalJob::Format},
        {"catalogue blanking", JournalJob::CatalogueBlank},
    };
    for (const auto& [text, job] : names)
        if (name == text) return job;
    return JournalJob::Install;
}

bool pairs_erase(Generation g) {
    return g == Generation::KDX3 || has_mapping_table(g);
}

// A step's sector as the card addresses it: logical sectors of a mapped card go to free
// physical sectors the old table does not name, so they destroy nothing.
std::optional<std::uint32_t> physical_of(const TForm_MAIN& f, const CardSector& s) {
    if (!s.physical && is_mapped(f.Device_Generation)) return std::nullopt;
    return s.sector;
}

std::set<std::uint32_t> destroyed_by(const TForm_MAIN& f, const CommitStep& step) {
    std::set<std::uint32_t> out;
    for (const CardSector& s : step.sectors) {
        const auto p = physical_of(f, s);
        if (!p) continue;
        out.insert(*p);
        if (s.erase && pairs_erase(f.Device_Generation)) out.insert(sector::pair_partner(*p));
    }
    return out;
}

// The catalogue sectors that are the card's state: the FAT sector, with sector 0 on III
// (one erase pair); the mapping table's pair on IV and V.
std::vector<std::pair<std::uint32_t, SectorRole>> catalogue_sectors(const TForm_MAIN& f) {
    switch (f.Device_Generation) {
        case Generation::KDX1:
        case Generation::KDX2:
            return {{1, SectorRole::Catalogue}};
        case Generation::KDX3:
            return {{0, SectorRole::System}, {1, SectorRole::Catalogue}};
        case Generation::KDX4:
        case Generation::KDX5:
            return {{f.MapSector_A, SectorRole::MappingTable},
                    {f.MapSector_B, SectorRole::MappingTable}};
        default:
            return {};
    }
}

// Physical sectors the card's catalogue as read relies on: on I-III the entries' sectors; on
// IV and V every sector the card's own table (read at the job's start) names, for memory may
// already have released a removed entry's.
std::set<std::uint32_t> relied_on(const TForm_MAIN& f,
                                  const std::map<std::uint32_t, Bytes>& early) {
    std::set<std::uint32_t> out;
    for (const auto& [s, _] : catalogue_sectors(f)) out.insert(s);
    if (has_mapping_table(f.Device_Generation)) {
        const auto a = early.find(f.MapSector_A), b = early.find(f.MapSector_B);
        if (a == early.end() || b == early.end()) return out;
        const auto table = catalogue::decode_mapping_table(a->second, b->second);
        if (!table || !catalogue::mapping_table_valid(*table)) return out;
        for (std::size_t l = 0; l + 1 < table->size(); ++l)
            if ((*table)[l] != kUnmapped && (*table)[l] <= f.Device_SectorCount)
                out.insert((*table)[l]);
        return out;
    }
    for (int i = 1; i <= f.FatHeader_CARD.EntryCount; ++i) {
        const KDX_FatData& e = f.FatData_CARD[static_cast<std::size_t>(i)];
        if (e.Kind == 0) continue;
        for (std::uint32_t k = 0; k < e.Sectors; ++k)
            out.insert(static_cast<std::uint32_t>(std::uint64_t{e.Start} + k));
    }
    return out;
}

// Logical writes on IV and V take the lowest sectors free in memory, one each (a failed packet
// takes its sector again): those the old table names must be kept first.
std::set<std::uint32_t> reused_by(const TForm_MAIN& f, const CommitJob& job,
                                  const std::set<std::uint32_t>& relied) {
    std::set<std::uint32_t> out;
    if (!has_mapping_table(f.Device_Generation) || f.Sector_Used.empty()) return out;
    std::size_t writes = 0;
    auto count = [&](const CommitStep& step) {
        for (const CardSector& s : step.sectors) writes += !s.physical;
    };
    for (const CommitStep& step : job.data) count(step);
    count(job.catalogue);
    if (writes == 0) return out;
    const std::uint64_t last = std::min<std::uint64_t>(
        {catalogue::allocation_last(f.Device_Generation, f.Device_SectorCount), 0xFFFF,
         f.Sector_Used.size() - 1});
    std::size_t taken = 0;
    constexpr std::size_t kRetrySlack = 2;
    for (std::uint64_t p = 0; p <= last && taken < writes + kRetrySlack; ++p) {
        if (p == kUnmapped || f.Sector_Used[p] != 0) continue;
        ++taken;
        if (relied.count(static_cast<std::uint32_t>(p))) out.insert(static_cast<std::uint32_t>(p));
    }
    return out;
}

bool has_logical(const CommitStep& step) {
    for (const CardSector& s : step.sectors)
        if (!s.physical) return true;
    return false;
}

std::set<std::uint32_t> targets_of(const TForm_MAIN& f, const CommitJob& job) {
    std::set<std::uint32_t> out;
    auto add = [&](const CommitStep& step) {
        for (const CardSector& s : step.sectors)
            if (const auto p = physical_of(f, s)) out.insert(*p);
    };
    for (const CommitStep& step : job.data) add(step);
    add(job.catalogue);
    return out;
}

bool has_sector(const JournalRecord& r, std::uint32_t s) {
    for (const JournalSector& j : r.sectors)
        if (j.sector == s) return true;
    return false;
}

void refuse(TForm_MAIN& f, const std::string& why) {
    f.Memo1.add(why);
    f.StaticText_Status2.caption = why;
}

// Adds the sector's proven copy (read at the job's start, or now); false when its reads do
// not agree.
bool save_sector(TForm_MAIN& f, JournalRecord& r, const std::map<std::uint32_t, Bytes>& early,
                 std::uint32_t s, SectorRole role) {
    if (has_sector(r, s)) return true;
    if (const auto e = early.find(s); e != early.end()) {
        r.sectors.push_back({s, role, e->second, {}});
        return true;
    }
    std::optional<Bytes> bytes = read_saved_sector(f, s);
    if (!bytes) return false;
    r.sectors.push_back({s, role, std::move(*bytes), {}});
    return true;
}

// The card's table pair read proven as the job begins; false when a half does not read.
bool read_table_early(TForm_MAIN& f, std::map<std::uint32_t, Bytes>& early) {
    if (!has_mapping_table(f.Device_Generation)) return true;
    for (const std::uint32_t s : {std::uint32_t{f.MapSector_A}, std::uint32_t{f.MapSector_B}}) {
        std::optional<Bytes> bytes = read_saved_sector(f, s);
        if (!bytes) return false;
        early[s] = std::move(*bytes);
    }
    return true;
}

// The FAT sector the run writes, as Function_Program left it in Card_Image; the system
// sector of III keeps its bytes (its after state is its before).
void note_after(const TForm_MAIN& f, JournalRecord& r) {
    constexpr std::size_t kSector = protocol::kSectorSize;
    if (is_mapped(f.Device_Generation) || f.Card_Image.size() < 2 * kSector) return;
    for (JournalSector& s : r.sectors)
        if (s.role == SectorRole::Catalogue && s.sector == 1)
            s.after.assign(f.Card_Image.begin() + kSector, f.Card_Image.begin() + 2 * kSector);
}

}  // namespace

bool JournalObserver::before_step(const CommitJob& job, const CommitStep& step) {
    // A new job starts its record afresh, even where a failed job left its own.
    if (state_.number != job.number) {
        state_ = {};
        record_.reset();
        state_.number = job.number;
        const StoredRecord stored = load_record(f_.Program_Dir, job.card.serial);
        if (stored.open() || stored.damaged()) {
            state_.refused = true;
            refuse(f_,
                   "This card has an unfinished recovery record: recover it or discard it "
                   "before writing to the card");
            return false;
        }
        if (!read_table_early(f_, state_.early)) {
            state_.refused = true;
            refuse(f_, "The mapping table could not be read reliably: the card was not written");
            return false;
        }
        state_.relied_on = relied_on(f_, state_.early);
        state_.targets = targets_of(f_, job);
        state_.reused = reused_by(f_, job, state_.relied_on);
    }
    if (state_.refused) return false;
    if (catalogue_sectors(f_).empty()) return true;  // generation VI keeps its own tables

    std::vector<std::pair<std::uint32_t, SectorRole>> to_save;
    for (const std::uint32_t s : destroyed_by(f_, step)) {
        if (!state_.relied_on.count(s)) continue;
        if (record_ && has_sector(*record_, s)) continue;
        to_save.emplace_back(s,
                             state_.targets.count(s) ? SectorRole::Overwritten : SectorRole::Kept);
    }
    if (has_logical(step))
        for (const std::uint32_t s : state_.reused)
            if (!record_ || !has_sector(*record_, s))
                to_save.emplace_back(s, SectorRole::Overwritten);
    const bool catalogue = step.kind == StepKind::Catalogue;
    if (to_save.empty() && !catalogue) return true;

    const bool fresh = !record_;
    if (fresh) {
        record_.emplace();
        record_->job = job_of(job.name);
        record_->serial = job.card.serial;
        record_->generation = generation_code(job.card.generation);
        record_->card_sectors = job.card.sector_count;
        record_->started = static_cast<std::int64_t>(std::time(nullptr));
    }
    JournalRecord& r = *record_;
    bool ok = true;
    if (fresh)
        for (const auto& [s, role] : catalogue_sectors(f_))
            ok = ok && save_sector(f_, r, state_.early, s, role);
    for (const auto& [s, role] : to_save) ok = ok && save_sector(f_, r, state_.early, s, role);
    if (!ok) {
        refuse(f_, "A sector to keep could not be read reliably: the card was not written");
        return false;
    }
    if (catalogue) {
        r.data_done = true;
        note_after(f_, r);
    }
    const std::string why = save_record(f_.Program_Dir, r);
    ++record_writes_;
    if (!why.empty()) {
        refuse(f_, "The recovery record could not be written (" + why +
                       "): the card was not "
                       "written");
        return false;
    }
    return true;
}

void JournalObserver::after_step(const CommitJob& job, const CommitStep& step) {
    (void)step;
    if (state_.number == job.number && record_) ++record_->steps_done;
}

void JournalObserver::read_back_equal(const CommitJob& job) {
    if (state_.number != job.number || !record_) return;
    const std::string why = remove_record(f_.Program_Dir, record_->serial);
    if (!why.empty()) f_.Memo1.add("The recovery record could not be removed: " + why);
    record_.reset();
    state_ = {};
}

}  // namespace kadexa::commands
