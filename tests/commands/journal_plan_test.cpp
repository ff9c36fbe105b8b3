// plan_recovery: the card's catalogue before, after or between gives a put-back or a
// completion of exactly the sectors that differ; anything else is refused as changed since.
#include "core/commands/journal_plan.h"

#include <gtest/gtest.h>

#include "core/catalogue/mapping_table_format.h"

namespace kadexa::commands {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One byte value fills the whole sector, so a case can name a sector's content by a single number.
// 0xFF plays the erased sector.
Bytes sector_of(std::uint8_t v) {
    return Bytes(65536, v);
}

// Half of one, half of the other: a program cut in the middle.
Bytes halves(std::uint8_t first, std::uint8_t second) {
    // The second value fills everything and the first then covers bytes 0 to 32767: halves(0x20,
    // 0xFF) is a new sector programmed half way over an erased one.
    Bytes b(65536, second);
    std::fill(b.begin(), b.begin() + 32768, first);
    return b;
}

// A generation-III install: FAT sector 1 (0x10 -> 0x20), system sector 0 (0x30), and a
// neighbour's sector 5 (0x40) in a pair the job erases.
JournalRecord record(bool data_done, bool after_known = true) {
    JournalRecord r;
    r.generation = 2;
    r.data_done = data_done;
    // An empty last field means that the record holds no content after the job for that sector.
    // Without after_known even the catalogue sector lacks it, and the job can no longer be
    // completed.
    r.sectors = {
        {0, SectorRole::System, sector_of(0x30), {}},
        {1, SectorRole::Catalogue, sector_of(0x10), after_known ? sector_of(0x20) : Bytes{}},
        {5, SectorRole::Kept, sector_of(0x40), {}}};
    return r;
}

// Keeps the plan's order, so the comparisons check the order of the writes as well as their
// choice.
std::vector<std::uint32_t> written(const RecoveryPlan& p) {
    std::vector<std::uint32_t> out;
    for (const SectorWrite& w : p.writes) out.push_back(w.sector);
    return out;
}

TEST(JournalPlan, TheCardBeforeAfterOrBetweenIsPutBackOrCompleted) {
    using Now = std::vector<std::optional<Bytes>>;
    // The entries of now match the record's sectors by position, not by number: the third is what
    // sector 5 reads. An empty optional is a sector that could not be read.
    struct Case {
        const char* why;
        JournalRecord record;
        Now now;
        RecoveryKind kind;
        std::vector<std::uint32_t> writes;
    };
    // Completion needs data_done and a known catalogue after the job; otherwise the old state goes
    // back. In both, a sector that already reads as wanted is left out. In the third case sectors
    // 0 and 1 read 0xFF, so 0 gets its old 0x30 and 1 its new 0x20, while 5 still holds 0x40 and
    // is not written.
    const Case cases[] = {
        {"cut before anything changed: nothing to write",
         record(false),
         {sector_of(0x30), sector_of(0x10), sector_of(0x40)},
         RecoveryKind::PutBack,
         {}},
        {"cut after the neighbour's pair was erased: the neighbour goes back",
         record(false),
         {sector_of(0x30), sector_of(0x10), sector_of(0xFF)},
         RecoveryKind::PutBack,
         {5}},
        {"cut in the catalogue pair's erase, data all written: completed",
         record(true),
         {sector_of(0xFF), sector_of(0xFF), sector_of(0x40)},
         RecoveryKind::Complete,
         {0, 1}},
        {"cut half way through the new FAT sector: completed",
         record(true),
         {sector_of(0x30), halves(0x20, 0xFF), sector_of(0x40)},
         RecoveryKind::Complete,
         {1}},
        {"the new catalogue already whole: nothing to write",
         record(true),
         {sector_of(0x30), sector_of(0x20), sector_of(0x40)},
         RecoveryKind::Complete,
         {}},
        {"the state after unknown: put back though the data are written",
         record(true, false),
         {sector_of(0x30), sector_of(0xFF), sector_of(0x40)},
         RecoveryKind::PutBack,
         {1}},
        {"a sector that no longer reads is written in any case",
         record(false),
         {std::nullopt, sector_of(0x10), sector_of(0x40)},
         RecoveryKind::PutBack,
         {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const RecoveryPlan p = plan_recovery(c.record, c.now);
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_EQ(written(p), c.writes);
        for (const SectorWrite& w : p.writes) {
            // Turns the sector number into its place in the record: 0 and 1 stand at their own
            // index, and 5, the only other one, at index 2.
            const auto& s = c.record.sectors[w.sector == 0 ? 0 : w.sector == 1 ? 1 : 2];
            // A completion writes the new bytes where the record has them and the old bytes
            // elsewhere; a put-back writes old bytes only.
            EXPECT_EQ(w.bytes,
                      c.kind == RecoveryKind::Complete && !s.after.empty() ? s.after : s.before);
        }
    }
}

TEST(JournalPlan, ACatalogueTheJobNeverWroteIsDiscarded) {
    using Now = std::vector<std::optional<Bytes>>;
    struct Case {
        const char* why;
        JournalRecord record;
        Now now;
    };
    // Each case has one sector the job could not have left that way. 0x77 is neither the old 0x10,
    // the new 0x20 nor an erased or half-written mix of them. A whole 0x20 is refused too while
    // data_done is false, since the catalogue comes after the data.
    const Case cases[] = {
        {"another catalogue written since",
         record(false),
         {sector_of(0x30), sector_of(0x77), sector_of(0x40)}},
        {"the new catalogue, though the data were not all written",
         record(false),
         {sector_of(0x30), sector_of(0x20), sector_of(0x40)}},
        {"a system sector another job wrote",
         record(true),
         {sector_of(0x31), sector_of(0x20), sector_of(0x40)}},
        {"a sector of another length",
         record(true),
         {sector_of(0x30), Bytes(100, 0x20), sector_of(0x40)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const RecoveryPlan p = plan_recovery(c.record, c.now);
        EXPECT_EQ(p.kind, RecoveryKind::Discard);
        EXPECT_NE(p.reason, "");
        EXPECT_TRUE(p.writes.empty());
    }
}

TEST(JournalPlan, AnOverwrittenOldSectorIsPutBackButNotUndoneByACompletion) {
    JournalRecord r = record(true);
    r.sectors.push_back({8, SectorRole::Overwritten, sector_of(0x50), {}});
    // Sector 8 reads 0x99 where the record has 0x50. A completion leaves it so and writes only
    // sector 1.
    const std::vector<std::optional<Bytes>> now = {sector_of(0x30), sector_of(0x10),
                                                   sector_of(0x40), sector_of(0x99)};
    EXPECT_EQ(written(plan_recovery(r, now)), (std::vector<std::uint32_t>{1}));
    r.sectors[1].after.clear();  // no completion possible
    // Now the plan puts back: sector 1 already reads its old 0x10, so only sector 8 is written.
    EXPECT_EQ(written(plan_recovery(r, now)), (std::vector<std::uint32_t>{8}));
}

TEST(JournalPlan, AWholeNewMappingTableCompletesAMixedOneIsPutBack) {
    // The table's bytes after are placed by the card as it writes: the record has none.
    catalogue::MappingTable old_table = catalogue::fresh_mapping_table();
    old_table[0] = 10;
    catalogue::MappingTable new_table = old_table;
    new_table[1] = 11;
    const Bytes o = catalogue::encode_mapping_table(old_table);
    const Bytes n = catalogue::encode_mapping_table(new_table);
    // The encoded table spans two sectors, the first 65536 bytes for 7998 and the rest for 7999.
    const Bytes oa(o.begin(), o.begin() + 65536), ob(o.begin() + 65536, o.end());
    const Bytes na(n.begin(), n.begin() + 65536), nb(n.begin() + 65536, n.end());
    JournalRecord r;
    r.generation = 4;
    r.data_done = true;
    r.sectors = {{7998, SectorRole::MappingTable, oa, {}},
                 {7999, SectorRole::MappingTable, ob, {}}};
    using Now = std::vector<std::optional<Bytes>>;
    // Neither sector matches its old bytes and the record has no new ones, so the plan can accept
    // the pair only by what the two halves say together.
    const RecoveryPlan whole = plan_recovery(r, Now{na, nb});
    EXPECT_EQ(whole.kind, RecoveryKind::Complete);
    EXPECT_TRUE(whole.writes.empty());
    const RecoveryPlan mixed = plan_recovery(r, Now{na, ob});
    EXPECT_EQ(mixed.kind, RecoveryKind::PutBack);
    // Sector 7999 still holds its old half, so putting back 7998 is enough.
    EXPECT_EQ(written(mixed), (std::vector<std::uint32_t>{7998}));
    r.data_done = false;
    EXPECT_EQ(plan_recovery(r, Now{na, nb}).kind, RecoveryKind::Discard)
        << "a new table before the catalogue step began is another program's";
}

}  // namespace
}  // namespace kadexa::commands
