// The read-back of what an install wrote: on a mapped card after the logical space was packed,
// a changed byte found in the flash, the setting that makes editions 2 and 4 read back, and
// the Verify button of editions 0 and 1 after the programming run has let go of its sources.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/factory/read_back.h"
#include "ui/install_fixture.h"

namespace kadexa {
namespace {

using test::InstallFixture;

bool logged(const TForm_MAIN& f, const std::string& line) {
    const auto& lines = f.Memo1.lines;
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(InstallReadBack, EveryWrittenSectorOfAMappedCardReadsBackAndAChangedByteIsFound) {
    InstallFixture f;
    TForm_MAIN& form = f.detect_mapped_card({.Edition = 2});
    f.load({{"FORD", 3, "US"}, {"VW", 2}});
    form.Button1Click();
    ASSERT_EQ(form.StaticText_Status1.caption, "Program OK!");
    // Five data sectors, each at its physical place, and the catalogue through the map.
    ASSERT_EQ(form.read_back().Written_Sectors.size(), 6u);
    EXPECT_EQ(std::count_if(form.read_back().Written_Sectors.begin(),
                            form.read_back().Written_Sectors.end(),
                            [](const WrittenSector& w) { return w.raw; }),
              5);
    EXPECT_TRUE(form.Function_ReadBack());
    EXPECT_TRUE(form.read_back().Read_Back_Differs.empty());

    const WrittenSector victim = form.read_back().Written_Sectors[2];
    std::vector<std::uint8_t> block = f.sim->cartridge().flash().read_block(victim.sector);
    block[4321] ^= 0x10;
    f.sim->cartridge().flash().replace(victim.sector, 0, block);
    EXPECT_FALSE(form.Function_ReadBack());
    ASSERT_EQ(form.read_back().Read_Back_Differs.size(), 1u);
    EXPECT_EQ(form.read_back().Read_Back_Differs[0].sector, victim.sector);
    EXPECT_EQ(form.Last_Fault, "0051");
    EXPECT_EQ(form.StaticText_Status1.caption, "Verify Fail!");
}

TEST(InstallReadBack, TheSettingMakesEditionsTwoAndFourReadBack) {
    struct Case {
        int edition;
        bool setting;
        bool read_back;
        const char* why;
    };
    const Case kCases[] = {
        {2, false, false, "off by default, as the program run alone behaves"},
        {2, true, true, "edition 2 with the setting"},
        {4, true, true, "edition 4 with the setting"},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.why);
        InstallFixture f;
        TForm_MAIN& form = f.detect_mapped_card({.Edition = static_cast<std::uint8_t>(k.edition)});
        form.Verify_After_Install = k.setting;
        f.load({{"FORD", 2}});
        form.Button1Click();
        EXPECT_EQ(form.StaticText_Status1.caption, "Program OK!");
        EXPECT_EQ(logged(form, "Verify OK!"), k.read_back);
    }
}

TEST(InstallReadBack, TheVerifyButtonAfterAProgramRunReadsBackWhatItWrote) {
    InstallFixture f;
    TForm_MAIN& form = f.detect_system_card(3, {.Edition = 0});
    f.load({{"FORD", 2}});
    form.Button_InstallClick();
    form.Button_ProgramClick();
    ASSERT_TRUE(logged(form, "Program OK!"));
    // The card was read again and the IN list cleaned up: the loaded data are gone.
    EXPECT_TRUE(form.Load_Image.empty());
    form.Button_VerifyClick();
    EXPECT_TRUE(logged(form, "Verify OK!")) << form.Last_Fault;
}

}  // namespace
}  // namespace kadexa
