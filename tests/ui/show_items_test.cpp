// Building the software-list items: grouping of OUT and IN entries, the description walk into
// folder levels and the display form of legacy texts.
#include <gtest/gtest.h>

#include "core/ui/show_items_build.h"
#include "support/card_image_builder.h"

namespace kadexa::ui {
namespace {

using test::fat_entry;

// Five slots give three rows. BMW and MINI are neighbours and both start at sector 8, so they
// share one row, while the free fourth slot gives no row at all.
TEST(ShowItemsOut, EntriesSharingAStartFormOneRow) {
    const std::vector<KDX_FatData> slots{fat_entry(2, "SYSTEM", 0, 8, "", "V1.00", "R2"),
                                         fat_entry(2, "BMW", 8, 4, "Europe"),
                                         fat_entry(2, "MINI", 8, 4, "Europe"),
                                         fat_entry(0, "", 0, 0), fat_entry(2, "FORD", 12, 3, "US")};
    const auto items = build_show_items_out(slots, "CP1252");
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].Name, "SYSTEM");
    // The last two texts given for SYSTEM are joined by one space.
    EXPECT_EQ(items[0].Version, "V1.00 R2");
    EXPECT_EQ(items[1].Name, "BMW / MINI");
    EXPECT_EQ(items[1].IndexCount, 2);
    // Index holds slot numbers counted from 1, so BMW at slots[1] is 2 and MINI is 3. IndexCount
    // tells how many cells are in use.
    EXPECT_EQ(items[1].Index[0], 2);
    EXPECT_EQ(items[1].Index[1], 3);
    // The four shared sectors count once, not as 4 + 4.
    EXPECT_EQ(items[1].Space, 4);
    EXPECT_EQ(items[2].Name, "FORD");
    EXPECT_EQ(items[2].Index[0], 5) << "slot numbers stay 1-based with the free slot skipped";
}

// Taken together, the cases say that an entry joins the row just before it when both have the same
// Start, it has sectors of its own and no other slot, not even a free one, stands between them.
TEST(ShowItemsOut, GroupingRules) {
    struct Case {
        const char* why;
        std::vector<KDX_FatData> slots;
        std::vector<std::string> names;
        // One value per expected row, in step with names. In the first case the sizes 4 and 6 give
        // 6, which is neither their sum nor the first entry's size.
        std::vector<std::int32_t> spaces;
    };
    const Case cases[] = {
        {"the space is the last entry's",
         {fat_entry(2, "A", 5, 4), fat_entry(2, "B", 5, 6)},
         {"A / B"},
         {6}},
        {"an entry with no sectors does not join",
         {fat_entry(2, "A", 5, 4), fat_entry(2, "B", 5, 0)},
         {"A", "B"},
         {4, 0}},
        {"a shared Start further down is a row of its own",
         {fat_entry(2, "A", 5, 4), fat_entry(2, "C", 9, 1), fat_entry(2, "B", 5, 4)},
         {"A", "C", "B"},
         {4, 1, 4}},
        {"a free slot ends the group",
         {fat_entry(2, "A", 5, 4), fat_entry(0, "", 5, 4), fat_entry(2, "B", 5, 4)},
         {"A", "B"},
         {4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const auto items = build_show_items_out(c.slots, "CP1252");
        // The sizes must match before the loop, because k also indexes names and spaces.
        ASSERT_EQ(items.size(), c.names.size());
        for (std::size_t k = 0; k < items.size(); ++k) {
            EXPECT_EQ(items[k].Name, c.names[k]);
            EXPECT_EQ(items[k].Space, c.spaces[k]);
        }
    }
}

// All twenty entries start at sector 5, so the start alone would give one row. Index[16] is the
// last cell a full row uses, and slot 18 then opens a second row that holds the remaining three,
// with its own name and count.
TEST(ShowItemsOut, AGroupTakesSeventeenAndTheRestFormANewRow) {
    std::vector<KDX_FatData> slots;
    for (int i = 1; i <= 20; ++i) slots.push_back(fat_entry(2, "N" + std::to_string(i), 5, 2));
    const auto items = build_show_items_out(slots, "CP1252");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].IndexCount, 17);
    EXPECT_EQ(items[0].Index[16], 17);
    EXPECT_EQ(items[1].IndexCount, 3);
    EXPECT_EQ(items[1].Index[0], 18);
    EXPECT_EQ(items[1].Name, "N18 / N19 / N20");
}

