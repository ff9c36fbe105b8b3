// The BMW programming-data installer on a simulated scan tool, on virtual time: the status
// display through detection, the vehicle commands, the factory run and the DATA and LOG
// commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "core/bmw/bmw_screen.h"
#include "core/bmw/bmw_state.h"
#include "core/fs6/nodes.h"
#include "device/device_fixture.h"
#include "support/bn2_builder.h"

namespace kadexa {
namespace {

// Runs the installer window against simulated cards and reads the outcome from its labels, the
// recorded dialog boxes and the file tables in KDX6_Tables. A typical test puts a card on COM1,
// lets the form detect it, writes small bundles into the data folder, clicks a button and then
// looks up the installed file under Sets. The card has to be in place before detection, because
// detection decides whether the later clicks do anything. A bundle that is not in the data folder
// gives a "not Exist!!!" box, and a run over several sets carries on to the next. Edition 3 is the
// usual build here; the DATA and LOG tests use Edition 1.
constexpr BuildSettings kBmw{.Edition = 3};

// The stream-buffer iterators take raw bytes without skipping white space. A file that cannot be
// opened gives an empty vector, so callers check the size before they use the content.
std::vector<std::uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Holds one simulated world for each test and the helpers that fill it. Tests that loop over
// several kinds of card make a fresh DeviceFixture for each case instead, so that one card's state
// cannot reach the next.
class BmwInstaller : public ::testing::Test {
protected:
    test::DeviceFixture f;

