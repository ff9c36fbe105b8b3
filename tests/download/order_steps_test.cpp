// Steps 1 and 2 of an order against the server double: the requests, every reply, the
// records and settings lines they leave, the network status and the messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/download/order_record.h"
#include "core/download/order_state.h"
#include "support/order_fixture.h"

namespace kadexa {
namespace {

using test::OrderFixture;
using test::ServerDouble;
namespace fs = std::filesystem;

constexpr const char* kSerial = "00018000";

// Counts the settings lines for a serial instead of only looking for one, so that a doubled line
// is noticed.
std::size_t settings_lines(const TForm_MAIN& form, const std::string& serial) {
    const auto v = form.Settings_List.Values("KDX_NO");
    return static_cast<std::size_t>(std::count(v.begin(), v.end(), serial));
}

// The text must equal a whole message; a part of one does not count.
bool shown(const OrderFixture& o, const std::string& text) {
    const auto t = o.f.dialogs.texts();
    return std::find(t.begin(), t.end(), text) != t.end();
}

TEST(OrderStep1, AnOrderWritesItsRecordAndOneSettingsLine) {
    OrderFixture o;
    o.server.add_order_files(kSerial, {"[X]r47_ford.zip"});
    auto& form = o.make();
    ASSERT_TRUE(form.new_order("00018000"));
    const std::string first = o.server.last_order_no();
    EXPECT_EQ(form.orders().Current_Order_No, first);
    auto lines = o.record(kSerial);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Status=Order accepted");
    EXPECT_EQ(lines[1], "Order_NO=" + first);
    EXPECT_EQ(lines[2].rfind("Date=", 0), 0u);
    EXPECT_EQ(settings_lines(form, kSerial), 1u);
    EXPECT_EQ(form.Label_network_status.caption, "1." + form.Msg_B(25));
    EXPECT_EQ(form.Label_network_status.colour, kBlue);

    // Ordering again writes the record again and adds no second settings line.
    ASSERT_TRUE(form.new_order("00018000"));
    EXPECT_NE(o.server.last_order_no(), first);
    EXPECT_EQ(o.record(kSerial)[1], "Order_NO=" + o.server.last_order_no());
    EXPECT_EQ(settings_lines(form, kSerial), 1u);
    auto& again = o.f.make();
    EXPECT_EQ(settings_lines(again, kSerial), 1u) << "the settings file holds one line too";
}

TEST(OrderStep1, EveryOrderReply) {
    struct Case {
        const char* reply;
        bool placed;
        const char* order_no;
        const char* message;
        const char* why;
    };
    constexpr Case kCases[] = {
        {"BN_CODE=20121003\n1234", true, "1234", nullptr, "the number after a line feed"},
        {"BN_CODE=20121003", false, "",
         "The order server accepted the order but sent no usable order number "
         "(\"BN_CODE=20121003\"): nothing is recorded.",
         "exactly 16 characters: accepted without a number"},
        {"BN_CODE=20121003\n", false, "",
         "The order server accepted the order but sent no usable order number "
         "(\"BN_CODE=20121003\\n\"): nothing is recorded.",
         "no order number"},
        {"\x1b[2J\x1b[Hhello world!!", false, "",
         "Unexpect server echo code: \\x1B[2J\\x1B[Hhello wor", "control characters escaped"},
        {"BN_CODE=20121001\n", false, "",
         "User id or password error, please double click User ID for change ID or password!!!",
         "wrong account"},
        {"BN_CODE=20121004\n", false, "", "Kadexa number error or not support this number!!!",
         "serial not served"},
        {"Maintenance until noon", false, "", "Unexpect server echo code: Maintenance unti",
         "anything else"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        OrderFixture o;
        auto& form = o.make();
        o.server.script(ServerDouble::Endpoint::Order, c.reply);
        EXPECT_EQ(form.new_order(kSerial), c.placed);
        if (c.placed) {
            EXPECT_EQ(o.record(kSerial)[1], std::string("Order_NO=") + c.order_no);
            continue;
        }
        EXPECT_TRUE(shown(o, c.message));
        EXPECT_TRUE(shown(o, "Order error"));
        EXPECT_FALSE(fs::exists(o.record_path(kSerial))) << "no record";
        EXPECT_EQ(settings_lines(form, kSerial), 0u);
    }
}

TEST(OrderStep1, ANetworkErrorShowsOnTheStatusLine) {
    OrderFixture o;
    auto& form = o.make();
    o.server.fail_next(ServerDouble::Endpoint::Order);
    // Step 1 is called directly to see its own result: on a network error it returns the text
    // "Order error" in place of an order number.
    EXPECT_EQ(form.download_step1_order(form.User_ID, form.User_Password, kSerial), "Order error");
    EXPECT_EQ(form.Label_network_status.caption, "1." + form.Msg_B(26));
    EXPECT_EQ(form.Label_network_status.colour, kRed);
}

TEST(OrderStep1, NoServerSetIsNoNetwork) {
    OrderFixture o;
    o.make();
    // The pointer is cleared between two windows, so the second one is made without a network. It
    // must report the same status as a failed request and send nothing.
    o.f.http = nullptr;
    auto& form = o.f.make();
    EXPECT_FALSE(form.new_order(kSerial));
    EXPECT_EQ(form.Label_network_status.caption, "1." + form.Msg_B(26));
    // The first window, which had the network, asked only for the newest version at start.
    EXPECT_EQ(o.server.requests().size(),
              o.server.requests_to("/new/autoinstall/get_install_version.php").size());
}

TEST(OrderStep1, HostileAccountAndSerialCannotChangeTheRequest) {
    OrderFixture o;
    o.server.add_order_files(kSerial, {"[X]a.zip"});
    auto& form = o.make();
    ASSERT_TRUE(form.new_order("00018000"));
    // The whole parameter map is compared, so an additional parameter fails the test just as a
    // changed value does.
    const auto sent = o.server.requests_to("/service/bnsys/order_all_soft.php");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].params,
              (std::map<std::string, std::string>{{"ID", OrderFixture::kId},
                                                  {"PASSWORD", OrderFixture::kPassword},
                                                  {"KDXNUMBER", kSerial}}));
    // These serials are refused before anything is sent, which is why the number of order requests
    // below is still 1. They hold characters foreign to a serial, are empty, or are one character
    // longer than "00018000".
    for (const char* serial : {"0001&ID=x", "../../etc", "a/b", "", "000180001"}) {
        SCOPED_TRACE(serial);
        EXPECT_FALSE(form.new_order(serial));
    }
    EXPECT_EQ(o.server.requests_to("/service/bnsys/order_all_soft.php").size(), 1u);
    // This serial is well formed, so it does reach the server, and it arrives in upper case:
    // "0001800a" is sent as "0001800A". The refusal comes from the server's reply.
    EXPECT_FALSE(form.new_order("0001800a")) << "a serial the server does not serve";
    EXPECT_EQ(o.server.requests().back().params.at("KDXNUMBER"), "0001800A");
}

class OrderStep2 : public ::testing::Test {
protected:
    // Two of the four files can be fetched. The other two are refused for different reasons:
    // plain.zip has no bracket, and the last name climbs out of the order folder. GoogleTest
    // builds a new fixture for each test, so they all start from this list.
    OrderStep2() {
        o.server.add_order_files(
            kSerial, {"[X]r47_ford.zip", "[Y]bmw.zip", "plain.zip", "[Z]/../../../home/x.zip"});
    }
    // Step 2 needs an order number, so step 1 runs first. EXPECT is used because ASSERT returns
    // without a value and does not compile in a function that returns one.
    TForm_MAIN& ordered() {
        auto& form = o.make();
        EXPECT_TRUE(form.new_order(kSerial));
        return form;
    }
    OrderFixture o;
};

TEST_F(OrderStep2, AFileListMakesTheDownloadingRecord) {
    auto& form = ordered();
    o.f.dialogs.boxes.clear();
    form.download_step2_get_file_list(kSerial, form.orders().Current_Order_No);
    const std::string host = "http://" + o.server.host() + "/files/";
    const auto lines = o.record(kSerial);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "Status=Downloading");
    EXPECT_EQ(lines[1], "totalfiles=4");
    EXPECT_EQ(lines[2], host + "[X]r47_ford.zip=0") << "the text before \"http:\" is not kept";
    EXPECT_EQ(lines[3], host + "[Y]bmw.zip=0");
    EXPECT_EQ(lines[4], host + "plain.zip=3") << "no \"/[\": refused for good";
    EXPECT_EQ(lines[5], host + "[Z]/../../../home/x.zip=3");
    EXPECT_EQ(lines[6].rfind("Date=", 0), 0u);
    EXPECT_EQ(form.orders().Order_File_List.size(), 5u) << "every line of the reply";
    EXPECT_EQ(o.f.dialogs.boxes.size(), 2u) << "each refused file said once";
    EXPECT_EQ(OrderFixture::file_text(o.f.data.path() + "debug.txt").find("order "), 0u);
    EXPECT_EQ(form.Label_network_status.caption, "2." + form.Msg_B(25));
}

