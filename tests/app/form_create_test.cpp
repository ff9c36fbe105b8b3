// The main window after creation: titles, tabs, retries, layouts and the message cache.
#include <gtest/gtest.h>

#include <fstream>

#include "support/form_fixture.h"

namespace kadexa {
namespace {

// Editions 0 to 2 show the first two tabs and allow retries; editions 3 and 4 show only the third
// tab, allow none and use another file filter.
TEST(FormCreate, EachEditionHasItsTitleTabsAndRetryCount) {
    struct Case {
        std::uint8_t edition;
        const char* title;
        bool tab1, tab2, tab3;
        unsigned retries;
        const char* filter;
    };
    // Filters are pairs of a description and a pattern separated by bars. The blanks before the
    // bars are part of the text compared.
    constexpr const char* kFiles =
        "Korvelin binary |*.bn|Korvelin binary2 |*.bn2|Motorala S-Record |*.hx|Binary |*.bin";
    constexpr const char* kHx = "Motorala S-Record |*.HX;*.CHX";
    const Case cases[] = {
        {0, "File Manager DEBUG V8.00", true, true, false, 5, kFiles},
        {1, "File Manager R&D V8.00", true, true, false, 5, kFiles},
        {2, "File Manager V8.00", true, true, false, 10, kFiles},
        {3, "BMW Programming Data Install v2.00", false, false, true, 0, kHx},
        {4, "Auto-Update System v3.00 SP1", false, false, true, 0, kHx},
    };
    test::FormFixture f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        auto& form = f.make({.Edition = c.edition, .Language = 0});
        // The title is held in two places, the window's caption and Window_Title, and both must
        // agree.
        EXPECT_EQ(form.Main_Window.caption, c.title);
        EXPECT_EQ(form.Window_Title, c.title);
        EXPECT_EQ(form.TabSheet1.tab_visible, c.tab1);
        EXPECT_EQ(form.TabSheet2.tab_visible, c.tab2);
        EXPECT_EQ(form.TabSheet3.tab_visible, c.tab3);
        EXPECT_EQ(form.Retry_Count, c.retries);
        EXPECT_EQ(form.OpenDialog1.filter, c.filter);
        EXPECT_EQ(form.Form_Wait.Window.caption, "Please wait");
    }
}

// Checks what the form holds straight after creation, before the loop has run or a control has
// been used.
TEST(FormCreate, InitialStateAndCaptions) {
    test::FormFixture f;
    auto& form = f.make({.Edition = 1, .Language = 0});
    EXPECT_EQ(form.PageControl_KDX.active_page, "TabSheet1");
    EXPECT_TRUE(form.CheckBox_Debug_fillter.checked);
    EXPECT_TRUE(form.Debug_Log_On);
    EXPECT_FALSE(form.Timer1.enabled());
    EXPECT_TRUE(form.Timer_download.enabled());
    // Intervals are in milliseconds: 3 seconds here, one minute for the check timer below.
    EXPECT_EQ(form.Timer_download.interval(), 3000);
    EXPECT_EQ(form.Timer_download_check.interval(), 60000);
    EXPECT_FALSE(form.Button_Erase.enabled);
    EXPECT_FALSE(form.Button_Install.enabled);
    EXPECT_EQ(form.StaticText_PROG_Size.caption, "00000000");
    EXPECT_EQ(form.UpDown_ReadStartAddr.caption, "0000");
    EXPECT_EQ(form.Button_Auto.caption, "AUTO");
    EXPECT_EQ(form.Button_ReInitialize.caption, "Re-Initialize");
    EXPECT_EQ(form.Label_IN.caption, "Selected files for install");
    // The cache uses the row numbers of message table A: row 63 is the fault prefix and row 23 the
    // busy text, in the language the form was made with.
    EXPECT_EQ(form.Message_Cache[63], "Fault code:");
    EXPECT_EQ(form.Message_Cache[23], "Please wait");
    // Both sectors are 64 KB patterns, one with every bit set and one with every bit clear.
    EXPECT_EQ(form.Blank_Sector, Stream(65536, 0xFF));
    EXPECT_EQ(form.Zero_Sector, Stream(65536, 0x00));
    // The window and the status panel are placed from the edges of their neighbours, so the test
    // states the relation and not fixed pixels. Moving a panel then needs no change here.
    EXPECT_EQ(form.Main_Window.width, form.Panel_FAT_OUT.left + form.Panel_FAT_OUT.width);
    EXPECT_EQ(form.Panel_Status.top, form.Panel_FAT_IN.top + form.Panel_FAT_IN.height);
}

TEST(FormCreate, CustomerLayoutShowsOnlyTheFirstStepUntilACartridgeIsFound) {
    test::FormFixture f;
    auto& form = f.make({.Edition = 2, .Language = 0});
    EXPECT_TRUE(form.Panel_STEP1.visible);
    EXPECT_FALSE(form.Panel_STEP2.visible);
    EXPECT_FALSE(form.Panel_Control.visible);
    EXPECT_FALSE(form.Panel_Debug.visible);
    EXPECT_TRUE(form.Button1.visible);
    EXPECT_EQ(form.Button1.caption, "BURN");
    EXPECT_EQ(form.Panel_STEP1.colour, kSilver);
    // The status panel is placed below the second step even though that step is hidden, so its
    // position already leaves room for it.
    EXPECT_EQ(form.Panel_Status.top, form.Panel_STEP2.top + form.Panel_STEP2.height);
    EXPECT_EQ(form.Label_CUST_SN.caption, "S/N :");
}

// One row for each width class of the screen. The list width is no fixed sum of its columns: 190 +
// 190 + 70 is 450 in a list of 480, while 80 + 100 + 45 fills the list of 225 exactly. Both must
// therefore be stated.
TEST(FormCreate, ScreenSizeAdaptsTheCustomerLists) {
    struct Case {
        int width, height;
        int brand, version, space, list_width;
        bool maximised;
        const char* why;
    };
    constexpr Case cases[] = {
        {1920, 1080, 190, 190, 70, 480, false, "wide screen"},
        {1100, 900, 170, 170, 70, 410, false, "1025-1152"},
        {1024, 768, 150, 150, 45, 350, false, "801-1024"},
        {800, 600, 80, 100, 45, 225, true, "800 x 600 opens sizeable and maximised"},
    };
    test::FormFixture f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The screen size has to be set before make, because the layout is checked right after
        // creation with no later resize.
        f.screen = {c.width, c.height};
        auto& form = f.make({.Edition = 2, .Language = 0});
        for (const ListView* lv : {&form.ListView_FAT_IN, &form.ListView_FAT_OUT}) {
            // An assertion, so the test stops before it indexes columns that are not there.
            ASSERT_EQ(lv->columns.size(), 3u);
            EXPECT_EQ(lv->columns[0].width, c.brand);
            EXPECT_EQ(lv->columns[1].width, c.version);
            EXPECT_EQ(lv->columns[2].width, c.space);
            EXPECT_EQ(lv->width, c.list_width);
        }
        EXPECT_EQ(form.Main_Window.maximised, c.maximised);
        // Only the smallest screen makes the window sizeable, and it does so together with
        // maximising, so one expected flag serves both.
        EXPECT_EQ(form.Main_Window.sizeable, c.maximised);
    }
}

