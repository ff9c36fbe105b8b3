// The auto-update station's driver against the server double, with a simulated card plugged
// in when a test asks for it, on virtual time.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/app/fault_codes.h"
#include "core/catalogue/fat_record.h"
#include "core/download/auto_update_state.h"
#include "core/download/curl_http_client.h"
#include "core/download/order_state.h"
#include "core/files/bn_encode.h"
#include "core/files/sector.h"
#include "factory/run_fixture.h"
#include "support/bn_builder.h"
#include "support/server_double.h"

namespace kadexa {
namespace {

namespace fs = std::filesystem;
using test::ServerDouble;

constexpr const char* kId = "shop1";
// Contains "&" and "=" on purpose: sent without encoding, it would be split into two parameters
// and the server would see a different password.
constexpr const char* kPassword = "s3cret&PASSWORD=x";
constexpr const char* kSerial = "00012C5A";  // the simulator's card
constexpr const char* kQuery = "/new/autoinstall/querysuccess.php";
constexpr const char* kOrder = "/new/autoinstall/ordersoft.php";

// Drops the CR of each line so that expectations can be written without it. A final line end adds
// no empty line, and a file that cannot be opened gives an empty list.
std::vector<std::string> lines_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Binary mode keeps the CR LF pairs in the text exactly as the tests spell them.
void write_text(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A software file holding BMW in two sectors.
std::vector<std::uint8_t> bmw_bn() {
    // The whole image is filled with 0x5A and the catalogue block is then copied over it from the
    // second sector on. The first sector keeps the fill, which is what the programming test later
    // looks for on the card.
    std::vector<std::uint8_t> image(2 * files::kSectorSize, 0x5A);
    const KDX_FatData e = test::entry(2, "BMW", 0, 2);
    const auto block = test::catalogue_block(std::span(&e, 1));
    std::copy(block.begin(), block.end(), image.begin() + files::kSectorSize);
    // The number source is a counter times an odd constant with unsigned wraparound, so each run
    // produces the same file. A failed encoding throws from value() and does not pass on an empty
    // file.
    return files::encode_bn(image, {0, 0, 0, 0, 1, 2, 3, 4},
                            [n = 0u]() mutable { return n++ * 2654435761u; })
        .value();
}

class Station : public ::testing::Test {
protected:
    ServerDouble server;
    CurlHttpClient http;
    test::RunFixture f;
    std::string work;  // the downloader's work directory
    TForm_MAIN* form = nullptr;

    // The window of edition 4 with no card, the downloader installed with ini as its settings.
    TForm_MAIN& make(const std::string& ini = "") {
        server.add_account(kId, kPassword);
        server.add_order_files(kSerial, {});
        f.http = &http;
        form = &f.window("COM1", {.Edition = kEditionAutoUpdate});
        form->orders().Order_Server = server.base();
        work = f.data.path() + "dl";
        write_text(vantrel() + "vantrel.ini",
                   ini.empty() ? "[Vantrel]\r\nwork directory=" + work + "\r\n" : ini);
        return *form;
    }
    std::string vantrel() const { return f.data.path() + "vantrel/"; }
    std::string state_path() const { return vantrel() + "info/KDX3_" + kSerial; }

    // The typed serial and the login, then the driver's passes up to the question.
    void log_in() {
        // Setting a control's field is followed by a direct call to its handler, in the order a
        // user would act: tick, type the serial, confirm, then log in. A failed ASSERT here
        // returns from log_in only, not from the calling test.
        form->CheckBox1.checked = true;
        form->CheckBox1Click();
        form->Edit3.caption = kSerial;
        form->Edit3Change();
        ASSERT_TRUE(form->Button4.enabled);
        form->Button4Click();
        ASSERT_TRUE(form->Panel3.visible);
        form->Edit1.caption = kId;
        form->MaskEdit1.caption = kPassword;
        form->Button5Click();
        pass(100);
    }
    // Advances the loop's virtual clock, so a pass of 180000 ms does not take three real minutes.
    void pass(int ms) { f.loop.pump(ms); }

    // A card holding OBDII (and FORD when asked), detected (at once, or through the arrival
    // notice the system sends); its flash writes recorded.
    void plug_card(bool with_ford = false, bool by_notice = false) {
        test::SimPeer& card = f.card("COM1", 3);
        test::CardImageBuilder image(
            static_cast<std::uint32_t>(card.cartridge().geometry().sectors));
        image.entry(test::fat_entry(2, "OBDII", 0, 2));
        if (with_ford) image.entry(test::fat_entry(3, "FORD", 2, 1));
        test::load_card_image(card.cartridge().flash(), image.build());
        f.sim = &card;
        card.cartridge().flash().set_backing(&f.writes);
        f.dialogs.answers.assign(8, BoxAnswer::Yes);
        if (by_notice)
            form->WinCallBackOBJ1OsCallBack({kDeviceChangeMessage, kDeviceArrival, 0, 0});
        else
            form->Timer1Timer();
    }

    // The serial's order 77 downloaded into a folder holding these files; the last update
    // was on kLastUpdate.
    static constexpr const char* kLastUpdate = "2026/01/02";
    std::string order_folder() const { return work + "/OrderNumber_77/KDX[" + kSerial + "]"; }
    std::vector<std::string> downloaded_state() const {
        return {"002", "77", order_folder(), kLastUpdate};
    }
    void downloaded(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& files) {
        fs::create_directories(order_folder());
        for (const auto& [name, bytes] : files)
            std::ofstream(order_folder() + "/" + name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        std::string text;
        for (const std::string& line : downloaded_state()) text += line + "\r\n";
        write_text(state_path(), text);
    }
    bool card_lists(const char* name) const {
        for (int s = 1; s <= form->FatHeader_CARD.EntryCount; ++s) {
            const KDX_FatData& e = form->FatData_CARD[static_cast<std::size_t>(s)];
            if (e.Kind != 0 && catalogue::fat_text(e.Name) == name) return true;
        }
        return false;
    }
};

std::vector<std::uint8_t> bytes_of(std::string_view text) {
    return {text.begin(), text.end()};
}

TEST_F(Station, ATypedSerialIsOrderedForAndProgrammedAtTheNextDetection) {
    TForm_MAIN& w = make();
    log_in();
    pass(100);  // the new state file, then the idle pass
    ASSERT_TRUE(w.Panel4.visible);
    EXPECT_EQ(lines_of(state_path()), (std::vector<std::string>{"000", "0", "0", "0"}));
    EXPECT_TRUE(server.requests_to(kOrder).empty()) << "no order before YES";

    w.Button6Click();
    pass(100);
    const std::string order_no = server.last_order_no();
    const std::string folder = work + "/OrderNumber_" + order_no + "/KDX[" + kSerial + "]";
    EXPECT_EQ(lines_of(state_path()), (std::vector<std::string>{"001", order_no, folder, "0"}));
    const auto orders = server.requests_to(kOrder);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].params.at("PASSWORD"), kPassword) << "the password survives encoding";
    EXPECT_EQ(orders[0].params.at("KDXNUMBER"), kSerial);
    EXPECT_EQ(w.auto_update().AutoUpdate_Order_Request, 0);

    pass(100);  // not downloaded yet
    EXPECT_TRUE(w.Panel1.visible);
    EXPECT_TRUE(w.Button8.visible) << "no tool connected";
    EXPECT_EQ(w.Timer2.interval(), 30000);

    server.mark_downloaded(order_no);
    fs::create_directories(folder);
    {
        const auto bn = bmw_bn();
        std::ofstream(folder + "/BMW.bn", std::ios::binary)
            .write(reinterpret_cast<const char*>(bn.data()),
                   static_cast<std::streamsize>(bn.size()));
    }
    pass(30000);
    EXPECT_EQ(lines_of(state_path())[0], "002");
    EXPECT_EQ(w.Timer2.interval(), 180000);
    pass(180000);
    EXPECT_TRUE(w.Panel5.visible);
    EXPECT_EQ(w.Label10.caption, "download ok, please plug usb");
    EXPECT_FALSE(w.Timer2.enabled()) << "waits for the tool";

    plug_card();
    ASSERT_TRUE(w.Device_Connected);
    ASSERT_EQ(w.Device_SN_Hex, kSerial);
    pass(100);
    const auto state = lines_of(state_path());
    ASSERT_EQ(state.size(), 4u);
    EXPECT_EQ(state[0], "000");
    EXPECT_NE(state[3], "0") << "the date of the update";
    const KDX_FatData* bmw = nullptr;
    for (int s = 1; s <= w.FatHeader_CARD.EntryCount; ++s)
        if (catalogue::fat_text(w.FatData_CARD[static_cast<std::size_t>(s)].Name) == "BMW")
            bmw = &w.FatData_CARD[static_cast<std::size_t>(s)];
    ASSERT_NE(bmw, nullptr) << "the downloaded software is on the card";
    EXPECT_EQ(f.sim->cartridge().flash().read_block(bmw->Start),
              std::vector<std::uint8_t>(files::kSectorSize, 0x5A));
    EXPECT_FALSE(w.Button2.enabled);
    EXPECT_FALSE(w.Button3.enabled);
}

// Taken at face value, "001" would mean waiting for order 1234 and would cause a query. The test
// expects the question panel and no query, then a save that replaces both old lines and adds the
// two that were absent.
TEST_F(Station, ATwoLineStateFileIsIdleAndCompletedToFourLinesAtItsNextSave) {
    TForm_MAIN& w = make();
    write_text(state_path(), "001\r\n1234\r\n");
    log_in();
    ASSERT_TRUE(w.Panel4.visible) << "read as idle, not as waiting for order 1234";
    EXPECT_EQ(w.Label11.caption, w.Msg_B(53) + "0\n" + w.Msg_B(54));
    EXPECT_TRUE(server.requests_to(kQuery).empty());
    w.Button6Click();
    pass(100);
    const auto state = lines_of(state_path());
    ASSERT_EQ(state.size(), 4u);
    EXPECT_EQ(state[0], "001");
    EXPECT_EQ(state[1], server.last_order_no());
}

TEST_F(Station, SettingsWithoutAUsableWorkDirectoryLineStopTheDriver) {
    struct Case {
        const char* why;
        const char* ini;
    };
    const Case cases[] = {
        {"only on the first line", "work directory=/first\r\n[Vantrel]\r\n"},
        {"no such line at all", "[Vantrel]\r\nother=1"},
    };
    TForm_MAIN& w = make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        write_text(vantrel() + "vantrel.ini", c.ini);
        if (w.auto_update().AutoUpdate_User_ID.empty()) {
            log_in();
        } else {
            w.Button5Click();
            pass(100);
        }
        EXPECT_EQ(f.dialogs.texts().back(), "Cant open File#1");
        EXPECT_FALSE(fs::exists(state_path())) << "stops before the state file";
        EXPECT_FALSE(w.Timer2.enabled());
    }
}

TEST_F(Station, MissingDownloaderAndRefusedLoginsAreReported) {
    TForm_MAIN& w = make();
    fs::remove_all(vantrel());
    log_in();
    EXPECT_EQ(f.dialogs.texts().back(), "Err#1 Vantrel software not install");
    fs::create_directories(vantrel());
    w.Button5Click();
    pass(100);
    EXPECT_EQ(f.dialogs.texts().back(), "Err#2 Vantrel software not install");

    w.MaskEdit1.caption = "wrong";
    w.Button5Click();
    pass(100);
    EXPECT_EQ(f.dialogs.texts().back(), w.Msg_B(52));
    EXPECT_TRUE(w.auto_update().AutoUpdate_User_ID.empty());
    EXPECT_TRUE(w.auto_update().AutoUpdate_User_Pswd.empty());
    pass(100);
    EXPECT_TRUE(w.Panel3.visible) << "back to the login";
}

TEST_F(Station, AnUnservedSerialClearsTheLogin) {
    TForm_MAIN& w = make();
    w.CheckBox1.checked = true;
    w.Edit3.caption = "0000FFFF";
    w.Button4Click();
    w.Edit1.caption = kId;
    w.MaskEdit1.caption = kPassword;
    w.Button5Click();
    pass(100);
    pass(100);
    w.Button6Click();
    pass(100);
    EXPECT_EQ(f.dialogs.texts().back(), w.Msg_B(61));
    EXPECT_TRUE(w.auto_update().AutoUpdate_User_ID.empty());
    EXPECT_TRUE(w.auto_update().AutoUpdate_User_Pswd.empty());
}

struct KeptCase {
    const char* why;
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
    const char* said;
};

void PrintTo(const KeptCase& c, std::ostream* os) {
    *os << c.why;
}

class StationKeepsTheCard : public Station, public ::testing::WithParamInterface<KeptCase> {};

TEST_P(StationKeepsTheCard, WhenTheDownloadedSetDoesNotWhollyLoad) {
    const KeptCase& c = GetParam();
    TForm_MAIN& w = make();
    downloaded(c.files);
    log_in();
    ASSERT_EQ(w.Label10.caption, "download ok, please plug usb");
    plug_card(true);
    ASSERT_TRUE(w.Device_Connected);
    f.dialogs.boxes.clear();
    pass(100);
    EXPECT_TRUE(f.writes.blocks.empty()) << "nothing on the card is erased or written";
    EXPECT_TRUE(card_lists("FORD"));
    EXPECT_EQ(lines_of(state_path()), downloaded_state()) << "the order stays downloaded";
    ASSERT_FALSE(f.dialogs.boxes.empty());
    const std::string said = f.dialogs.texts().back();
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_NE(said.find("nothing on the SCANNER was changed"), std::string::npos) << said;
    EXPECT_EQ(w.Label10.caption, said);
    for (const std::string& text : f.dialogs.texts()) EXPECT_NE(text, "Program OK!");
}

INSTANTIATE_TEST_SUITE_P(
    Sets, StationKeepsTheCard,
    ::testing::Values(KeptCase{"an empty folder", {}, "holds no software file"},
                      KeptCase{"no file of the mask", {{"notes.txt", bmw_bn()}}, "holds no"},
                      KeptCase{"a file that is not a BN file",
                               {{"FORD.bn", bytes_of("not a software file")}},
                               "Cannot load FORD.bn"},
                      KeptCase{"a good file and a bad one",
                               {{"BMW.bn", bmw_bn()}, {"ZZZ.bn", bytes_of("garbage")}},
                               "Cannot load ZZZ.bn"}));

TEST_F(Station, AProgrammedOrderIsRecordedBeforeTheProgramOkBoxIsShown) {
    make();
    downloaded({{"BMW.bn", bmw_bn()}});
    log_in();
    plug_card(true);
    std::vector<std::string> state_at_box;
    f.dialogs.on_box = [&](const test::ShownBox& box) {
        if (box.text == "Program OK!") state_at_box = lines_of(state_path());
    };
    pass(100);
    ASSERT_EQ(state_at_box.size(), 4u) << "the run ends Program OK!";
    EXPECT_EQ(state_at_box[0], "000");
    EXPECT_EQ(state_at_box[1], "77");
    EXPECT_NE(state_at_box[3], kLastUpdate) << "today's date";
    EXPECT_NE(state_at_box[3], "0");
    EXPECT_TRUE(card_lists("BMW"));
    EXPECT_FALSE(card_lists("FORD")) << "the installed software was replaced";
}

TEST_F(Station, ACardPulledMidRunKeepsTheOrderDownloadedAndSaysSo) {
    TForm_MAIN& w = make();
    downloaded({{"BMW.bn", bmw_bn()}});
    log_in();
    plug_card(true);
    f.sim->cartridge().arm_faults(test::unplug_after(1));
    f.dialogs.boxes.clear();
    // The removal notice comes while the failure's box is up and the run still busy; the box
    // runs the loop as a modal box does.
    f.dialogs.on_box = [&](const test::ShownBox& box) {
        if (box.text != "Program Fail!") return;
        w.WinCallBackOBJ1OsCallBack({kDeviceChangeMessage, kDeviceRemoveComplete, 0, 0});
        f.loop.pump(500);
    };
    pass(100);
    f.dialogs.on_box = nullptr;
    const std::vector<std::string> said = f.dialogs.texts();
    ASSERT_GE(said.size(), 2u);
    EXPECT_EQ(said[said.size() - 2], "Program Fail!");
    EXPECT_NE(said.back().find("The downloaded software is kept"), std::string::npos)
        << said.back();
    EXPECT_EQ(lines_of(state_path()), downloaded_state()) << "programmed at the next plug";

    // The screen leaves the programming panel for the serial entry, and the next plug
    // programs the kept order.
    pass(2000);
    EXPECT_FALSE(w.Device_Connected);
    EXPECT_TRUE(w.Panel2.visible);
    EXPECT_FALSE(w.Panel5.visible);
    plug_card(true);
    ASSERT_TRUE(w.Device_Connected);
    pass(100);
    EXPECT_EQ(lines_of(state_path())[0], "000");
    EXPECT_TRUE(card_lists("BMW"));
}

TEST_F(Station, TheYesAnswerEndsWithItsOrderAttemptOrAChangeOfSerial) {
    TForm_MAIN& w = make();
    log_in();
    pass(100);
    ASSERT_TRUE(w.Panel4.visible);

    // A YES given while another serial was typed does not order for this one.
    w.Edit3.caption = "0001601C";
    w.Button6Click();
    w.Edit3.caption = kSerial;
    pass(100);
    EXPECT_TRUE(server.requests_to(kOrder).empty());
    EXPECT_EQ(w.auto_update().AutoUpdate_Order_Request, 0);

    // A reply the station does not know refuses the order; the next tool asks again.
    server.script(ServerDouble::Endpoint::AutoOrder, "AI_CODE=20090399");
    w.Button6Click();
    pass(100);
    ASSERT_EQ(server.requests_to(kOrder).size(), 1u);
    EXPECT_EQ(w.auto_update().AutoUpdate_Order_Request, 0);
    plug_card();
    pass(100);
    pass(100);
    EXPECT_EQ(server.requests_to(kOrder).size(), 1u) << "no order without a new YES";
    EXPECT_TRUE(w.Panel4.visible);
}

TEST_F(Station, AnUnreachableOrMissingServerIsSaidAndThePasswordLeavesItsField) {
    TForm_MAIN& w = make();
    w.orders().Order_Server = "http://127.0.0.1:1";  // nothing listens there
    log_in();
    EXPECT_NE(f.dialogs.texts().back().find("cannot be reached"), std::string::npos)
        << f.dialogs.texts().back();
    EXPECT_TRUE(w.MaskEdit1.caption.empty());
    EXPECT_TRUE(w.auto_update().AutoUpdate_User_Pswd.empty());

    w.orders().Order_Server.clear();
    w.MaskEdit1.caption = kPassword;
    w.Edit1.caption = kId;
    w.Button5Click();
    pass(100);
    EXPECT_EQ(f.dialogs.texts().back(),
              "no order server is set: add the line order_server=HOST to " + w.Settings_File);
}

TEST_F(Station, OddAnswersToTheDownloadQueryAreAskedAgainThenShownEscaped) {
    TForm_MAIN& w = make();
    write_text(state_path(), "001\r\n77\r\n" + order_folder() + "\r\n0\r\n");
    const std::string odd = "AI_CODE=20090303\n\x1b[2Junknown";
    for (int i = 0; i < 10; ++i) server.script(ServerDouble::Endpoint::AutoQuery, odd);
    log_in();
    EXPECT_TRUE(w.Timer2.enabled()) << "asked again";
    EXPECT_EQ(w.Timer2.interval(), 30000);
    const std::size_t boxes = f.dialogs.boxes.size();
    for (int i = 1; i < 10; ++i) pass(30000);
    EXPECT_EQ(server.requests_to(kQuery).size(), 10u);
    ASSERT_EQ(f.dialogs.boxes.size(), boxes + 1) << "said once, at the end";
    const std::string said = f.dialogs.texts().back();
    EXPECT_NE(said.find("AI_CODE=20090303\\n\\x1B[2Junknown"), std::string::npos) << said;
    EXPECT_EQ(said.find('\x1b'), std::string::npos);
    EXPECT_FALSE(w.Timer2.enabled());
}

TEST_F(Station, AnOrderNumberThatCannotNameAFolderIsRefusedAloud) {
    TForm_MAIN& w = make();
    log_in();
    pass(100);
    server.script(ServerDouble::Endpoint::AutoOrder, "AI_CODE=20090303\n../../etc");
    w.Button6Click();
    pass(100);
    EXPECT_NE(f.dialogs.texts().back().find("cannot be used: \"../../etc\""), std::string::npos)
        << f.dialogs.texts().back();
    EXPECT_EQ(lines_of(state_path())[0], "000");
}

TEST_F(Station, WithoutAnAccountACancelledCustomerInfoPromptStaysAway) {
    TForm_MAIN& w = make();
    f.dialogs.prompts.clear();
    for (int i = 0; i < 5; ++i) pass(3000);  // five passes of the download list's poll
    EXPECT_EQ(f.dialogs.prompts.size(), 1u) << "asked once, then the Cancel holds";
    std::ifstream in(w.Settings_File, std::ios::binary);
    const std::string settings{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(settings.find("user_id="), std::string::npos) << settings;
    EXPECT_EQ(settings.find("user_pswd="), std::string::npos) << settings;
}

// The removal notice comes while the run is busy and the card still answers; the card goes
// a moment later. The run ends with the vanished port, the notice is handled once the run is
// over, and the card plugged in again is found through its own notice and programmed.
TEST_F(Station, ANoticeOfAPullDuringTheRunIsKeptAndTheReplugIsFound) {
    TForm_MAIN& w = make();
    downloaded({{"BMW.bn", bmw_bn()}});
    log_in();
    plug_card(true);
    f.sim->cartridge().arm_faults(test::unplug_after(20));
    f.dialogs.boxes.clear();
    bool noticed = false;
    Timer notice;
    notice.attach(f.loop, [&] {
        if (noticed || !w.Operation_Busy) return;
        noticed = true;
        w.WinCallBackOBJ1OsCallBack({kDeviceChangeMessage, kDeviceRemoveComplete, 0, 0});
    });
    notice.set_interval(10);
    notice.set_enabled(true);
    const std::uint64_t start = f.clock.now_ms();
    pass(100);
    ASSERT_TRUE(noticed);
    EXPECT_EQ(w.Last_Fault, fault::kPortGone);
    const std::vector<std::string> said = f.dialogs.texts();
    ASSERT_FALSE(said.empty());
    EXPECT_NE(said.back().find("The downloaded software is kept"), std::string::npos);
    EXPECT_LT(f.clock.now_ms() - start, 10000u) << "the run ends when the port goes";

    pass(2000);
    EXPECT_FALSE(w.Device_Connected) << "the kept notice was handled after the run";
    EXPECT_FALSE(w.Panel5.visible);
    EXPECT_TRUE(w.Panel2.visible);
    EXPECT_EQ(lines_of(state_path()), downloaded_state());

    plug_card(true, true);
    pass(3000);
    ASSERT_TRUE(w.Device_Connected) << "the first plug after the pull is found";
    EXPECT_EQ(lines_of(state_path())[0], "000");
    EXPECT_TRUE(card_lists("BMW"));
}

}  // namespace
}  // namespace kadexa