    // An installer window with a detected generation-VI tool carrying a fresh file system.
    TForm_MAIN& attached(BuildSettings build = kBmw) {
        // The card must be on the port before the form detects it.
        f.card("COM1", 6);
        TForm_MAIN& form = f.detected("COM1", build);
        // Boxes from start and detection are dropped, so a test sees just the ones its own clicks
        // bring up.
        f.dialogs.boxes.clear();
        return form;
    }
    // A one-file bundle in the data directory: its file "Sets\<stem>" holds a byte of seed.
    void data_set(const std::string& file, std::uint8_t seed) {
        // Cuts at the last dot: "E90-2.BN2" gives "E90-2", which is then stored as "Sets\E90-2"
        // and is the name that installed() looks for.
        const std::string stem = file.substr(0, file.rfind('.'));
        write(file, test::make_bn2({{.path = "Sets\\" + stem, .data = {seed, seed}}}));
    }
    void write(const std::string& file, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(f.data.path() + file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    // The node of Sets\<stem>, or 0.
    std::uint32_t installed(TForm_MAIN& form, const std::string& stem) {
        // Looks up in two steps, from the root (node 0) to Sets and from there to the file.
        fs6::Tables& t = form.KDX6_Tables;
        const std::uint32_t sets = fs6::KDX6_find_FileDirectory(t, 0, "Sets", fs6::kDirectory);
        // The early return matters because 0 means both "not found" and the root: searching on
        // with it would look for the file at the top level.
        return sets == 0 ? 0 : fs6::KDX6_find_FileDirectory(t, sets, stem, fs6::kFile);
    }
    std::vector<std::string> box_texts() const {
        std::vector<std::string> out;
        for (const test::ShownBox& b : f.dialogs.boxes) out.push_back(b.text);
        return out;
    }
};

TEST_F(BmwInstaller, DetectionShowsWhetherTheToolIsSupported) {
    struct Case {
        int generation;
        const char* note1;
        std::uint32_t colour;
        bool software_buttons;
        const char* why;
    };
    static constexpr Case kCases[] = {
        {6, "Device exist", kBlue, true, "a generation-VI tool in command mode"},
        {5, "Not support this device", kRed, false, "a generation-V card is found, not served"},
        {3, "Not support this device", kRed, false, "an old card likewise"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        test::DeviceFixture g;
        g.card("COM1", c.generation);
        TForm_MAIN& form = g.detected("COM1", kBmw);
        // Being connected and being supported are separate: the older cards are found as well, and
        // just the note, its colour and the software buttons tell them apart.
        ASSERT_TRUE(form.Device_Connected);
        EXPECT_EQ(form.BMWP_note1.caption, c.note1);
        EXPECT_EQ(form.BMWP_note1.font_colour, c.colour);
        EXPECT_EQ(form.BMW_Factory_note1.caption, "Device exist()")
            << "the serial is shown only in the factory build";
        EXPECT_EQ(form.GroupBox2.enabled, c.software_buttons);
    }
}

TEST_F(BmwInstaller, TheFactoryBuildShowsItsPanelInTheCornerAndTheSerial) {
    TForm_MAIN& form = attached();
    EXPECT_FALSE(form.Panel_BMW_Factory.visible) << "hidden outside the factory build";
    EXPECT_EQ(form.Button10.caption, "E65");
    form.bmw().BMW_Factory_Mode = 1;
    Design_BMW_Screen(form);
    EXPECT_TRUE(form.Panel_BMW_Factory.visible);
    EXPECT_EQ(form.Panel_BMW_Factory.left, 0);
    EXPECT_EQ(form.Panel_BMW_Factory.top, 0);
    EXPECT_EQ(form.Main_Window.width, form.Panel_BMW_Factory.width);
    EXPECT_EQ(form.Main_Window.height, form.Panel_BMW_Factory.height + 100);
    form.BMWProgData_UI(4, "");
    EXPECT_EQ(form.BMW_Factory_note1.caption, "Device exist(" + form.Device_SN_Text + ")");
    EXPECT_FALSE(form.Device_SN_Text.empty());
}

TEST_F(BmwInstaller, NoToolDisablesTheSoftwareButtonsInRed) {
    f.silent("COM1");
    TForm_MAIN& form = f.detected("COM1", kBmw);
    ASSERT_FALSE(form.Device_Connected);
    EXPECT_EQ(form.BMWP_note1.caption, "Device not exist");
    EXPECT_EQ(form.BMW_Factory_note1.font_colour, kRed);
    EXPECT_FALSE(form.GroupBox2.enabled);

    // Without a tool the pictures and the factory run do nothing, not even a box.
    form.SpeedButton1Click();
    form.SpeedButton6Click();
    form.Button_BMW_Factory_install_allClick();
    EXPECT_TRUE(f.dialogs.boxes.empty());
    // Still empty, so the clicks stopped before any status was written.
    EXPECT_TRUE(form.BMWP_note2.caption.empty());
}

TEST_F(BmwInstaller, AllVehiclesGoOnPastAMissingSetAndInstallHidden) {
    TForm_MAIN& form = attached();
    // E65 is left out on purpose, to give the run a gap it has to get past.
    for (const char* file : {"E90.BN2", "E60.BN2", "E70.BN2", "R56.BN2"}) data_set(file, 1);
    form.SpeedButton6Click();
    EXPECT_EQ(box_texts(), std::vector<std::string>{"E65.BN2 not Exist!!!"});
    for (const char* stem : {"E90", "E60", "E70", "R56"}) {
        SCOPED_TRACE(stem);
        const std::uint32_t node = installed(form, stem);
        ASSERT_NE(node, 0u);
        EXPECT_TRUE(fs6::is_hidden(form.KDX6_Tables.Dir[node]));
    }
    // The set without a bundle leaves no node behind.
    EXPECT_EQ(installed(form, "E65"), 0u);
    // The caption, "now burning R56", stays as it was for that set when the run is over.
    EXPECT_EQ(form.Panel_BMW_Factory.caption, "正在燒錄R56");
    // A set whose bundle is absent does not count as a failure here, unlike one that could not be
    // written whole.
    EXPECT_EQ(form.BMWP_note2.caption, "Software update is complete");
    EXPECT_EQ(form.ProgressBar_BMW_DATA.position, form.ProgressBar_BMW_DATA.max);
}

TEST_F(BmwInstaller, TheFactoryRunEndsWithTheCheckBundleVisibleAndItsTimeInSeconds) {
    TForm_MAIN& form = attached();
    // Two bundles of the run exist. E90-2 lies in the middle of the order, so the boxes for E90-1
    // and E90-3 show that the run goes on both before and after a set that is installed.
    data_set("E90-2.BN2", 2);
    data_set("BMWCHECK.bn2", 3);
    const std::uint64_t start = f.clock.now_ms();
    form.Button_BMW_Factory_install_allClick();
    // Virtual time measured around the click, in whole seconds rounded down: 2999 ms would give 2.
    // The caption must show the same figure.
    const std::uint64_t seconds = (f.clock.now_ms() - start) / 1000;

    std::vector<std::string> missing;
    for (const char* file :
         {"R56.BN2", "E65.BN2", "E90-1.BN2", "E90-3.BN2", "E90-4.BN2", "E70-1.BN2", "E70-2.BN2",
          "E70-3.BN2", "E70-4.BN2", "E60-1.BN2", "E60-2.BN2", "E60-3.BN2"})
        missing.push_back(std::string(file) + " not Exist!!!");
    EXPECT_EQ(box_texts(), missing) << "each missing set in the run's order, and on";
    const std::uint32_t set = installed(form, "E90-2");
    const std::uint32_t check = installed(form, "BMWCHECK");
    ASSERT_NE(set, 0u);
    ASSERT_NE(check, 0u);
    EXPECT_TRUE(fs6::is_hidden(form.KDX6_Tables.Dir[set]));
    EXPECT_FALSE(fs6::is_hidden(form.KDX6_Tables.Dir[check])) << "the check bundle in mode 1";
    EXPECT_EQ(form.Panel_BMW_Factory.caption,
              "全車系燒錄完成time= " + std::to_string(seconds) + " s");
}

TEST_F(BmwInstaller, AnUnsupportedDeviceGetsNoSetAndNoCompletedLine) {
    f.card("COM1", 5);
    TForm_MAIN& form = f.detected("COM1", kBmw);
    ASSERT_TRUE(form.Device_Connected);
    // The bundles are really there, so the absence of boxes comes from the refused device and not
    // from a file check that was never reached.
    data_set("E90.BN2", 1);
    data_set("BMWCHECK.bn2", 1);
    f.dialogs.boxes.clear();
    // Memo2 holds the traffic log, so an unchanged line count means that the clicks exchanged
    // nothing with the card.
    const std::size_t sent_before = form.Memo2.lines.size();
    form.SpeedButton1Click();
    form.SpeedButton6Click();
    form.Button_BMW_Factory_install_allClick();
    EXPECT_TRUE(f.dialogs.boxes.empty());
    EXPECT_EQ(form.Memo2.lines.size(), sent_before) << "nothing was sent to the card";
    EXPECT_NE(form.BMWP_note2.caption, "Software update is complete");
    EXPECT_EQ(form.BMWP_note1.caption, "Not support this device");
}

TEST_F(BmwInstaller, ASetThatIsNotWholeOnTheToolIsNotCompleteAndSaysItFailed) {
    struct Case {
        bool small_tool, unplugged;
        const char* why;
    };
    static constexpr Case kCases[] = {
        {true, false, "the first file has no room: the second still goes in, the set does not"},
        {false, true, "the tool is pulled while the first file is written"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        test::DeviceFixture g;
        sim::Config config;
        // A small card keeps the oversized file below small as well.
        if (c.small_tool) config.units = 64;
        g.card("COM1", 6, config);
        TForm_MAIN& form = g.detected("COM1", kBmw);
        ASSERT_EQ(form.Device_Generation, Generation::KDX6);
        // Read after detection, when the free space is known. One unit more than is free cannot
        // fit: with 50 free, BIG would be 51 * 65536 = 3,342,336 bytes. In the other case 8 units
        // are enough to keep the tool writing when it is pulled.
        const std::uint32_t big = c.small_tool ? form.KDX6_Free_Units() + 1 : 8;
        const auto set = test::make_bn2(
            {{.path = "Sets\\BIG", .data = std::vector<std::uint8_t>(big * 65536, 1)},
             {.path = "Sets\\SMALL", .data = {2}}});
        std::ofstream(g.data.path() + "E60.BN2", std::ios::binary)
            .write(reinterpret_cast<const char*>(set.data()),
                   static_cast<std::streamsize>(set.size()));
        // Armed after detection, so that the pull falls within the install and not within the
        // detection.
        if (c.unplugged) g.cards.front()->cartridge().arm_faults(test::unplug_after(3));

        // One file that did not go in makes the whole call false, even if a later file did.
        EXPECT_FALSE(form.BMWProgdata_update("E60.BN2", 0));
        EXPECT_EQ(form.BMWP_note2.caption, "Program Fail!");
        EXPECT_EQ(form.BMW_Factory_note2.caption, "Program Fail!");
        EXPECT_TRUE(form.Label_show_program_time.caption.empty()) << "no time left to count";
        EXPECT_TRUE(form.bmw_factory_show_program_time.caption.empty());
        // The tables are looked at just for the small card: its file SMALL shows that the run did
        // not stop at BIG.
        if (c.small_tool) {
            fs6::Tables& t = form.KDX6_Tables;
            const std::uint32_t sets = fs6::KDX6_find_FileDirectory(t, 0, "Sets", fs6::kDirectory);
            EXPECT_EQ(fs6::KDX6_find_FileDirectory(t, sets, "BIG", fs6::kFile), 0u);
            EXPECT_NE(fs6::KDX6_find_FileDirectory(t, sets, "SMALL", fs6::kFile), 0u);
        }
    }
}

TEST_F(BmwInstaller, TheSoftwareButtonsSkipTheConnectionCheck) {
    f.silent("COM1");
    TForm_MAIN& form = f.detected("COM1", kBmw);
    f.dialogs.boxes.clear();
    // With no tool present the click still gets as far as the file check, as the box about E89
    // shows. The picture buttons stop earlier and show nothing.
    form.Button12Click();
    EXPECT_EQ(box_texts(), std::vector<std::string>{"E89.BN2 not Exist!!!"});
}

TEST_F(BmwInstaller, TheLoadingLineNamesTheSetAndSmallScreensCopyIt) {
    // Set before the window is made, so that the form starts out on the small screen.
    f.screen = {1024, 768};
    TForm_MAIN& form = attached();
    form.BMWProgData_UI(5, "E60.BN2");
    EXPECT_EQ(form.BMWP_note2.caption, "Loading software...(E60.BN2)");
    // The factory line leaves out the set's name, while Label15 copies the full text.
    EXPECT_EQ(form.BMW_Factory_note2.caption, "Loading software...");
    EXPECT_EQ(form.Label15.caption, form.BMWP_note2.caption);
    EXPECT_EQ(form.ProgressBar_BMW_DATA.position, 0);
}

TEST_F(BmwInstaller, TheDataButtonInstallsAChosenBundleAndListsTheSoftware) {
    TForm_MAIN& form = attached({.Edition = 1});
    data_set("ANY.bn2", 4);
    // One scripted answer for each click: first a chosen file, then a cancelled dialog.
    f.dialogs.files = {OpenFileResult{{f.data.path() + "ANY.bn2"}, 1}, std::nullopt};
    form.Button_RD_BMW_DATAClick();
    ASSERT_EQ(f.dialogs.file_requests.size(), 1u);
    EXPECT_EQ(f.dialogs.file_requests[0].filter, "Korvelin binary |*.bn2");
    EXPECT_NE(installed(form, "ANY"), 0u);
    // Just the form of the text is checked, a number and its unit, so the test does not depend on
    // how long the install takes.
    EXPECT_TRUE(std::regex_match(form.StaticText_ProgramTime.caption, std::regex("[0-9]+ ms")));
    const auto rows = form.FatHeader_OUT.EntryCount;
    EXPECT_GT(rows, 0);

    form.Button_RD_BMW_DATAClick();  // cancelled: the lists are still rebuilt
    EXPECT_EQ(form.FatHeader_OUT.EntryCount, rows);
}

TEST_F(BmwInstaller, TheLogButtonSavesTheHistoryLogInTheLogFolder) {
    TForm_MAIN& form = attached({.Edition = 1});
    const std::string folder = f.data.path() + "logs/";
    // The value ends in a slash because the file name is joined straight on to it. The test does
    // not create this folder.
    form.Settings_List.Set_Value("bmw_log_folder", folder);
    form.Button_read_bmwlogClick();
    EXPECT_FALSE(std::filesystem::exists(folder + "History.log")) << "no log on the card";
    EXPECT_TRUE(f.dialogs.boxes.empty());

    const std::vector<std::uint8_t> log = {'l', 'o', 'g', '\n'};
    write("log.bn2",
          test::make_bn2({{.path = ".BMWEncodingDatabase\\user\\History.log", .data = log}}));
    // Puts the log on the card by way of a bundle, at the path the log button reads from.
    ASSERT_TRUE(form.Program_BN2(f.data.path() + "log.bn2", 1));
    form.Button_read_bmwlogClick();
    // The file system keeps whole units: the log comes back as its unit, erased flash after.
    const std::vector<std::uint8_t> saved = read_file(folder + "History.log");
    // The 4 bytes of the log take one unit of 65536. The log is therefore compared at the front,
    // and the last byte must be 0xFF, the value of erased flash.
    ASSERT_EQ(saved.size(), 65536u);
    EXPECT_TRUE(std::equal(log.begin(), log.end(), saved.begin()));
    EXPECT_EQ(saved.back(), 0xFF);
}

}  // namespace
}  // namespace kadexa
