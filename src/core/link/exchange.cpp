// The two send-and-wait routines of the serial link. Both run the event loop while they
// wait, so the receive parsers fill Rx_Buffer meanwhile; nothing here spins.
#include <algorithm>
#include <functional>
#include <span>
#include <vector>

#include "core/app/event_loop.h"
#include "core/app/fault_codes.h"
#include "core/link/link.h"
#include "core/link/link_frame.h"
#include "core/link/traffic_log.h"

namespace kadexa::link {
namespace {

enum class Try { Replied, Silent, PortGone };

std::uint64_t after(std::uint64_t now, int ms) {
    return now + static_cast<std::uint64_t>(std::max(ms, 0));
}

void log(const Events& e, const std::string& line) {
    if (e.log) e.log(line);
}

bool log_wanted(const Events& e) {
    return e.log && e.log_wanted && e.log_wanted();
}

// One try: log the bytes, clear the reply state, write, and wait until a reply is flagged
// or try_ms have passed (the busy indicator moving every 200 ms when asked). A write the
// port refuses is a try without reply, waited out like one; a port that goes (before or
// during the wait) ends the exchange at once, whatever try_ms is.
Try send_and_wait(Link& l, LinkState& s, EventLoop& loop, const Events& e,
                  std::span<const std::uint8_t> bytes, int try_ms, bool refresh_busy) {
    if (log_wanted(e)) {
        log(e, "");
        log(e, traffic::send_line(loop.now_ms(), bytes));
    }
    s.Reply_Received = false;
    if (s.Receive_Mode == 1) s.Rx_Count = 0;
    const std::uint64_t end = after(loop.now_ms(), try_ms);
    if (!l.write(bytes)) {
        if (l.gone()) return Try::PortGone;
        l.pause(try_ms);
        return l.gone() ? Try::PortGone : Try::Silent;
    }
    const auto outcome = [&l](bool replied) {
        if (replied) return Try::Replied;
        return l.gone() ? Try::PortGone : Try::Silent;
    };
    if (!refresh_busy) return outcome(l.wait_for_reply(end));
    while (!l.wait_for_reply(std::min(end, after(loop.now_ms(), protocol::kBusyRefreshMs)))) {
        if (loop.now_ms() >= end || l.gone()) return outcome(false);
        l.advance_busy();
    }
    return Try::Replied;
}

// Tries until the deadline, each try opened by a step of the busy indicator. Under the
// long-operation rule an unexpected reply resets the retries after a pause (a card that
// answers "busy" keeps the operation alive) and a silent try counts them down, so that
// no retries means one try. No accepted reply: fault kNoReply; the port gone: kPortGone.
bool exchange_until_accepted(Link& l, LinkState& s, EventLoop& loop, const Events& e,
                             std::span<const std::uint8_t> bytes, Wait wait, bool refresh_busy,
                             const std::function<bool()>& accepted) {
    const auto retry_count = [&e]() -> std::int64_t { return e.retries ? e.retries() : 0; };
    std::int64_t retries = retry_count();
    const bool long_rule = wait.total_ms == protocol::kLongOperationMs;
    const std::uint64_t deadline = after(loop.now_ms(), wait.total_ms);
    while (loop.now_ms() < deadline) {
        l.advance_busy();
        const Try t = send_and_wait(l, s, loop, e, bytes, wait.try_ms, refresh_busy);
        if (t == Try::PortGone) {
            s.Comm1_Lost_Seen = true;
            if (e.fault)
                e.fault(fault::kPortGone,
                        "The cartridge's port went away: the cartridge was unplugged");
            return false;
        }
        if (t == Try::Replied) {
            if (accepted()) return true;
            if (long_rule) {
                retries = retry_count();
                l.pause(protocol::kUnexpectedPauseMs);
            }
        } else if (long_rule) {
            if (retries <= 0) break;
            --retries;
        }
    }
    if (e.fault) e.fault(fault::kNoReply, "");
    return false;
}

}  // namespace

bool Link::send_package(std::span<const std::uint8_t> packet, Wait wait) {
    s_.Receive_Mode = 1;
    // The command is kept, so that its answer can be told from others.
    if (packet.data() != s_.Tx_Buffer.data()) {
        s_.Tx_Buffer.fill(0);
        std::copy_n(packet.begin(), std::min(packet.size(), s_.Tx_Buffer.size()),
                    s_.Tx_Buffer.begin());
    }
    const std::vector<std::uint8_t> frame = make_frame(s_.Tx_Buffer.data());
    if (wait.mode == Send::Once) {
        send_and_wait(*this, s_, loop_, events_, frame, wait.try_ms, false);
        return true;
    }
    const auto expected = [](std::uint8_t cmd) {
        return static_cast<std::uint8_t>(cmd + protocol::kReplyOffset);
    };
    return exchange_until_accepted(*this, s_, loop_, events_, frame, wait, false,
                                   [this, &expected] {
                                       return s_.Rx_Buffer[1] == expected(s_.Tx_Buffer[1]) ||
                                              s_.Rx_Buffer[1] == expected(s_.Tx_Buffer[2]);
                                   });
}

bool Link::send_raw(std::span<const std::uint8_t> bytes, Wait wait) {
    const std::uint8_t first = bytes.empty() ? 0 : bytes[0];
    // A pull succeeds as soon as its bulk block is complete.
    return exchange_until_accepted(*this, s_, loop_, events_, bytes, wait, true, [this, first] {
        return is_kdx3_answer(s_.Rx_Buffer[0]) || first == protocol::kPull;
    });
}

}  // namespace kadexa::link
