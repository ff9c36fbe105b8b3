// The two send-and-wait routines of the serial link. Both run the event loop while they
// wait, so the receive parsers fill Rx_Buffer meanwhile; nothing here spins.
#include <algorithm>
#include <functional>
#include <span>
#include <vector>

#include "core/app/fault_codes.h"
#include "core/app/message_ids.h"
#include "core/link/answer_length.h"
#include "core/link/link_frame.h"
#include "core/link/receive_state.h"
#include "core/link/serial_port.h"
#include "core/link/traffic_log.h"
#include "core/window/tform_main.h"

namespace kadexa {
namespace {

enum class Try { Replied, Silent, PortGone };

std::uint64_t after(std::uint64_t now, int ms) {
    return now + static_cast<std::uint64_t>(std::max(ms, 0));
}

// One try: log the bytes, clear the reply state, write, and wait until a reply is flagged
// or try_ms have passed (the busy indicator moving every 200 ms when asked). A write the
// port refuses is a try without reply, waited out like one; a port that goes (before or
// during the wait) ends the exchange at once, whatever try_ms is.
Try send_and_wait(TForm_MAIN& f, std::span<const std::uint8_t> bytes, int try_ms,
                  bool refresh_busy) {
    if (f.Traffic_Log_Wanted()) {
        f.Memo2_Lines_Add(traffic::kTag, "");
        f.Memo2_Lines_Add(traffic::kTag, traffic::send_line(f.loop.now_ms(), bytes));
    }
    f.Reply_Received = false;
    if (f.Receive_Mode == 1) f.Rx_Count = 0;
    const std::uint64_t end = after(f.loop.now_ms(), try_ms);
    if (!f.Comm1_WriteCommData(bytes.data(), bytes.size())) {
        if (f.Comm1_Gone()) return Try::PortGone;
        f.Pause_Link(try_ms);
        return f.Comm1_Gone() ? Try::PortGone : Try::Silent;
    }
    const auto outcome = [&f](bool replied) {
        if (replied) return Try::Replied;
        return f.Comm1_Gone() ? Try::PortGone : Try::Silent;
    };
    if (!refresh_busy) return outcome(f.Wait_For_Reply(end));
    while (!f.Wait_For_Reply(std::min(end, after(f.loop.now_ms(), protocol::kBusyRefreshMs)))) {
        if (f.loop.now_ms() >= end || f.Comm1_Gone()) return outcome(false);
        f.Advance_Busy_Indicator();
    }
    return Try::Replied;
}

// Tries until the deadline, each try opened by a step of the busy indicator. Under the
// long-operation rule an unexpected reply resets the retries after a pause (a card that
// answers "busy" keeps the operation alive) and a silent try counts them down, so that
// Retry_Count 0 means one try. No accepted reply: fault kNoReply; the port gone: kPortGone.
bool exchange_until_accepted(TForm_MAIN& f, std::span<const std::uint8_t> bytes, int total_ms,
                             int try_ms, bool refresh_busy, const std::function<bool()>& accepted) {
    std::int64_t retries = f.Retry_Count;
    const bool long_rule = total_ms == protocol::kLongOperationMs;
    const std::uint64_t deadline = after(f.loop.now_ms(), total_ms);
    while (f.loop.now_ms() < deadline) {
        f.Advance_Busy_Indicator();
        const Try t = send_and_wait(f, bytes, try_ms, refresh_busy);
        if (t == Try::PortGone) {
            f.Comm1_Lost_Seen = true;
            f.Memo1.add("The cartridge's port went away: the cartridge was unplugged");
            f.Report_Fault(fault::kPortGone);
            return false;
        }
        if (t == Try::Replied) {
            if (accepted()) return true;
            if (long_rule) {
                retries = f.Retry_Count;
                f.Pause_Link(protocol::kUnexpectedPauseMs);
            }
        } else if (long_rule) {
            if (retries <= 0) break;
            --retries;
        }
    }
    f.Report_Fault(fault::kNoReply);
    return false;
}

}  // namespace

bool TForm_MAIN::Comm1_WriteCommData(const std::uint8_t* buffer, std::size_t length) {
    if (Comm1 == nullptr) return false;
    // Nothing waits for data before it has written, so the receive event is bound here.
    if (Comm1_Bound != Comm1) {
        Comm1->set_receiver([this, alive = std::weak_ptr<const bool>(Comm1_Token)](
                                const std::uint8_t* data, std::size_t n) {
            if (!alive.expired()) Comm1ReceiveData(data, n);
        });
        Comm1->set_answer_length([this, alive = std::weak_ptr<const bool>(Comm1_Token)](
                                     std::span<const std::uint8_t> pending) -> std::size_t {
            return alive.expired() ? 0 : link::answer_length(Comm1_Receive_State(*this), pending);
        });
        Comm1_Bound = Comm1;
    }
    if (buffer != nullptr)
        Awaited_Answer = link::awaited_after({buffer, length}, is_framed(Device_Generation));
    const bool taken = Comm1->WriteCommData(buffer, length);
    if (taken) Comm1_Lost_Seen = false;
    return taken;
}

bool TForm_MAIN::Comm1_Gone() const {
    return Comm1 == nullptr || !Comm1->is_open();
}

bool TForm_MAIN::Wait_For_Reply(std::uint64_t until_ms) {
    loop.pump_until([this] { return Reply_Received || Comm1_Gone(); }, until_ms);
    return Reply_Received;
}

void TForm_MAIN::Pause_Link(int ms) {
    loop.pump_until([this] { return Comm1_Gone(); }, after(loop.now_ms(), ms));
}

bool TForm_MAIN::Send_Package(const std::uint8_t* packet, int mode, int total_ms, int try_ms) {
    Receive_Mode = 1;
    const std::vector<std::uint8_t> frame = link::make_frame(packet);
    if (mode == 1) {
        send_and_wait(*this, frame, try_ms, false);
        return true;
    }
    const auto expected = [](std::uint8_t cmd) {
        return static_cast<std::uint8_t>(cmd + protocol::kReplyOffset);
    };
    return exchange_until_accepted(*this, frame, total_ms, try_ms, false, [&] {
        return Rx_Buffer[1] == expected(Tx_Buffer[1]) || Rx_Buffer[1] == expected(Tx_Buffer[2]);
    });
}

bool TForm_MAIN::Send_Package_KDX3(const std::uint8_t* bytes, int total_ms, int try_ms,
                                   int /*mode*/, std::size_t length) {
    const std::uint8_t first = length > 0 ? bytes[0] : 0;
    // A pull succeeds as soon as its bulk block is complete.
    return exchange_until_accepted(*this, {bytes, length}, total_ms, try_ms, true, [&] {
        return link::is_kdx3_answer(Rx_Buffer[0]) || first == protocol::kPull;
    });
}

// The busy indicator of a waiting exchange: "Please wait" and one to five ">" marks.
void TForm_MAIN::Advance_Busy_Indicator() {
    if (++Busy_Step > 4) Busy_Step = 0;
    Busy_Marks.assign(Busy_Step + 1u, '>');
    StaticText_Status2.caption = Message_Cache[msg::kPleaseWait] + Busy_Marks;
}

// The command sequence number the Q.C. commands carry, so an answer can be matched to them.
std::uint8_t TForm_MAIN::Get_Command_Serial_Number() {
    Command_Seq_No = (Command_Seq_No + 1) % 256;
    return static_cast<std::uint8_t>(Command_Seq_No);
}

// Switching a generation-6 cartridge into its command mode.
bool TForm_MAIN::KDX6_enter_KDX6_CMD_mode() {
    Memo1.add("Enter KDX6 CMD mode, send $AA to KDX6 device");
    Tx_Buffer[0] = protocol::kEnterCommandMode;
    return Send_Package_KDX3(Tx_Buffer.data(), protocol::kStandardTotalMs, protocol::kStandardTryMs,
                             0, 1);
}

}  // namespace kadexa
