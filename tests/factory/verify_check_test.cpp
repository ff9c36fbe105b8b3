// The verify and the check runs against simulated cards: the job size of an empty verify,
// the faults of an empty read and of a differing byte, the check's retries on a wrong answer
// and its faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "run_fixture.h"

namespace kadexa {
namespace {

using test::Bytes;
using test::Relay;
using test::RunFixture;

// Second byte of the five-byte check answers. The relay hooks below find such a frame by its
// length and this byte together, so other frames pass through untouched.
constexpr std::uint8_t kCheckAnswer = 0x70;

// The size caption shows the job's last address, sectors * 65536 - 1. With no sector marked that
// is 0 - 1, which fills the eight digits as FFFFFFFF, and the bars must still end at their maximum
// although there was nothing to count.
TEST(VerifyRun, NothingMarkedShowsAllOnesAsTheJobAndFullBars) {
    RunFixture f;
    TForm_MAIN& form = f.detect_system_card(3);
    form.Image_Sector_Count = 8;
    ASSERT_TRUE(form.Function_Verify());
    EXPECT_EQ(form.StaticText_PROG_Size.caption, "FFFFFFFF");
    for (const ProgressBar* bar :
         {&form.ProgressBar1, &form.ProgressBar_CHECK, &form.ProgressBar3, &form.ProgressBar5})
        EXPECT_EQ(bar->position, bar->max);
    EXPECT_TRUE(f.memo1_has("Verify OK!"));
    EXPECT_NE(form.StaticText_VerifyTime.caption.find(" ms"), std::string::npos);
}

TEST(VerifyRun, AByteThatDiffersIsReportedWithItsCardAddress) {
    RunFixture f;
    TForm_MAIN& form = f.detect_system_card(3);
    f.queue("FORD", 6, 2);
    ASSERT_TRUE(form.Function_Program());
    const std::uint8_t flipped[] = {0x00};
    // Changes the simulated flash directly, after programming, so the image and the card differ in
    // one byte: sector 7, offset 0x1234, which is card address 7 * 0x10000 + 0x1234 = 0x00071234.
    // FORD fills sectors 6 and 7, so the byte lies inside the verified range.
    f.sim->cartridge().flash().replace(7, 0x1234, flipped);
    EXPECT_FALSE(form.Function_Verify());
    EXPECT_EQ(form.Last_Fault, "0051");
    EXPECT_TRUE(f.memo1_has("##00071234"));
    EXPECT_TRUE(f.memo1_has("Verify Fail!"));
    // 0x0002FFFF is 3 * 65536 - 1: the job holds one sector more than FORD's two.
    EXPECT_EQ(form.StaticText_PROG_Size.caption, "0002FFFF");
}

TEST(VerifyRun, AReadThatDeliversNothingEndsTheRun) {
    RunFixture f;
    TForm_MAIN& form = f.detect_system_card(3);
    f.queue("FORD", 6, 2);
    // Armed after detection, so the unplug falls in the verify. Nothing was programmed first, and
    // the run must end with the read fault 0050 and not with 0051, the fault of a differing byte.
    f.sim->cartridge().arm_faults(test::unplug_after(1));
    EXPECT_FALSE(form.Function_Verify());
    EXPECT_EQ(form.Last_Fault, "0050");
    EXPECT_EQ(form.StaticText_Status2.caption, "Fault code:0050");
    EXPECT_FALSE(form.Operation_Busy);
}

// A generation-II card with one programmed sector to check.
TForm_MAIN& programmed_gen2(RunFixture& f) {
    // The form belongs to the fixture, so the returned reference lasts only as long as f.
    TForm_MAIN& form = f.detect_system_card(2);
    f.queue("FORD", 6, 1);
    EXPECT_TRUE(form.Function_Program());
    return form;
}

// The last address of a run of sectors as eight hex digits: 2 sectors give 0001FFFF. Needs at
// least one sector, because 0 - 1 wraps round.
std::string factory_end(std::size_t sectors) {
    char text[16];
    std::snprintf(text, sizeof text, "%08zX", sectors * 65536 - 1);
    return text;
}

// Counts since the fixture was built, retries included. Tests that want one run's share take the
// count before it and subtract.
std::size_t checks_sent(const RunFixture& f) {
    return f.relay->writes_of({0x81, 0x30, 0xB1});
}

TEST(CheckRun, AnAnswerWithTheWrongCommandByteUsesARetry) {
    RunFixture f;
    TForm_MAIN& form = programmed_gen2(f);
    form.Retry_Count = 1;
    int answers = 0;
    // The counter moves only on check answers, since the earlier conditions short-circuit. The
    // first answer leaves with 0x71 in byte 1 and later ones arrive unchanged, so a single retry
    // is enough.
    f.relay->rework = [&](const Bytes& frame) -> std::optional<Bytes> {
        if (frame.size() == 5 && frame[1] == kCheckAnswer && answers++ == 0)
            return Relay::with_byte(frame, 1, kCheckAnswer + 1);
        return frame;
    };
    const std::size_t before = checks_sent(f);
    ASSERT_TRUE(form.Function_Check());
    EXPECT_TRUE(f.memo1_has("Check OK!"));
    // The marks are still set after the check, so they give the number of sectors it covered.
    const std::size_t marked = static_cast<std::size_t>(
        std::count_if(form.Sector_Table.begin(), form.Sector_Table.end(),
                      [](const SectorRecord& r) { return r.Rewrite != 0; }));
    EXPECT_EQ(checks_sent(f) - before, marked + 1) << "one sector checked twice";
    EXPECT_EQ(form.StaticText_PROG_FINISH.caption, factory_end(marked));
}

TEST(CheckRun, SumsThatStillDifferAfterTheRetriesAreFault0070) {
    RunFixture f;
    TForm_MAIN& form = programmed_gen2(f);
    form.Retry_Count = 2;
    // Raises the sum byte of each check answer and leaves the rest well formed, so repeating the
    // check cannot help.
    f.relay->rework = [](const Bytes& frame) -> std::optional<Bytes> {
        if (frame.size() == 5 && frame[1] == kCheckAnswer)
            return Relay::with_byte(frame, 2, static_cast<std::uint8_t>(frame[2] + 1));
        return frame;
    };
    const std::size_t before = checks_sent(f);
    EXPECT_FALSE(form.Function_Check());
    EXPECT_EQ(form.Last_Fault, "0070");
    EXPECT_EQ(checks_sent(f) - before, 3u) << "one try and two retries";
    const SectorRecord first = form.Sector_Table[1];
    EXPECT_TRUE(f.memo1_has("Error sector No. : 01"));
    char expected[64];
    std::snprintf(expected, sizeof expected, "CheckSum (File Manager): %02X %02X", first.Sum,
                  first.Xor);
    EXPECT_TRUE(f.memo1_has(expected));
    // The cast repeats the relay's 8-bit wrap: a sum of FF must be shown as 00, not 100.
    std::snprintf(expected, sizeof expected, "CheckSum (Cartridge)   : %02X %02X",
                  static_cast<std::uint8_t>(first.Sum + 1), first.Xor);
    EXPECT_TRUE(f.memo1_has(expected));
    EXPECT_TRUE(f.memo1_has("Check Fail!"));
}

TEST(CheckRun, NoAnswerWithinTenSecondsIsFault0071) {
    RunFixture f;
    TForm_MAIN& form = programmed_gen2(f);
    // Returning no frame drops the answer, which leads to the timeout fault 0071 instead of the
    // mismatch fault 0070.
    f.relay->rework = [](const Bytes& frame) -> std::optional<Bytes> {
        if (frame.size() == 5 && frame[1] == kCheckAnswer) return std::nullopt;
        return frame;
    };
    const std::uint64_t start = f.clock.now_ms();
    EXPECT_FALSE(form.Function_Check());
    EXPECT_EQ(form.Last_Fault, "0071");
    EXPECT_GE(f.clock.now_ms() - start, 10000u);
    EXPECT_EQ(checks_sent(f), 1u) << "no retry without an answer";
    EXPECT_FALSE(form.Operation_Busy);
    EXPECT_TRUE(form.Main_Window.enabled);
}

TEST(CheckRun, TheDebugLogShowsTheCheckPacket) {
    RunFixture f;
    TForm_MAIN& form = programmed_gen2(f);
    ASSERT_TRUE(form.Function_Check());
    const auto& lines = form.Memo2.lines;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "< 81 30 B1 >"), lines.end());
}

}  // namespace
}  // namespace kadexa