// Languages are numbered as in the message tables: 1 is Traditional Chinese, 3 is Japanese. The
// character set is chosen per control: in Chinese the list uses Big5 while the memo keeps the
// default.
TEST(FormCreate, LanguagesSetCaptionsAndCharacterSets) {
    test::FormFixture f;
    auto& zh = f.make({.Edition = 2, .Language = 1});
    EXPECT_EQ(zh.Main_Window.caption, "檔案管理員 V8.00");
    EXPECT_EQ(zh.TabSheet1.caption, "燒錄檔案總管");
    EXPECT_EQ(zh.Button_Cus_LoadFile.caption, "載入");
    EXPECT_EQ(zh.Button3.caption, "清空軟體匣");
    EXPECT_EQ(zh.ListView_FAT_OUT.font_charset, kBig5Charset);
    EXPECT_EQ(zh.Memo1.font_charset, kDefaultCharset);
    auto& ja = f.make({.Edition = 2, .Language = 3});
    // Table B has no Japanese text for this caption, so the English one is shown.
    EXPECT_EQ(ja.TabSheet2.caption, "Download list");
    EXPECT_EQ(ja.Memo1.font_charset, kShiftJisCharset);
    EXPECT_EQ(ja.Form_Wait.Label_WaitInfo.font_charset, kShiftJisCharset);
    EXPECT_EQ(ja.Message_Cache[24], "捜査中...");
}