TEST_F(OrderStep2, RepliesWithoutAListLeaveTheOrderAccepted) {
    auto& form = ordered();
    const std::string order_no = form.orders().Current_Order_No;
    o.server.script(ServerDouble::Endpoint::FileList, "BN_EMPTYITEM\n");
    o.f.dialogs.boxes.clear();
    form.download_step2_get_file_list(kSerial, order_no);
    EXPECT_EQ(o.record(kSerial)[0], "Status=Order accepted");
    EXPECT_TRUE(o.f.dialogs.boxes.empty()) << "still preparing: nothing shown";

    form.download_step2_get_file_list(kSerial, "999");
    EXPECT_TRUE(shown(o, "There is no this order(number999)!!!"));
    EXPECT_EQ(o.record(kSerial)[0], "Status=Order accepted");

    o.server.fail_next(ServerDouble::Endpoint::FileList);
    form.download_step2_get_file_list(kSerial, order_no);
    EXPECT_EQ(form.Label_network_status.caption, "2." + form.Msg_B(26));
    EXPECT_EQ(o.record(kSerial)[0], "Status=Order accepted");
}

TEST_F(OrderStep2, AWrongAccountAsksForItAgain) {
    auto& form = ordered();
    o.server.script(ServerDouble::Endpoint::FileList, "BN_CODE=20121001\n");
    o.f.dialogs.inputs = {std::string("shop2"), std::string("new&pw=")};
    form.download_step2_get_file_list(kSerial, form.orders().Current_Order_No);
    EXPECT_TRUE(shown(o, "User id or password error!!!"));
    EXPECT_EQ(o.f.dialogs.prompts,
              (std::vector<std::string>{"Please input User ID:", "Please input User password:"}));
    EXPECT_EQ(o.f.dialogs.password_prompts, std::vector<std::string>{"Please input User password:"})
        << "the password is typed unseen";
    EXPECT_EQ(form.User_ID, "shop2");
    EXPECT_EQ(form.User_Password, "new&pw=");
    EXPECT_EQ(form.Label_autoupdate_user_id.caption, "shop2");
    EXPECT_EQ(o.record(kSerial)[0], "Status=Order accepted");
    const std::string settings = OrderFixture::file_text(form.Settings_File);
    EXPECT_NE(settings.find("user_id=shop2"), std::string::npos);
    EXPECT_EQ(settings.find("new&pw="), std::string::npos) << "the password is sealed";
}

