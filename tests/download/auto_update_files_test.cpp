// The auto-update station's pure parts: the downloader's settings and state files, and the
// auto-install requests and replies.
#include "core/download/auto_update_files.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/download/auto_update_requests.h"

namespace kadexa {
namespace {

using autoupdate::StateLines;

// The result separates "no line" (nullopt) from "a line with no value" (an empty string). The key
// is 14 characters long and one separator of any kind follows, so the folder starts at index 15:
// "work directory:/x" gives "/x". The bare key ends before that index and must still be handled
// without reading beyond the string.
TEST(VantrelIni, TheWorkDirectoryComesFromTheFirstMatchingLineAfterTheFirst) {
    struct Case {
        const char* why;
        std::vector<std::string> lines;
        std::optional<std::string> dir;
    };
    const Case cases[] = {
        {"the usual file", {"[Vantrel]", "work directory=D:\\dl"}, "D:\\dl"},
        {"the first line never counts", {"work directory=/first"}, std::nullopt},
        {"the first line is skipped, a later one used",
         {"work directory=/first", "x", "work directory=/later"},
         "/later"},
        {"only the first match after line one",
         {"", "work directory=/a", "work directory=/b"},
         "/a"},
        {"no such line: nothing, and nothing read past the end",
         {"[Vantrel]", "other=1"},
         std::nullopt},
        {"an empty file", {}, std::nullopt},
        {"the bare key gives an empty folder", {"", "work directory"}, ""},
        {"the separator is any one character", {"", "work directory:/x"}, "/x"},
        {"case matters, as the downloader writes it", {"", "Work Directory=/x"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(autoupdate::work_directory(c.lines), c.dir);
    }
}

// The four lines are, in order, state, order number, folder and date. A file with fewer than four
// is dropped as a whole: "001" and "1234" are not kept and topped up with defaults, so a
// half-written record cannot leave the station waiting for an order.
TEST(StateFile, ShortFilesReadAsNewAndLongOnesKeepTheirFirstFourLines) {
    struct Case {
        const char* why;
        std::vector<std::string> lines;
        StateLines want;
    };
    // An empty pair of braces as the expected value means default StateLines, which is the idle
    // state written out by the state_text check below.
    const Case cases[] = {
        {"two lines read as idle", {"001", "1234"}, {}},
        {"three lines read as idle", {"002", "1234", "/dl"}, {}},
        {"empty", {}, {}},
        {"four lines", {"001", "1234", "/dl/x", "0"}, {"001", "1234", "/dl/x", "0"}},
        {"more lines", {"002", "7", "/d", "2026/01/02", "junk"}, {"002", "7", "/d", "2026/01/02"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const StateLines s = autoupdate::read_state(c.lines);
        EXPECT_EQ(s.state, c.want.state);
        EXPECT_EQ(s.order_no, c.want.order_no);
        EXPECT_EQ(s.folder, c.want.folder);
        EXPECT_EQ(s.date, c.want.date);
    }
    // Every line ends in CR LF, the last one included, and unset fields are written as "0", so a
    // saved file has the four lines that read_state requires.
    EXPECT_EQ(autoupdate::state_text({}), "000\r\n0\r\n0\r\n0\r\n");
}

// The order number becomes part of a folder name, so the check refuses what could change the path
// or is awkward in one: an empty string, dots with a slash, a slash, a space, and a run of 33
// characters. Letters, digits, "-" and "_" pass.
TEST(StateFile, TheOrderFolderAndTheOrderNumbersThatMayNameIt) {
    EXPECT_EQ(autoupdate::order_download_folder("/dl", "1001", "0001601C"),
              "/dl/OrderNumber_1001/KDX[0001601C]");
    EXPECT_TRUE(autoupdate::plain_order_no("A-1001_x"));
    for (const char* bad : {"", "../x", "1/2", "a b", "123456789012345678901234567890123"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(autoupdate::plain_order_no(bad));
    }
}

// Unencoded, "&" would begin a new parameter and "#" would end the query. The sample values
// therefore hold such characters in each position: "p&w=x#" must become "p%26w%3Dx%23", and a
// space becomes "%20", not "+".
TEST(AutoInstallRequests, EveryValueIsPercentEncoded) {
    const order::Account a{"shop 1", "p&w=x#"};
    EXPECT_EQ(autoupdate::login_request("http://h", a),
              "http://h/new/autoinstall/queryidpw.php?AI_TAG=AI_TAG&ID=shop%201"
              "&PASSWORD=p%26w%3Dx%23");
    EXPECT_EQ(autoupdate::ordersoft_request("http://h", a, "00&1"),
              "http://h/new/autoinstall/ordersoft.php?AI_TAG=AI_TAG&ID=shop%201"
              "&PASSWORD=p%26w%3Dx%23&KDXNUMBER=00%261");
    EXPECT_EQ(autoupdate::querysuccess_request("http://h", a, "9?"),
              "http://h/new/autoinstall/querysuccess.php?AI_TAG=AI_TAG&ID=shop%201"
              "&PASSWORD=p%26w%3Dx%23&ORDERNUMBER=9%3F");
}

// The login reply is compared as a whole, line feed included: the success code without its line
// feed, or with text after it, is refused.
TEST(AutoInstallReplies, EachReplyMeansWhatItSays) {
    EXPECT_TRUE(autoupdate::login_valid("AI_CODE=20090303\n"));
    for (const char* refused :
         {"", "AI_CODE=20090303", "AI_CODE=20090303\nx", "AI_CODE=20090301\n"})
        EXPECT_FALSE(autoupdate::login_valid(refused)) << refused;

    struct Case {
        const char* why;
        const char* reply;
        autoupdate::OrderSoft kind;
        const char* order_no;
    };
    using K = autoupdate::OrderSoft;
    // The code "AI_CODE=20090304" is 16 characters and its line feed makes 17, the least that can
    // be read; the order number is what follows. A line end after the number is trimmed, but a
    // break inside it, as in "1\n2", makes the reply Other. In every case but Placed the order
    // number stays empty.
    const Case cases[] = {
        {"placed", "AI_CODE=20090303\n1001", K::Placed, "1001"},
        {"placed, trailing line end", "AI_CODE=20090303\n1001\r\n", K::Placed, "1001"},
        {"placed without a number is no order", "AI_CODE=20090303\n", K::Other, ""},
        {"two lines are no order number", "AI_CODE=20090303\n1\n2", K::Other, ""},
        {"wrong account", "AI_CODE=20090301\n", K::WrongAccount, ""},
        {"not served", "AI_CODE=20090304\n", K::NotServed, ""},
        {"sixteen characters are too short to read", "AI_CODE=20090304", K::Other, ""},
        {"empty (a network error)", "", K::Other, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const auto r = autoupdate::read_ordersoft_reply(c.reply);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.order_no, c.order_no);
    }

    using Q = autoupdate::QuerySuccess;
    // Unlike the order reply, this one gets no trimming: "true" with a line feed after it is
    // Other, not Done. An empty reply is Other as well, so it is never taken for a finished
    // download.
    EXPECT_EQ(autoupdate::read_querysuccess_reply("AI_CODE=20090303\nfalse"), Q::NotYet);
    EXPECT_EQ(autoupdate::read_querysuccess_reply("AI_CODE=20090303\ntrue"), Q::Done);
    EXPECT_EQ(autoupdate::read_querysuccess_reply("AI_CODE=20090303\ntrue\n"), Q::Other);
    EXPECT_EQ(autoupdate::read_querysuccess_reply(""), Q::Other);
}

}  // namespace
}  // namespace kadexa
