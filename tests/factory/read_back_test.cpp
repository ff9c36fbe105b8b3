// The read-back of a sector range to a file and the range controls: the file's name and
// bytes, edition 2 without a file, ranges that cannot be read, and the clamps of the range.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/factory/run_figures.h"
#include "run_fixture.h"

namespace kadexa {
namespace {

using test::Bytes;
using test::RunFixture;

// Binary mode keeps the bytes as they lie on disk. A file that cannot be opened gives an empty
// result, so a missing read-back shows up as a wrong size.
Bytes file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Looks at dir itself, not at folders below it, and the extension must match in upper case.
std::size_t bin_files(const std::string& dir) {
    std::size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ".BIN") ++n;
    return n;
}

constexpr BuildSettings kDebugBuild{.Edition = kEditionDebug};

TEST(ReadBack, TheRangeIsSavedUnderTheCardAndRangeName) {
    RunFixture f;
    TForm_MAIN& form = f.detect_system_card(3, kDebugBuild);
    form.UpDown_ReadStartAddr.position = 0;
    // Both ends belong to the range: positions 0 to 2 are three sectors, 196608 bytes.
    form.UpDown_ReadStopAddr.position = 2;
    ASSERT_TRUE(form.Function_Read());
    const std::string file = form.Program_Dir + form.Device_SN_Hex + "_SEC0000-0002.BIN";
    const Bytes saved = file_bytes(file);
    // Must stop the test on a mismatch, since the loop below takes iterators up to 3 * 65536 into
    // saved.
    ASSERT_EQ(saved.size(), 3u * 65536);
    for (std::uint32_t s = 0; s < 3; ++s)
        EXPECT_TRUE(std::equal(saved.begin() + s * 65536, saved.begin() + (s + 1) * 65536,
                               f.sim->cartridge().flash().read_block(s).begin()));
    EXPECT_TRUE(f.memo1_has("Read finish!!"));
    EXPECT_NE(form.StaticText_VerifyTime.caption.find(" ms"), std::string::npos);
    EXPECT_EQ(form.ProgressBar1.position, form.ProgressBar1.max);
}

TEST(ReadBack, EditionTwoReadsTheRangeAndWritesNoFile) {
    RunFixture f;
    TForm_MAIN& form = f.detect_system_card(3, {.Edition = kEditionCustomer});
    form.UpDown_ReadStopAddr.position = 1;
    // writes_of compares whole host writes, so only a command with exactly these seven bytes
    // counts.
    const test::Bytes read_one = {0xA8, 0x00, 0x01, 0x00, 0x00, 0x00, 0x10};
    // Detection already ran through the same relay and its writes stay in the list, so only the
    // difference belongs to this read.
    const std::size_t before = f.relay->writes_of(read_one);
    ASSERT_TRUE(form.Function_Read());
    EXPECT_TRUE(f.memo1_has("Read finish!!"));
    EXPECT_EQ(bin_files(form.Program_Dir), 0u);
    EXPECT_EQ(f.relay->writes_of(read_one) - before, 1u) << "sector 1 was read";
}

TEST(ReadBack, RangesThatCannotBeReadFailWithoutAFile) {
    struct Case {
        const char* why;
        int gen;
        int start, stop;  // positions of the range controls (generations I-III)
        const char* start_text;
        const char* stop_text;  // the typed range (generations IV-VI)
    };
    // On the generation III card the sectors run from 0 to 1023, so stop 1024 is the first one too
    // many. Typed ends compare as numbers, not as text: "10" is 16 and "F" is 15, so that range
    // runs backwards.
    constexpr Case kCases[] = {
        {"a stop past the card's end", 3, 1022, 1024, "", ""},
        {"a stop below the start", 3, 5, 4, "", ""},
        {"a typed end that is no hexadecimal number", 5, 0, 0, "0", "../x"},
        {"an empty typed end", 5, 0, 0, "", "1"},
        {"a typed range that runs backwards", 5, 0, 0, "10", "F"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        // A new fixture for each case keeps one case's memo lines from satisfying the checks of
        // the next.
        RunFixture f;
        TForm_MAIN& form = c.gen == 5 ? f.detect_mapped_card(kDebugBuild)
                                      : f.detect_system_card(c.gen, kDebugBuild);
        // Without a connected card the read could fail for a reason other than the range.
        ASSERT_TRUE(form.Device_Connected);
        // Both kinds of control are set whatever the card. In the generation V cases the positions
        // stay at 0 and 0, which is in order, so the refusal has to come from the typed text.
        form.UpDown_ReadStartAddr.position = c.start;
        form.UpDown_ReadStopAddr.position = c.stop;
        form.kdx4_read_sector_start.caption = c.start_text;
        form.kdx4_read_sector_stop.caption = c.stop_text;
        EXPECT_FALSE(form.Function_Read());
        EXPECT_TRUE(f.memo1_has("Read fail!!"));
        EXPECT_FALSE(f.memo1_has("Read finish!!"));
        EXPECT_EQ(bin_files(form.Program_Dir), 0u);
        // A refused range must also leave the window usable: the busy flag is down and the main
        // window takes input again.
        EXPECT_FALSE(form.Operation_Busy);
        EXPECT_TRUE(form.Main_Window.enabled);
    }
}

TEST(ReadBack, AMappedCardTakesTheTypedHexadecimalRange) {
    RunFixture f;
    TForm_MAIN& form = f.detect_mapped_card(kDebugBuild);
    form.kdx4_read_sector_start.caption = "0";
    form.kdx4_read_sector_stop.caption = "1";
    ASSERT_TRUE(form.Function_Read());
    // Here the name carries the ends as "0" and "1", without the padding to four digits that a
    // system card's file name gets.
    const std::string file = form.Program_Dir + form.Device_SN_Hex + "_SEC0-1.BIN";
    EXPECT_EQ(file_bytes(file).size(), 2u * 65536);
}

TEST(ReadRange, TheControlsKeepTheRangeInOrder) {
    struct Case {
        const char* why;
        // Picks the clamp under test: true runs clamp_read_start, false clamp_read_stop.
        bool start_clicked;
        int start, stop;
        int want_start, want_stop;
    };
    constexpr int kMax = 0x3FF;
    // The clicked end wins and the other follows: {9, 5} becomes {9, 9} after a click on the start
    // but {5, 5} after one on the stop. The minimum is special for the stop only: {0, 0} becomes
    // {0, 0x3FF}.
    constexpr Case kCases[] = {
        {"the start at its minimum stays there", true, 0, 5, 0, 5},
        {"the start at its maximum stays there and pushes the stop", true, kMax, 5, kMax, kMax},
        {"a start past the stop pushes the stop", true, 9, 5, 9, 9},
        {"the stop at its minimum jumps to the maximum", false, 0, 0, 0, kMax},
        {"the stop at its maximum stays there", false, 3, kMax, 3, kMax},
        {"a stop below the start pulls the start", false, 9, 5, 5, 5},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        const factory::ReadRange in{c.start, c.stop};
        const factory::ReadRange out = c.start_clicked ? factory::clamp_read_start(in, 0, kMax)
                                                       : factory::clamp_read_stop(in, 0, kMax);
        EXPECT_EQ(out.start, c.want_start);
        EXPECT_EQ(out.stop, c.want_stop);
    }
}

TEST(ReadRange, AClickShowsBothPositionsAsFourHexDigits) {
    RunFixture f;
    TForm_MAIN& form = f.detect_system_card(3);
    form.UpDown_ReadStartAddr.position = 0x2A;
    form.UpDown_ReadStopAddr.position = 0x10;
    // The start at 0x2A lies past the stop at 0x10, so the click moves the stop up to 0x2A and
    // both captions read the same.
    form.UpDown_ReadStartAddrClick();
    EXPECT_EQ(form.UpDown_ReadStartAddr.caption, "002A");
    EXPECT_EQ(form.UpDown_ReadStopAddr.caption, "002A");
    // Zero is the stop's minimum, from which a click jumps to the maximum, 0x3FF on this card.
    form.UpDown_ReadStopAddr.position = 0;
    form.UpDown_ReadStopAddrClick();
    EXPECT_EQ(form.UpDown_ReadStopAddr.position, form.UpDown_ReadStopAddr.max);
    EXPECT_EQ(form.UpDown_ReadStopAddr.caption, "03FF");
}

}  // namespace
}  // namespace kadexa