TEST_F(OrderStep2, AListWithoutFilesHasNoFiles) {
    auto& form = ordered();
    o.server.script(ServerDouble::Endpoint::FileList, "order ready\nno files today\n");
    form.download_step2_get_file_list(kSerial, form.orders().Current_Order_No);
    const auto lines = o.record(kSerial);
    EXPECT_EQ(order::record_value(lines, "Status"), "Downloading");
    EXPECT_EQ(order::record_value(lines, "totalfiles"), "0");
    EXPECT_TRUE(order::scan_record(lines, "").finished());
}

TEST_F(OrderStep2, ThePasswordReachesNoFileAndAnOlderPlainOneIsSealed) {
    auto& form = ordered();
    form.download_step2_get_file_list(kSerial, form.orders().Current_Order_No);
    form.Order_Clean_Count();
    for (const auto& entry : fs::recursive_directory_iterator(o.f.data.path())) {
        if (!entry.is_regular_file()) continue;
        SCOPED_TRACE(entry.path().string());
        const std::string text = OrderFixture::file_text(entry.path());
        EXPECT_EQ(text.find(OrderFixture::kPassword), std::string::npos);
        EXPECT_EQ(text.find("s3cret"), std::string::npos);
    }
    EXPECT_EQ(o.f.make().User_Password, OrderFixture::kPassword) << "sealed, and opened again";
}

