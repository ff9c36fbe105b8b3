// The file-count limits of an install: the 256 rows of a card and the 50 files of a folder,
// counted from the selected rows of the IN list and the card's items.
#include "core/ui/file_limits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ui/folder_list.h"

namespace kadexa::ui {
namespace {

using Paths = std::vector<std::vector<std::string>>;

// Levels says how many leading elements of Path are filled, so the two are set from the same
// vector. The path must fit into Path.
FAT_ShowItem item_in(std::vector<std::string> path) {
    FAT_ShowItem item;
    item.Levels = static_cast<std::uint8_t>(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) item.Path[i] = path[i];
    return item;
}

// The copies are identical: the folder counts under test depend on how many items share a path,
// not on their names.
std::vector<FAT_ShowItem> items_in(std::size_t n, const std::vector<std::string>& path) {
    return std::vector<FAT_ShowItem>(n, item_in(path));
}

// Keys are item indexes as four hex digits, so item_rows(0, 3) gives "0000", "0001" and "0002".
std::vector<std::string> item_rows(std::size_t first, std::size_t n) {
    std::vector<std::string> keys;
    for (std::size_t k = first; k < first + n; ++k) keys.push_back(item_key(k));
    return keys;
}

TEST(FileLimits, TheCardTakes255RowsAndRefusesTheTwoHundredFiftySixth) {
    struct Case {
        const char* why;
        std::size_t selected, out;
        bool refused;
    };
    // The two arguments are added and a sum of 256 is already refused: 250 + 5 = 255 passes, 250 +
    // 6 = 256 does not. The last case is refused with nothing selected, because the card alone
    // reaches 256.
    constexpr Case kCases[] = {
        {"250 on the card and 5 more", 5, 250, false},
        {"250 on the card and 6 more", 6, 250, true},
        {"an empty card takes 255", 255, 0, false},
        {"a full card takes nothing", 0, 256, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(too_many_files(c.selected, c.out), c.refused);
    }
}

TEST(FileLimits, TheFatSectorTakes256EntriesHoweverTheRowsCount) {
    // This limit lies one higher than the row limit: 250 + 6 = 256 entries still fit, and 257 is
    // the first refusal.
    EXPECT_FALSE(too_many_entries(250, 6));
    EXPECT_TRUE(too_many_entries(250, 7));
    EXPECT_TRUE(too_many_entries(256, 1));
    EXPECT_FALSE(too_many_entries(0, 0));
}

TEST(FileLimits, AFolderHoldsFiftyFilesCountingTheCard) {
    const std::vector<std::string> bmw{"Europe", "BMW"};
    struct Case {
        const char* why;
        std::size_t on_card, loaded, selected;
        bool over;
    };
    // Only selected items join the card's count, not all loaded ones: with 30 loaded, 29 selected
    // and 21 on the card make exactly 50 and pass, while 30 make 51. In the last case the folder
    // is over 50 already, but it is not reported since the selection adds nothing to it.
    constexpr Case kCases[] = {
        {"51 selected for one folder", 0, 51, 51, true},
        {"30 selected where the card holds 21", 21, 30, 30, true},
        {"29 selected where the card holds 21", 21, 30, 29, false},
        {"50 in all", 0, 50, 50, false},
        {"a card folder of 60 and nothing selected there", 60, 1, 0, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        const auto out = items_in(c.on_card, bmw);
        const auto in = items_in(c.loaded, bmw);
        const Paths expected = c.over ? Paths{bmw} : Paths{};
        EXPECT_EQ(folders_over_limit(out, in, item_rows(0, c.selected)), expected);
    }
}

TEST(FileLimits, AFolderRowCountsEveryItemAtOrBelowItOnce) {
    // The list is built in blocks: items 0 to 29 are BMW, 30 to 54 VW and 55 to 114 US. Europe as
    // a whole selects 55 items, yet the limit is applied to BMW and VW separately.
    std::vector<FAT_ShowItem> in = items_in(30, {"Europe", "BMW"});
    const auto vw = items_in(25, {"Europe", "VW"});
    in.insert(in.end(), vw.begin(), vw.end());
    const auto us = items_in(60, {"US"});
    in.insert(in.end(), us.begin(), us.end());
    const std::vector<FAT_ShowItem> out = items_in(21, {"Europe", "BMW"});
    const std::vector<std::string> europe{folder_key(std::vector<std::string>{"Europe"})};
    EXPECT_EQ(folders_over_limit(out, in, europe), (Paths{{"Europe", "BMW"}}))
        << "BMW's 30 join the card's 21; VW's 25 fit; US is not selected";

    // Counting the row twice would give BMW 60 and VW 50, so BMW would be reported. The card list
    // is empty here, which leaves BMW at 30.
    const std::vector<std::string> twice{europe[0], europe[0]};
    EXPECT_EQ(folders_over_limit({}, in, twice), Paths{}) << "a folder row twice is still 30";
    EXPECT_EQ(folders_over_limit({}, in, std::vector<std::string>{"\\US"}), (Paths{{"US"}}));
}

TEST(FileLimits, KeysThatNameNothingCountNothing) {
    const auto in = items_in(3, {"A"});
    // "00FF" is a well-formed key for item 255, but only items 0 to 2 exist; the other two do not
    // parse as keys.
    EXPECT_EQ(folders_over_limit({}, in, std::vector<std::string>{"zz", "00FF", ""}), Paths{});
}

TEST(FileLimits, TheBoxNamesTheFirstTwoLevels) {
    // The third level is cut off. With a single level the backslash stays, followed by nothing.
    EXPECT_EQ(folder_limit_suffix(std::vector<std::string>{"Europe", "BMW", "X5"}),
              " [Europe\\BMW]");
    EXPECT_EQ(folder_limit_suffix(std::vector<std::string>{"US"}), " [US\\]");
}

}  // namespace
}  // namespace kadexa::ui
