// The units a generation-6 commit will write, known before it writes them.
#include "core/fs6/pending_units.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/fs6/dir_table.h"
#include "core/fs6/nodes.h"
#include "fs6/fs6_fixture.h"

namespace kadexa::fs6 {
namespace {

using Units = std::vector<std::uint32_t>;

// Checks which data units and table units are reported as still to be written, using small files
// created in a freshly formatted root. Expected lists come from walking the files' chains in the
// tables, so no unit numbers are fixed in the tests. A chain must be taken before a test breaks
// its links.
std::uint32_t create(Tables& t, const char* name, std::uint16_t units) {
    KDX6_FILE_OP op;
    op.FileName = name;
    op.UnitCount = units;
    op.VersionNo = 1;
    const CreateOutcome out = KDX6_Create_file(t, op, 2);
    EXPECT_TRUE(out) << name;
    return KDX6_find_FileDirectory(t, 0, name, kFile);
}

// Goes by the unit count, not by an end mark, and does not check the links, so it suits intact
// chains only.
Units chain(const Tables& t, std::uint32_t id) {
    Units out;
    std::uint32_t u = t.Dir[id].FirstUnit;
    for (std::uint32_t i = 0; i < t.Dir[id].UnitCount; ++i, u = t.UnitAllocTable[u])
        out.push_back(u);
    return out;
}

TEST(PendingUnits, NewFilesAreTheirChainsAndTheChangedTableUnits) {
    Tables t = test::formatted();
    std::vector<std::uint8_t> image;
    (void)encode_dir_table(t, image);  // the formatted tables as written
    // The allocation table's flags are cleared by hand to give an empty starting point; what is
    // listed later comes from the creates.
    std::fill(t.UAT_Dirty.begin(), t.UAT_Dirty.end(), 0);
    EXPECT_TRUE(data_units_to_program(t).empty());
    EXPECT_TRUE(table_units_to_write(t).empty()) << "nothing changed";

    const std::uint32_t a = create(t, "A", 2);
    const std::uint32_t b = create(t, "B", 3);
    Units both = chain(t, a);
    const Units chain_b = chain(t, b);
    both.insert(both.end(), chain_b.begin(), chain_b.end());
    // Both lists are sorted because the order between the two files is not what is tested here.
    Units pending = data_units_to_program(t);
    std::sort(pending.begin(), pending.end());
    std::sort(both.begin(), both.end());
    EXPECT_EQ(pending, both);
    // The UAT's one unit (the card's last), then directory unit 0.
    EXPECT_EQ(table_units_to_write(t), (Units{t.N - 1, 0}));

    t.Dir[a].DataDirty = 0;
    EXPECT_EQ(data_units_to_program(t), chain(t, b)) << "A was programmed";
}

TEST(PendingUnits, AChainLeavingTheDataUnitsEndsThere) {
    Tables t = test::formatted();
    const std::uint32_t a = create(t, "A", 3);
    const Units c = chain(t, a);
    t.UnitAllocTable[c[0]] = t.N - 1;  // into the allocation table
    EXPECT_EQ(data_units_to_program(t), (Units{c[0]}));
    // The first unit now links to itself, so a count of 3 lists it three times and stops.
    t.UnitAllocTable[c[0]] = c[0];  // a loop: bounded by the file's unit count
    EXPECT_EQ(data_units_to_program(t), (Units{c[0], c[0], c[0]}));
}

}  // namespace
}  // namespace kadexa::fs6
