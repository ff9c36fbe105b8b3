// The download list: the grid the poll draws, step 3 starting one thread at a time, the
// watchdog, the row action and the version check, on virtual time with an in-memory network.
#include <gtest/gtest.h>

#include <string>

#include "core/download/download_list_state.h"
#include "core/download/order_state.h"
#include "download/download_fixture.h"
#include "support/zip_builder.h"

namespace kadexa {
namespace {

using test::DownloadFixture;
using test::kCleanUrl;
using test::kFileUrl;
using test::kSlotUrl;

constexpr const char* kSerial = "00018000";

TEST(DownloadList, WithNoOrderTheGridShowsTheHeaderAndTheNewOrderRow) {
    DownloadFixture d;
    TForm_MAIN& f = d.make();
    f.check_download_status();
    const StringGrid& g = f.StringGrid1;
    for (int c = 1; c <= 4; ++c)
        EXPECT_EQ(g.cell(c, 0), f.Msg_B(static_cast<std::size_t>(2 + c))) << "column " << c;
    EXPECT_EQ(g.cell(1, 1), f.Msg_B(7));
    EXPECT_EQ(g.cell(4, 1), f.Msg_B(8));
    EXPECT_EQ(g.row_count, 5) << "never lowered";
    EXPECT_EQ(g.col_count, 6);
}

TEST(DownloadList, AScanDecidesBetweenFinishedBusyAndAFileToFetch) {
    struct Case {
        const char* first;
        const char* second;
        const char* status_after;
        bool slot_asked;
        const char* why;
    };
    constexpr Case cases[] = {
        {"2", "2", "Download Finished", false, "all done: finished"},
        {"2", "1", "Downloading", false, "one busy: nothing started, nothing changed"},
        {"2", "0", "Downloading", true, "a file to fetch: a slot asked for"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        DownloadFixture d;
        d.settings.push_back(std::string("KDX_NO=") + kSerial);
        d.record(kSerial, {"Status=Downloading", "totalfiles=2",
                           "http://dl.example/[A]a.zip=" + std::string(c.first),
                           std::string(kFileUrl) + "=" + c.second, "Date=d"});
        TForm_MAIN& f = d.make();
        f.check_download_status();
        EXPECT_NE(d.read_record(kSerial).find(std::string("Status=") + c.status_after),
                  std::string::npos);
        EXPECT_EQ(d.requests_to(d.http, kSlotUrl), c.slot_asked ? 1 : 0);
        EXPECT_EQ(f.download_list().Files_Done_Count, std::string(c.second) == "2" ? 2 : 1);
        EXPECT_EQ(f.download_list().Download_Thread, nullptr) << "no slot granted";
    }
}

TEST(DownloadList, ARowWithNoFilesShowsItsProgressWithoutAPercentage) {
    DownloadFixture d;
    d.settings.push_back(std::string("KDX_NO=") + kSerial);
    d.record(kSerial, {"Status=Downloading", "totalfiles=0", "Date=d"});
    TForm_MAIN& f = d.make();
    // The scan finds nothing to fetch and finishes the order; the row shows this pass's count.
    f.check_download_status();
    // With a total of 0 a percentage would need a division by 0, so the cell holds the bare
    // counts.
    EXPECT_EQ(f.StringGrid1.cell(3, 1), "0/0");
}

TEST(DownloadList, AGrantedSlotStartsTheThreadAndItsEndMarksTheFile) {
    DownloadFixture d;
    d.settings.push_back(std::string("KDX_NO=") + kSerial);
    d.record(kSerial,
             {"Status=Downloading", "totalfiles=1", std::string(kFileUrl) + "=0", "Date=d"});
    d.http.texts[kSlotUrl] = "ok";
    d.thread_http_template.files[kFileUrl] = test::zip_bytes(d.data.path(), {{"a", "soft"}});
    TForm_MAIN& f = d.make();
    f.check_download_status();
    ASSERT_NE(f.download_list().Download_Thread, nullptr);
    EXPECT_TRUE(f.Timer_download_check.enabled());
    EXPECT_EQ(f.Label_debug_info2.caption, "download queue well");
    d.finish_thread();
    EXPECT_EQ(f.download_list().Download_Thread, nullptr) << "forgotten by AThreadTerminate";
    EXPECT_FALSE(f.Timer_download_check.enabled());
    EXPECT_NE(d.read_record(kSerial).find(std::string(kFileUrl) + "=2"), std::string::npos);

    f.check_download_status();
    EXPECT_NE(d.read_record(kSerial).find("Status=Download Finished"), std::string::npos);
    f.check_download_status();
    EXPECT_EQ(f.StringGrid1.cell(3, 1), "1/1(100%)");
    EXPECT_EQ(f.StringGrid1.cell(4, 1), f.Msg_B(20));
}

TEST(DownloadList, AFullReplyAfterAFailedSlotRequestResetsTheSlotsOnce) {
    DownloadFixture d;
    d.settings.push_back(std::string("KDX_NO=") + kSerial);
    d.record(kSerial,
             {"Status=Downloading", "totalfiles=1", std::string(kFileUrl) + "=0", "Date=d"});
    TForm_MAIN& f = d.make();
    f.check_download_status();  // the slot request fails: no reply
    EXPECT_EQ(f.download_list().Start_Failed, 1);
    d.http.texts[kSlotUrl] = "full";
    d.http.texts[kCleanUrl] = "";
    f.check_download_status();
    f.check_download_status();
    EXPECT_EQ(d.requests_to(d.http, kCleanUrl), 1);
    EXPECT_EQ(f.download_list().Start_Failed, 0);
    EXPECT_EQ(f.Label_debug_info2.caption, "client download full");
}

TEST(DownloadList, ASlotLeftTakenByAKilledRunIsResetByTheFirstFullReply) {
    DownloadFixture d;
    d.settings.push_back(std::string("KDX_NO=") + kSerial);
    d.record(kSerial,
             {"Status=Downloading", "totalfiles=1", std::string(kFileUrl) + "=0", "Date=d"});
    d.http.texts[kSlotUrl] = "full";
    d.http.texts[kCleanUrl] = "";
    TForm_MAIN& f = d.make();
    f.check_download_status();
    // No request has failed in this run, yet the first full reply must send a reset: a new form
    // starts out entitled to one. The second poll shows that it is used up.
    f.check_download_status();
    EXPECT_EQ(d.requests_to(d.http, kCleanUrl), 1);
}

TEST(DownloadList, TheWatchdogCancelsOnlyAfterTwoEqualPositionsInTheBodyGet) {
    DownloadFixture d;
    d.settings.push_back(std::string("KDX_NO=") + kSerial);
    d.record(kSerial,
             {"Status=Downloading", "totalfiles=1", std::string(kFileUrl) + "=0", "Date=d"});
    d.http.texts[kSlotUrl] = "ok";
    d.thread_http_template.files[kFileUrl] = test::pattern_bytes(100000);
    d.thread_http_template.hold_after = 30000;
    TForm_MAIN& f = d.make();
    f.Timer_download.set_enabled(false);
    f.check_download_status();
    ASSERT_NE(f.download_list().Download_Thread, nullptr);
    d.thread_clients.back()->wait_until_held();
    TMyThread* t = f.download_list().Download_Thread.get();

    d.loop.pump(60000);
    EXPECT_EQ(f.download_list().Watch_Position, 30000) << "the first check only notes the position";
    EXPECT_EQ(t->Cancelled.load(), 0);
    d.loop.pump(60000);
    EXPECT_EQ(t->Cancelled.load(), 1) << "the second check sees it unchanged";
    EXPECT_EQ(f.Label_debug_info3.caption, "dc:r47_ford.zip30000");
    d.finish_thread();
    EXPECT_EQ(f.download_list().Download_Thread, nullptr);
    EXPECT_EQ(d.read_record(kSerial).find("=2"), std::string::npos);
}

TEST(DownloadList, TheWatchdogLeavesAThreadOutsideItsBodyGet) {
    DownloadFixture d;
    TForm_MAIN& f = d.make();
    f.download_list().Download_Thread =
        std::make_unique<TMyThread>(nullptr, [](std::function<void()>) {});
    f.Timer_download_check.set_enabled(true);
    d.loop.pump(120000);
    EXPECT_EQ(f.download_list().Download_Thread->Cancelled.load(), 0)
        << "equal positions, but not busy";
}

TEST(DownloadList, DoubleClickingTheHeaderDoesNothing) {
    DownloadFixture d;
    TForm_MAIN& f = d.make();
    f.check_download_status();
    // The double click carries no cell of its own and acts on the one the last mouse-up noted; row
    // 0 is the header.
    f.StringGrid1MouseUp(true, 4, 0);
    f.StringGrid1DblClick();
    EXPECT_TRUE(d.dialogs.boxes.empty());
    EXPECT_TRUE(d.dialogs.prompts.empty());
}

TEST(DownloadList, TheRowActionFollowsTheRecordsStatus) {
    struct Case {
        const char* status;
        const char* box;  // text the box begins with
        const char* why;
    };
    constexpr Case cases[] = {
        {"Downloading", "KDX_NO:00018000,Status=Downloading", "busy: said"},
        {"Download Finished", "KDX_NO:00018000,Status=Download Finished, do you want to program",
         "finished: programming offered"},
        {"Program OK", "KDX_NO:00018000,last update is d", "programmed: a new order offered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        DownloadFixture d;
        d.settings.push_back(std::string("KDX_NO=") + kSerial);
        d.record(kSerial, {std::string("Status=") + c.status, "totalfiles=0", "Date=d"});
        TForm_MAIN& f = d.make();
        // A poll would finish the Downloading record, which has no files, and change the status
        // under test, so the timer is off.
        f.Timer_download.set_enabled(false);
        // No poll has drawn the grid, so the serial is put into the row by hand.
        f.StringGrid1.set_cell(1, 1, kSerial);
        f.StringGrid1MouseUp(true, 4, 1);
        f.StringGrid1DblClick();
        ASSERT_FALSE(d.dialogs.boxes.empty());
        EXPECT_EQ(d.dialogs.boxes[0].text.rfind(c.box, 0), 0u) << d.dialogs.boxes[0].text;
        EXPECT_NE(d.read_record(kSerial).find(std::string("Status=") + c.status), std::string::npos)
            << "answered No: nothing changes";
    }
}

TEST(DownloadList, AFinishedOrderWithARefusedFileSaysSoAndAsksBeforeProgramming) {
    DownloadFixture d;
    d.settings.push_back(std::string("KDX_NO=") + kSerial);
    d.record(kSerial,
             {"Status=Download Finished", "totalfiles=3", "http://dl.example/[A]a.zip=2",
              "http://dl.example/[..]evil.zip=3", "http://dl.example/[C]c.zip=2", "Date=d"});
    TForm_MAIN& f = d.make();
    f.Timer_download.set_enabled(false);
    f.check_download_status();
    EXPECT_EQ(f.StringGrid1.cell(3, 1), "2/3(66%) 1 refused");

    d.dialogs.answers = {BoxAnswer::Yes, BoxAnswer::No};
    f.StringGrid1MouseUp(true, 4, 1);
    f.StringGrid1DblClick();
    ASSERT_EQ(d.dialogs.boxes.size(), 2u) << "asked before the cartridge is looked for";
    EXPECT_NE(d.dialogs.boxes[1].text.find("lacks 1 file(s)"), std::string::npos)
        << d.dialogs.boxes[1].text;
    EXPECT_NE(d.dialogs.boxes[1].text.find("\n[..]evil.zip\n"), std::string::npos)
        << d.dialogs.boxes[1].text;
    EXPECT_NE(d.read_record(kSerial).find("Status=Download Finished"), std::string::npos);
}

TEST(DownloadList, TheNewOrderRowTakesASerialAndOffersToProgramAFinishedOne) {
    DownloadFixture d;
    d.settings.push_back(std::string("KDX_NO=") + kSerial);
    d.record(kSerial, {"Status=Download Finished", "totalfiles=1", "Date=d"});
    TForm_MAIN& f = d.make();
    f.Timer_download.set_enabled(false);
    f.check_download_status();
    ASSERT_EQ(f.StringGrid1.cell(1, 2), f.Msg_B(7)) << "the new-order row follows the serials";
    // The answer must be queued before the double click, which asks for the serial at once. This
    // serial already has a finished record, so programming is offered instead of a new order.
    d.dialogs.inputs.push_back(std::string("00018000"));
    f.StringGrid1MouseUp(true, 4, 2);
    f.StringGrid1DblClick();
    ASSERT_EQ(d.dialogs.prompts.size(), 1u);
    EXPECT_EQ(d.dialogs.prompts[0], f.Msg_B(12));
    ASSERT_EQ(d.dialogs.boxes.size(), 1u);
    EXPECT_EQ(d.dialogs.boxes[0].text,
              "KDX_NO:00018000,Status=Download Finished, do you want to program to Scaner?");
}

TEST(DownloadList, ProgrammingRefusesOnTheFileManagerTabAndWithoutACartridge) {
    DownloadFixture d;
    TForm_MAIN& f = d.make();
    // The folder exists so that neither refusal can come from a missing one.
    std::filesystem::create_directories(d.data.path() + "order/00018000");
    f.PageControl_KDX.active_page = "TabSheet1";
    EXPECT_FALSE(f.AutoUpdate_program(d.data.path() + "order/00018000", true));
    EXPECT_TRUE(d.dialogs.boxes.empty()) << "refused without a word";
    f.PageControl_KDX.active_page = "TabSheet2";
    // The tab check no longer stops the call, so it gets as far as looking for the cartridge and
    // says what is missing.
    EXPECT_FALSE(f.AutoUpdate_program(d.data.path() + "order/00018000", true));
    ASSERT_EQ(d.dialogs.boxes.size(), 1u);
    EXPECT_EQ(d.dialogs.boxes[0].text, "Please plug(Re-plug) the SCANER to PC!!!");
    EXPECT_EQ(f.PageControl_KDX.active_page, "TabSheet2");
}

TEST(DownloadList, ANewerVersionOpensTheMemberPage) {
    struct Case {
        const char* reply;  // nullptr: the request fails
        bool shown;
        const char* why;
    };
    constexpr Case cases[] = {
        {"V9.00", true, "another version: said, page opened"},
        {"V8.00", false, "this version: nothing"},
        {nullptr, false, "no answer: nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        DownloadFixture d;
        if (c.reply)
            d.http.texts
                ["http://orders.example/new/autoinstall/"
                 "get_install_version.php?lang=tw&kind=manager"] = c.reply;
        TForm_MAIN& f = d.make();
        EXPECT_TRUE(d.dialogs.urls.empty()) << "the window does not wait for the answer";
        ASSERT_TRUE(f.orders().Order_Worker);
        ASSERT_TRUE(f.orders().Order_Worker->wait_idle(std::chrono::seconds(10)));
        d.loop.pump(0);
        EXPECT_EQ(d.dialogs.urls.size(), c.shown ? 1u : 0u);
        if (c.shown) {
            EXPECT_EQ(d.dialogs.urls[0],
                      "http://orders.example/v2009/multinational/member/03_login.php");
            EXPECT_EQ(d.dialogs.texts().back(), f.Msg_A(90));
        }
    }
}

}  // namespace
}  // namespace kadexa