// Joining is decided differently here than for OUT: Kind and description must match as well as
// Start, and an entry with no sectors still joins.
TEST(ShowItemsIn, GroupingRules) {
    // Both bundle entries get the same Kind, Start, size and description, so by the other rules
    // they would share a row. The case shows that they stay apart all the same.
    auto bundle = [](const char* name) {
        KDX_FatData e = fat_entry(4, name, 0, 1, "Dir");
        e.BundleFile = "x.bn2";
        return e;
    };
    struct Case {
        const char* why;
        std::vector<KDX_FatData> slots;
        std::vector<std::string> names;
    };
    // In the 26-byte case the two descriptions differ in their 27th character, which is past what
    // is compared for Kind 1, so the entries join.
    const Case cases[] = {
        {"same Kind, Start and description",
         {fat_entry(2, "A", 3, 2, "X\\Y"), fat_entry(2, "B", 3, 2, "X\\Y")},
         {"A / B"}},
        {"no descriptions at all", {fat_entry(2, "A", 3, 2), fat_entry(2, "B", 3, 2)}, {"A / B"}},
        {"different descriptions",
         {fat_entry(2, "A", 3, 2, "X"), fat_entry(2, "B", 3, 2, "Y")},
         {"A", "B"}},
        {"one description empty",
         {fat_entry(2, "A", 3, 2, "X"), fat_entry(2, "B", 3, 2)},
         {"A", "B"}},
        {"different Kind", {fat_entry(1, "A", 3, 2), fat_entry(2, "B", 3, 2)}, {"A", "B"}},
        {"different Start", {fat_entry(2, "A", 3, 2), fat_entry(2, "B", 4, 2)}, {"A", "B"}},
        {"a shared Start with no sectors still joins",
         {fat_entry(2, "A", 3, 2), fat_entry(2, "B", 3, 0)},
         {"A / B"}},
        {"old layout compares 26 bytes",
         {fat_entry(1, "A", 3, 2, "ABCDEFGHIJKLMNOPQRSTUVWXYZ1"),
          fat_entry(1, "B", 3, 2, "ABCDEFGHIJKLMNOPQRSTUVWXYZ2")},
         {"A / B"}},
        {"bundle entries stand alone", {bundle("P"), bundle("Q")}, {"P", "Q"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const auto items = build_show_items_in(c.slots, "CP1252");
        ASSERT_EQ(items.size(), c.names.size());
        for (std::size_t k = 0; k < items.size(); ++k) EXPECT_EQ(items[k].Name, c.names[k]);
    }
}

// A description is split at its backslashes into at most four levels. ROOT is not one of them, so
// an empty description gives a count of 0.
TEST(DescriptionPath, LevelsOfTheDescription) {
    struct Case {
        const char* why;
        std::uint8_t kind;
        std::string text;
        std::vector<std::string> levels;
    };
    // Both length cases put the backslash on the last byte that is read: byte 94 after 93 letters,
    // or byte 26 after 25 for Kind 1. The Y behind it is cut off, so the result is the same as for
    // a trailing backslash, an empty last level.
    const Case cases[] = {
        {"no description: directly under ROOT", 2, "", {}},
        {"one level", 2, "Europe", {"Europe"}},
        {"two levels", 2, "Europe\\BMW", {"Europe", "BMW"}},
        {"deeper levels join the fourth", 2, "A\\B\\C\\D\\E\\F", {"A", "B", "C", "D\\E\\F"}},
        {"a trailing backslash opens an empty level", 2, "A\\", {"A", ""}},
        {"the walk reads 94 bytes", 2, std::string(93, 'x') + "\\Y", {std::string(93, 'x'), ""}},
        {"the old layout reads 26 bytes",
         1,
         std::string(25, 'x') + "\\Y",
         {std::string(25, 'x'), ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const DescriptionPath p = description_path(fat_entry(c.kind, "X", 0, 1, c.text), "CP1252");
        // The count is checked first, as it bounds the comparison of the levels below.
        ASSERT_EQ(p.count, c.levels.size());
        for (std::size_t k = 0; k < c.levels.size(); ++k) EXPECT_EQ(p.levels[k], c.levels[k]);
    }
}

// Text that is already valid UTF-8 must come through unchanged, or it would be converted twice.
// The single byte FC is not valid UTF-8, so it is read in the code page and becomes the two bytes
// C3 BC.
TEST(DisplayText, Utf8StaysAndLegacyTextIsReadInTheCodePage) {
    EXPECT_EQ(display_text("M\xC3\xBCnchen", "CP1252"), "M\xC3\xBCnchen");
    EXPECT_EQ(display_text("M\xFCnchen", "CP1252"), "M\xC3\xBCnchen");
    // In CP950 these four bytes are two double-byte characters, and the second byte of the first
    // one, 5F, would be an underscore if read alone. Name and folder level must both come out
    // converted, and the backslash must still split off E90.
    const auto items = build_show_items_out(
        std::vector{fat_entry(2, "\xC4\x5F\xB0\xA8", 0, 1, "\xC4\x5F\xB0\xA8\\E90")}, "CP950");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].Name, "\xE5\xAF\xB6\xE9\xA6\xAC");
    EXPECT_EQ(items[0].Path[0], "\xE5\xAF\xB6\xE9\xA6\xAC");
    EXPECT_EQ(items[0].Path[1], "E90");
}

}  // namespace
}  // namespace kadexa::ui