// Builds the form directly instead of through the fixture, because KADEXA_HOME must be in the
// environment before the constructor runs.
TEST(FormCreate, TheDataFolderComesFromThePlatformsEnvironmentAndAnUnusableOneIsReported) {
    test::TempDir home;
    const std::string file = home.path() + "a-file";
    std::ofstream(file) << "x";
    // problem is only a part of the expected notice; the notice must also name the variable the
    // user has to change.
    struct Case {
        std::string kadexa_home;
        const char* problem;  // empty: usable
        const char* why;
    };
    // The last case uses /proc because no folder can be made there even by root, so it fails the
    // same way whoever runs the tests.
    const Case cases[] = {
        {home.path() + "data", "", "a folder that can be made"},
        {file, "it is not a folder", "a file"},
        {"/proc/self/", "cannot be made", "a folder nobody can write"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        VirtualClock clock;
        EventLoop loop{clock};
        test::ScriptedDialogs dialogs;
        test::TempDir keys;
        test::TestPlatform world;
        world.environment["KADEXA_HOME"] = c.kadexa_home;
        // The form is declared last, so it is destroyed first, while the clock, loop, dialogs and
        // platform it was given still exist.
        TForm_MAIN form({}, world.make(clock, loop, dialogs, nullptr, "", keys.path()));
        // A search limited to position 0 is a test for a prefix. The folder need not equal the
        // variable, since a closing slash may be added.
        EXPECT_EQ(form.Program_Dir.rfind(c.kadexa_home, 0), 0u) << form.Program_Dir;
        if (std::string(c.problem).empty()) {
            EXPECT_TRUE(form.Start_Notices.empty());
            // A usable folder gives no notice, so the checks below, which read the first one, must
            // not be reached.
            continue;
        }
        ASSERT_EQ(form.Start_Notices.size(), 1u) << "reported once";
        EXPECT_NE(form.Start_Notices[0].find(c.problem), std::string::npos)
            << form.Start_Notices[0];
        EXPECT_NE(form.Start_Notices[0].find("KADEXA_HOME"), std::string::npos);
        // The memo shows the same notices and nothing else.
        EXPECT_EQ(form.Memo1.lines, form.Start_Notices);
    }
}

// The first call must leave no trace, because the platform kind does not allow it yet. After
// OS_Kind becomes 2 the requests 2 and 1 reach the platform as -5 and 0, in call order.
TEST(FormCreate, PriorityGoesThroughThePlatform) {
    test::FormFixture f;
    auto& form = f.make();
    form.SetPriority(2);
    EXPECT_TRUE(f.world.priorities.empty()) << "this platform kind keeps its priority";
    form.OS_Kind = 2;
    form.SetPriority(2);
    form.SetPriority(1);
    EXPECT_EQ(f.world.priorities, (std::vector<int>{-5, 0}));
}

}  // namespace
}  // namespace kadexa
