// The account prompt of the download list's poll: asked only with an order server set, and a
// Cancel holds until the program is closed, the steps that need the account waiting meanwhile.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "core/download/order_requests.h"
#include "core/download/order_state.h"
#include "download/download_fixture.h"

namespace kadexa {
namespace {

using test::DownloadFixture;
using test::kOrders;

constexpr const char* kSerial = "00018000";

// A window whose order is accepted and waiting for its file list, with no account saved.
TForm_MAIN& without_account(DownloadFixture& d) {
    d.settings.push_back(std::string("KDX_NO=") + kSerial);
    d.record(kSerial, {"Status=Order accepted", "Order_NO=1234", "Date=d"});
    TForm_MAIN& f = d.make();
    // The version check at start has its answer before the requests are counted.
    if (f.orders().Order_Worker) (void)f.orders().Order_Worker->wait_idle(std::chrono::seconds(10));
    f.loop.pump(0);
    f.Timer_download.set_enabled(false);
    f.User_ID.clear();
    f.User_Password.clear();
    return f;
}

void poll(TForm_MAIN& f, int times) {
    for (int i = 0; i < times; ++i) f.check_download_status();
}

TEST(AccountPrompt, WithoutAnOrderServerNothingIsAsked) {
    DownloadFixture d;
    d.settings = {};
    TForm_MAIN& f = without_account(d);
    const std::size_t at_start = d.http.requests().size();
    poll(f, 3);
    EXPECT_TRUE(d.dialogs.prompts.empty());
    EXPECT_EQ(f.StringGrid1.cell(4, 1), "no account");
    EXPECT_EQ(d.http.requests().size(), at_start);
}

TEST(AccountPrompt, ACancelIsNotAskedAgainAndTheListSaysNoAccount) {
    DownloadFixture d;
    TForm_MAIN& f = without_account(d);
    const std::size_t at_start = d.http.requests().size();  // the version check
    poll(f, 4);                                             // the Cancel: the script has no answer
    EXPECT_EQ(d.dialogs.prompts.size(), 1u);
    EXPECT_EQ(f.StringGrid1.cell(4, 1), "no account");
    EXPECT_EQ(f.Label_autoupdate_user_id.caption, "no account");
    EXPECT_EQ(d.http.requests().size(), at_start) << "the file list waits for an account";
    EXPECT_EQ(d.dialogs.texts(), std::vector<std::string>{});
}

TEST(AccountPrompt, AnAccountGivenByClickingTheNameLiftsTheCancel) {
    DownloadFixture d;
    TForm_MAIN& f = without_account(d);
    poll(f, 1);
    d.dialogs.inputs = {std::string("a"), std::string("b")};
    f.Label_autoupdate_user_idClick();
    poll(f, 1);
    EXPECT_EQ(d.dialogs.prompts.size(), 3u) << "the poll's ID, then the click's ID and password";
    EXPECT_EQ(d.requests_to(d.http, order::file_list_request(kOrders, {"a", "b"}, "1234")), 1);
}

TEST(AccountPrompt, ARefusedAccountIsAskedForOnceThenTheStepsWait) {
    DownloadFixture d;
    TForm_MAIN& f = without_account(d);
    f.User_ID = "a";
    f.User_Password = "b";
    const std::string list = order::file_list_request(kOrders, {"a", "b"}, "1234");
    d.http.texts[list] = "BN_CODE=20121001\n";  // the server does not know the account
    poll(f, 4);
    EXPECT_EQ(d.dialogs.prompts.size(), 1u);
    EXPECT_EQ(d.requests_to(d.http, list), 1);
    EXPECT_EQ(d.dialogs.texts(), (std::vector<std::string>{"User id or password error!!!"}));
    EXPECT_EQ(f.StringGrid1.cell(4, 1), "no account");
}

}  // namespace
}  // namespace kadexa
