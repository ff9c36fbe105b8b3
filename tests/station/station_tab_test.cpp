// The station tab in the window: which editions show it (edition 1 only with station_tab=1),
// its columns and captions in the window's language, and what its buttons do without cards
// or files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/station/station_texts.h"
#include "core/window/tform_main.h"
#include "support/form_fixture.h"

namespace kadexa::test {
namespace {

using station::StationText;

TEST(StationTab, ShownInTheStationEditionAndInTheRAndDToolWhenTheSettingSaysSo) {
    struct Case {
        std::uint8_t edition;
        const char* setting;  // the station_tab line of KDX.ini, or null for none
        bool shown;
        const char* why;
    };
    constexpr Case kCases[] = {
        {kEditionAutoUpdate, nullptr, true, "the auto-update station always"},
        {kEditionRD, "1", true, "the R&D tool with station_tab=1"},
        {kEditionRD, "0", false, "the R&D tool with station_tab=0"},
        {kEditionRD, nullptr, false, "the R&D tool without the setting"},
        {kEditionCustomer, "1", false, "the customer edition, whatever the setting"},
        {kEditionBMW, "1", false, "the BMW installer, whatever the setting"},
        {kEditionDebug, "1", false, "the debug tool is not edition 1"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        FormFixture f;
        std::filesystem::create_directories(f.data.path() + "info");
        std::ofstream ini(f.data.path() + "info/KDX.ini");
        if (c.setting) ini << "station_tab=" << c.setting << "\n";
        ini.close();
        TForm_MAIN& form = f.make({.Edition = c.edition});
        EXPECT_EQ(form.TabSheet_Station.tab_visible, c.shown);
    }
}

TEST(StationTab, SpeaksTheWindowsLanguage) {
    for (std::uint8_t language = 0; language < 4; ++language) {
        SCOPED_TRACE(static_cast<int>(language));
        FormFixture f;
        TForm_MAIN& form = f.make({.Edition = kEditionAutoUpdate, .Language = language});
        EXPECT_EQ(form.TabSheet_Station.caption,
                  station::station_text(StationText::kTab, language));
        EXPECT_EQ(form.Button_Station_Install_All.caption,
                  station::station_text(StationText::kInstallAll, language));
        ASSERT_EQ(form.ListView_Station.columns.size(), 6u);
        EXPECT_EQ(form.ListView_Station.columns[4].caption,
                  station::station_text(StationText::kFault, language));
    }
}

TEST(StationTab, WithoutCardsOrFilesNothingStarts) {
    FormFixture f;
    TForm_MAIN& form = f.make({.Edition = kEditionAutoUpdate});
    // No file yet: the install buttons wait for one.
    EXPECT_FALSE(form.Button_Station_Install_All.enabled);
    EXPECT_EQ(form.Label_Station_Files.caption, "No files loaded");
    // No port answers: no row, and the person is told.
    form.Button_Station_FindClick();
    EXPECT_TRUE(form.ListView_Station.items.empty());
    ASSERT_FALSE(f.dialogs.boxes.empty());
    EXPECT_EQ(f.dialogs.boxes.back().text, "No cartridge answered");
    // Files chosen, but no row to install on.
    f.dialogs.files.push_back(OpenFileResult{{"/data/A.bn", "/data/B.bn2"}, 1});
    form.Button_Station_LoadClick();
    EXPECT_EQ(form.Label_Station_Files.caption, "Files: A.bn, B.bn2");
    EXPECT_FALSE(form.Button_Station_Install_All.enabled) << "no row yet";
    form.Button_Station_Install_SelectedClick();
    EXPECT_EQ(f.dialogs.boxes.back().text, "No row is selected");
    EXPECT_EQ(form.Station_Run, nullptr);
    EXPECT_FALSE(form.Operation_Busy);
    // A cancelled choice keeps the files chosen before.
    form.Button_Station_LoadClick();
    EXPECT_EQ(form.Label_Station_Files.caption, "Files: A.bn, B.bn2");
}

}  // namespace
}  // namespace kadexa::test
