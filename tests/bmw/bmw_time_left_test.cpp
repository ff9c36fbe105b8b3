// The installer's remaining time: the texts for a number of units left, and the labels and bar
// through a data set written to a simulated scan tool on virtual time.
#include "core/bmw/bmw_time_left.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/fs6/fs6_install_state.h"
#include "device/device_fixture.h"
#include "support/bn2_builder.h"

namespace kadexa {
namespace {

// Checks an estimate of the time left twice: first as plain functions, then as the form shows it
// during a write. The table goes through time_left_ms, from counts to milliseconds, and
// time_left_text, from milliseconds to a pair of texts. BmwTimeLeftRun then writes six units to a
// simulated card and collects a Seen after each; its two tests differ in screen size and expect
// the texts the same estimate gives. A callback on the fixture's loop takes the samples, so run
// sets it before the click and removes it before returning.
TEST(BmwTimeLeft, UnitsLeftBecomeWholeMinutesAndNothingUnderASecond) {
    struct Case {
        std::uint32_t done, total;
        std::uint8_t language;
        bool small;
        const char* label;
        const char* factory;
        const char* why;
    };
    // Each unit counts 279 ms and a started minute shows as a whole one: 216 units give 60264 ms,
    // just past a minute, and read 2; 3000 give 13.95 minutes and read 14. The small screen
    // changes label alone, and there it stays English even for language 1.
    static constexpr Case kCases[] = {
        {0, 4, 0, false, "Complete in 1minutes", "Complete in 1minutes", "4 units: 1116 ms"},
        {1, 4, 0, false, "", "", "3 units: 837 ms, under a second"},
        {4, 4, 0, false, "", "", "all written"},
        {9, 4, 0, false, "", "", "a count past the total leaves one unit, under a second"},
        {0, 215, 0, false, "Complete in 1minutes", "Complete in 1minutes", "59985 ms"},
        {0, 216, 0, false, "Complete in 2minutes", "Complete in 2minutes", "60264 ms"},
        {0, 3000, 1, false, "約剩14分鐘完成", "約剩14分鐘完成", "Traditional Chinese, 837 s"},
        {0, 3000, 3, false, "Complete in 14minutes", "Complete in 14minutes", "others: English"},
        {0, 216, 0, true, "Complete in 2min", "Complete in 2minutes", "small screen: short"},
        {0, 216, 1, true, "Complete in 2min", "約剩2分鐘完成", "small screen in Chinese"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        const bmw::TimeLeftText t =
            bmw::time_left_text(bmw::time_left_ms(c.done, c.total), c.language, c.small);
        EXPECT_EQ(t.label, c.label);
        EXPECT_EQ(t.factory_label, c.factory);
    }
    // The product, 1198295875305, needs 64 bits; the ull suffix keeps the expected side from
    // wrapping too.
    EXPECT_EQ(bmw::time_left_ms(0, 0xFFFFFFFF), 0xFFFFFFFFull * 279) << "no overflow";
}

// What the time labels and the bar showed after each unit of a run.
struct Seen {
    std::string label, factory, label15;
    int bar;
};

class BmwTimeLeftRun : public ::testing::Test {
protected:
    // A six-unit data set written by its software button, the screen sampled on every turn of
    // the loop that the writing makes.
    std::vector<Seen> run(ScreenSize screen) {
        f.screen = screen;
        f.card("COM1", 6);
        TForm_MAIN& form = f.detected("COM1", {.Edition = 3});
        const auto set = test::make_bn2(
            {{.path = "E60\\Body", .data = std::vector<std::uint8_t>(6 * 65536, 7)}});
        std::ofstream(f.data.path() + "E60.BN2", std::ios::binary)
            .write(reinterpret_cast<const char*>(set.data()),
                   static_cast<std::streamsize>(set.size()));
        std::vector<Seen> seen;
        std::uint32_t units = 0;
        f.loop.set_external_events(
            [&] {
                if (form.fs6_install().Bundle_Units_Done == units ||
                    form.fs6_install().Bundle_Units_Done == 0)
                    return;
                units = form.fs6_install().Bundle_Units_Done;
                seen.push_back({form.Label_show_program_time.caption,
                                form.bmw_factory_show_program_time.caption, form.Label15.caption,
                                form.ProgressBar_BMW_DATA.position});
            },
            1000);
        form.Button9Click();
        f.loop.set_external_events(nullptr, 0);
        EXPECT_EQ(form.BMWP_note2.caption, "Software update is complete");
        EXPECT_TRUE(form.Label_show_program_time.caption.empty()) << "emptied at the end";
        EXPECT_TRUE(form.bmw_factory_show_program_time.caption.empty());
        EXPECT_EQ(form.ProgressBar_BMW_DATA.position, form.ProgressBar_BMW_DATA.max);
        return seen;
    }

    test::DeviceFixture f;
};

TEST_F(BmwTimeLeftRun, TheLabelsCountDownWhileTheUnitsAreWritten) {
    const std::vector<Seen> seen = run({1280, 1024});
    ASSERT_EQ(seen.size(), 6u) << "one sample per unit written";
    const int max = f.form->ProgressBar_BMW_DATA.max;
    for (std::size_t k = 0; k < seen.size(); ++k) {
        SCOPED_TRACE("after unit " + std::to_string(k + 1));
        // Five units left is 1395 ms, four 1116 ms; three and fewer are under a second.
        const char* want = k < 2 ? "Complete in 1minutes" : "";
        EXPECT_EQ(seen[k].label, want);
        EXPECT_EQ(seen[k].factory, want);
        // Multiplying before dividing keeps the fraction: with a max of 100 the bar would stand at
        // 16, 33, 50, 66, 83 and 100.
        EXPECT_EQ(seen[k].bar, static_cast<int>((k + 1) * static_cast<std::size_t>(max) / 6));
        EXPECT_TRUE(seen[k].label15.empty()) << "a large screen does not copy the line";
    }
}

TEST_F(BmwTimeLeftRun, ASmallScreenShortensTheLabelAndCopiesItAfterTheUpdateLine) {
    const std::vector<Seen> seen = run({1024, 768});
    ASSERT_EQ(seen.size(), 6u);
    // After the first unit five are left, 1395 ms, enough for a text; after the third, 837 ms are
    // not.
    EXPECT_EQ(seen[0].label, "Complete in 1min");
    EXPECT_EQ(seen[0].factory, "Complete in 1minutes");
    EXPECT_EQ(seen[0].label15,
              "Updating Software...(" + f.data.path() + "E60.BN2)Complete in 1min");
    EXPECT_EQ(seen[2].label, "");
    EXPECT_EQ(seen[2].label15, "Updating Software...(" + f.data.path() + "E60.BN2)")
        << "the copy drops the time with the label";
}

}  // namespace
}  // namespace kadexa
