// Body of the order-reply fuzz target, shared with the test that replays its seeds: the
// bytes are a reply of the order server, read as every kind of reply and made into a record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/download/download_slot.h"
#include "core/download/file_list.h"
#include "core/download/order_record.h"
#include "core/download/order_replies.h"

namespace kadexa::fuzz {

// The fuzzer's bytes go through the three reply readers. The URLs found in them are made into a
// record, which is written as text, split into lines again and read back, so that what is checked
// is the record as a later run would load it. Up to three downloads are then planned from that
// reread record. order_require aborts on the first broken property, which libFuzzer and the replay
// test both see as a crash.
inline void order_require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

inline void order_reply_one(const std::uint8_t* data, std::size_t size) {
    using namespace order;
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    const OrderReply o = read_order_reply(reply);
    if (o.kind == OrderReplyKind::Accepted)
        order_require(!o.order_no.empty() && o.order_no.find_first_of("\r\n") == std::string::npos,
                      "an order number is one non-empty line");
    // Checked for every kind of reply, not only an accepted one: the code text is either absent or
    // complete, never cut short.
    order_require(o.head.size() == 0 || o.head.size() == 16, "the code text is 16 characters");
    (void)read_list_reply(reply);
    (void)slot_step(reply, true);
    const auto urls = file_urls(reply);
    for (const std::string& url : urls)
        order_require(url.rfind("http:", 0) == 0 || url.rfind("https:", 0) == 0,
                      "a URL begins at http: or https:");
    const DownloadingRecord record = downloading_record(urls, "D");
    order_require(record.total == urls.size(), "totalfiles counts every URL");
    const RecordLines reread = split_lines(record_text(record.lines));
    order_require(record_value(reread, "totalfiles") == std::to_string(urls.size()),
                  "the record reads back its count");
    // Empty for the first scan, then the URL just planned, so each scan continues from the one
    // before. Three steps bound the work of one input.
    std::string last;
    for (int step = 0; step < 3; ++step) {
        const RecordScan scan = scan_record(reread, last);
        if (!scan.next_url) break;
        const DownloadPlan plan = plan_download("/o/1", *scan.next_url, "", "");
        order_require(plan.check == NameCheck::Ok, "only a safe name is fetched");
        // The folder "/o/1" is four characters and its separator a fifth, so "/o/1/a.bin" leaves
        // "a.bin".
        const std::string name = plan.local_path.substr(5);
        order_require(
            !name.empty() && name.find_first_of("/\\") == std::string::npos && name != "..",
            "the file lands in the order folder");
        last = *scan.next_url;
    }
}

}  // namespace kadexa::fuzz
