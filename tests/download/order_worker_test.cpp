// The order server's requests off the loop's thread: while a silent server holds its answer
// the loop keeps turning, the step goes on when the answer comes, and a close ends the wait.
#include <gtest/gtest.h>

#include <chrono>

#include "core/download/order_state.h"
#include "support/order_fixture.h"

namespace kadexa {
namespace {

using test::OrderFixture;
using Endpoint = test::ServerDouble::Endpoint;

constexpr const char* kSerial = "00018000";
constexpr const char* kSlotReset = "/service/bnsys/download_clean_count.php";

// A timer of the window's loop that counts its turns and acts at one of them.
struct Ticks {
    Timer timer;
    int count = 0;
    Ticks(EventLoop& loop, int at, std::function<void()> act) {
        timer.attach(loop, [this, at, act = std::move(act)] {
            if (++count == at) act();
        });
        timer.set_interval(100);
        timer.set_enabled(true);
    }
};

TEST(OrderWorker, TheLoopTurnsWhileASilentServerHoldsTheOrderReply) {
    OrderFixture o;
    o.server.add_order_files(kSerial, {"[X]r47_ford.zip"});
    TForm_MAIN& form = o.make();
    o.server.hold_next(Endpoint::Order);
    // Only a loop that turns during the request lets the server answer at all.
    Ticks ticks(o.f.loop, 3, [&] { o.server.release_stalls(); });
    ASSERT_TRUE(form.new_order(kSerial));
    EXPECT_GE(ticks.count, 3);
    EXPECT_EQ(form.orders().Current_Order_No, o.server.last_order_no());
    EXPECT_EQ(o.record(kSerial)[0], "Status=Order accepted") << "the step went on as before";
    EXPECT_EQ(form.Label_network_status.caption, "1." + form.Msg_B(25));
}

TEST(OrderWorker, TheStartUpVersionCheckDoesNotHoldTheWindow) {
    OrderFixture o;
    o.server.set_version("V9.00");
    o.server.hold_next(Endpoint::Version);
    TForm_MAIN& form = o.make();  // returns while the server is silent
    EXPECT_TRUE(o.f.dialogs.urls.empty());
    o.server.release_stalls();
    ASSERT_TRUE(form.orders().Order_Worker->wait_idle(std::chrono::seconds(10)));
    o.f.loop.pump(0);
    ASSERT_EQ(o.f.dialogs.urls.size(), 1u) << "the answer is taken when it comes";
    EXPECT_EQ(o.f.dialogs.texts().back(), form.Msg_A(90));
}

TEST(OrderWorker, ClosingDuringARequestEndsItAtOnceAndStillResetsTheSlots) {
    OrderFixture o;
    o.server.add_order_files(kSerial, {"[X]r47_ford.zip"});
    TForm_MAIN& form = o.make();
    o.server.hold_next(Endpoint::Order);
    Ticks ticks(o.f.loop, 2, [&] { form.FormCloseQuery(); });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(form.new_order(kSerial));
    EXPECT_TRUE(o.f.dialogs.texts().empty()) << "no box for a window that is gone";
    EXPECT_TRUE(o.record(kSerial).empty()) << "nothing recorded";
    form.FormClose();
    o.f.form.reset();  // waits for the slot reset, sent after the cancelled request
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(o.server.requests_to(kSlotReset).size(), 1u);
    o.server.release_stalls();
}

}  // namespace
}  // namespace kadexa
