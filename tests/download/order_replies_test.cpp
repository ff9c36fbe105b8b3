// The order server's replies as the order steps read them.
#include "core/download/order_replies.h"

#include <gtest/gtest.h>

namespace kadexa::order {
namespace {

TEST(OrderReply, ReadsEveryOrderReply) {
    struct Case {
        std::string_view reply;
        OrderReplyKind kind;
        std::string_view order_no, head, why;
    };
    constexpr Case kCases[] = {
        {"BN_CODE=20121003\n1234", OrderReplyKind::Accepted, "1234", "BN_CODE=20121003",
         "the number after the code and a line feed"},
        {"BN_CODE=20121003 77\r\n", OrderReplyKind::Accepted, "77", "BN_CODE=20121003",
         "any separator; a trailing line break is not part of the number"},
        {"BN_CODE=20121003", OrderReplyKind::NoOrderNumber, "", "",
         "exactly 16 characters: accepted without a number"},
        {"BN_CODE=20121003\n", OrderReplyKind::NoOrderNumber, "", "BN_CODE=20121003",
         "no order number: not an order"},
        {"BN_CODE=20121003\n12\n34", OrderReplyKind::NoOrderNumber, "", "BN_CODE=20121003",
         "a number over two lines would break the record"},
        {"BN_CODE=20121001\n", OrderReplyKind::WrongAccount, "", "", "wrong ID or password"},
        {"BN_CODE=20121004\n", OrderReplyKind::SerialNotServed, "", "", "serial not served"},
        {"BN_CODE=20121001", OrderReplyKind::Unexpected, "", "",
         "without its line feed the code is not recognised"},
        {"<html>Service down</html>", OrderReplyKind::Unexpected, "", "<html>Service do",
         "the first 16 characters are shown"},
        {"", OrderReplyKind::Unexpected, "", "", "an empty reply"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        const OrderReply r = read_order_reply(c.reply);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.order_no, c.order_no);
        if (c.kind == OrderReplyKind::Unexpected) {
            EXPECT_EQ(r.head, c.head);
        }
    }
}

TEST(OrderReply, TheStationsCodeFollowsTheSameRule) {
    // A match needs both the code and a value after its separator. The code alone, with or without
    // a line feed, is no match, just as with the order server's code.
    EXPECT_TRUE(read_coded_reply("AI_CODE=20090303\n55", "AI_CODE=20090303").matched);
    EXPECT_EQ(read_coded_reply("AI_CODE=20090303\n55", "AI_CODE=20090303").value, "55");
    EXPECT_FALSE(read_coded_reply("AI_CODE=20090303\n", "AI_CODE=20090303").matched);
    EXPECT_FALSE(read_coded_reply("AI_CODE=20090303", "AI_CODE=20090303").matched);
}

TEST(ListReply, CodesAreExactAndAnythingElseIsAList) {
    EXPECT_EQ(read_list_reply("BN_CODE=20121001\n"), ListReply::WrongAccount);
    EXPECT_EQ(read_list_reply("BN_EMPTYORDER\n"), ListReply::EmptyOrder);
    EXPECT_EQ(read_list_reply("BN_EMPTYITEM\n"), ListReply::EmptyItem);
    // Without its line feed the same word is taken for a list. FileList therefore does not promise
    // any files, and an empty reply ends up here as well; file_urls then decides what the text
    // really names.
    EXPECT_EQ(read_list_reply("BN_EMPTYITEM"), ListReply::FileList);
    EXPECT_EQ(read_list_reply(""), ListReply::FileList);
}

TEST(SlotReply, ReadsEverySlotReply) {
    EXPECT_EQ(read_slot_reply("ok"), SlotReply::Granted);
    EXPECT_EQ(read_slot_reply("full"), SlotReply::ClientFull);
    EXPECT_EQ(read_slot_reply("20130201"), SlotReply::ServerFull);
    EXPECT_EQ(read_slot_reply("BN_CODE=20121001\n"), SlotReply::WrongAccount);
    // The slot words are compared whole, so one added line feed turns "ok" into Other and grants
    // nothing.
    EXPECT_EQ(read_slot_reply("ok\n"), SlotReply::Other);
    EXPECT_EQ(read_slot_reply(""), SlotReply::Other);
}

}  // namespace
}  // namespace kadexa::order