TEST(OrderStep2a, TheNewestBackupIsAlwaysBk0) {
    OrderFixture o;
    auto& form = o.make();
    // The backups lie beside the order folder and not inside it: the suffix is added to the
    // folder's own name, as in "00018000bk0".
    const std::string d = o.f.data.path() + "order/" + kSerial;
    form.kill_old_software(kSerial);  // no folder: nothing happens
    EXPECT_FALSE(fs::exists(d + "bk0"));
    for (const std::string& folder : {d, d + "bk0", d + "bk1"}) fs::create_directories(folder);
    // The stream is a temporary and closes at the end of its statement, so the file is complete
    // before its folder is moved.
    std::ofstream(d + "/newest") << "n";
    std::ofstream(d + "bk0/older") << "o";
    form.kill_old_software(kSerial);
    EXPECT_FALSE(fs::exists(d));
    EXPECT_TRUE(fs::exists(d + "bk0/newest"));
    // With bk0 and bk1 both taken, the old bk0 moves to the first free number, bk2, and bk1 stays
    // where it is. Only then is bk0 free for the current folder, so the two moves cannot change
    // places.
    EXPECT_TRUE(fs::exists(d + "bk2/older"));
    EXPECT_TRUE(fs::exists(d + "bk1"));
    // Without an order folder nothing may move. Otherwise each further call would push the newest
    // backup out of bk0, here to bk3, and leave bk0 empty.
    form.kill_old_software(kSerial);  // the next poll finds no folder to move
    EXPECT_TRUE(fs::exists(d + "bk0/newest"));
    EXPECT_FALSE(fs::exists(d + "bk3"));
}

TEST(OrderClose, TheSlotResetIsSentWithTheAccount) {
    OrderFixture o;
    auto& form = o.make();
    form.Order_Clean_Count();
    const auto sent = o.server.requests_to("/service/bnsys/download_clean_count.php");
    // Exactly one reset is sent for one call, and it carries the same account as an order.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].params.at("PASSWORD"), OrderFixture::kPassword);
}

TEST(OrderAccount, ACancelledPromptKeepsTheAccount) {
    OrderFixture o;
    auto& form = o.make();
    // These are two ways of giving nothing: the missing value is a cancelled prompt, the empty
    // string one confirmed without text. Neither may overwrite the account in use.
    o.f.dialogs.inputs = {std::nullopt, std::string("")};
    form.AutoUpdate_input_ID_PSWD();
    EXPECT_EQ(form.User_ID, OrderFixture::kId);
    EXPECT_EQ(form.User_Password, OrderFixture::kPassword);
    auto& zh = o.f.make({.Edition = 2, .Language = kTraditionalChinese});
    // The first window's prompts are dropped, so that only those of the Chinese window are
    // compared. Its labels are padded with eleven blanks, which belong to the text.
    o.f.dialogs.prompts.clear();
    zh.AutoUpdate_input_ID_PSWD();
    EXPECT_EQ(o.f.dialogs.prompts, (std::vector<std::string>{"帳號:" + std::string(11, ' '),
                                                             "密碼:" + std::string(11, ' ')}));
}

TEST(OrderAccount, ACancelledPromptWritesNoEmptyAccountLines) {
    test::FormFixture f;
    Make_Dir_Path(f.data.path() + "info/");
    std::ofstream(f.data.path() + "info/KDX.ini", std::ios::binary) << "order_server=h\r\n";
    auto& form = f.make({.Edition = 2});
    f.dialogs.inputs = {std::nullopt};
    form.AutoUpdate_input_ID_PSWD();
    const std::string settings = test::OrderFixture::file_text(f.data.path() + "info/KDX.ini");
    EXPECT_EQ(settings.find("user_id="), std::string::npos) << settings;
    EXPECT_EQ(settings.find("user_pswd="), std::string::npos) << settings;
    EXPECT_EQ(f.dialogs.prompts.size(), 1u) << "the password is not asked after a cancel";
}

}  // namespace
}  // namespace kadexa
