// Arbitrary server text through every reader of the order protocol: nothing crashes, and no
// file that would be fetched has a name outside the order folder.
#include <gtest/gtest.h>

#include <random>

#include "core/download/download_slot.h"
#include "core/download/file_list.h"
#include "core/download/order_record.h"
#include "core/download/order_replies.h"

namespace kadexa::order {
namespace {

// Text built from the pieces the readers look for, so that they meet them often.
std::string hostile_text(std::mt19937& gen) {
    // The accepting code stands here without a separator or number, so an accepted order needs
    // further pieces after it: "BN_CODE=20121003", "\n" and "1" in a row make order number "1".
    static constexpr std::string_view kPieces[] = {"http:",
                                                   "https:",
                                                   "//",
                                                   "/[",
                                                   "[",
                                                   "]",
                                                   "..",
                                                   "/",
                                                   "\\",
                                                   "C:",
                                                   "=",
                                                   "\n",
                                                   "\r",
                                                   "\r\n",
                                                   "BN_CODE=20121003",
                                                   "BN_EMPTYITEM\n",
                                                   "0",
                                                   "1",
                                                   "2",
                                                   "3",
                                                   "a",
                                                   "\x01",
                                                   "%2e"};
    // Both bounds of this distribution are inclusive, hence the minus one; without it the index
    // could run one past the last piece.
    std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
    std::uniform_int_distribution<int> length(0, 60);
    std::string text;
    // A length of 0 is possible, so the readers also meet an empty reply.
    for (int n = length(gen); n > 0; --n) text += kPieces[piece(gen)];
    return text;
}

TEST(OrderParsers, HostileTextNeitherCrashesNorEscapes) {
    std::mt19937 gen(20121003);
    for (int round = 0; round < 3000; ++round) {
        const std::string text = hostile_text(gen);
        SCOPED_TRACE(text);
        const OrderReply reply = read_order_reply(text);
        if (reply.kind == OrderReplyKind::Accepted) {
            EXPECT_FALSE(reply.order_no.empty());
            EXPECT_EQ(reply.order_no.find_first_of("\r\n"), std::string::npos);
        }
        (void)read_list_reply(text);
        (void)slot_step(text, round % 2 == 0);
        const auto urls = file_urls(text);
        for (const std::string& url : urls) EXPECT_EQ(url.rfind("http:", 0), 0u) << url;
        const DownloadingRecord record = downloading_record(urls, "D");
        const RecordScan scan = scan_record(split_lines(record_text(record.lines)), "");
        if (scan.next_url) {
            const DownloadPlan plan = plan_download("/o/1", *scan.next_url, "", "");
            EXPECT_EQ(plan.check, NameCheck::Ok);
            const std::string name = plan.local_path.substr(5);
            EXPECT_EQ(name.find_first_of("/\\"), std::string::npos) << name;
            EXPECT_NE(name, "..");
        }
    }
}

}  // namespace
}  // namespace kadexa::order
