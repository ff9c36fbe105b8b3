// link::Link: the serial link to the cartridge — its command and receive state, the exchange,
// the receive parsers and the traffic log — over one port, waiting by pumping the event loop.
// Example: Link l(&port, loop, events); l.send_package(packet, {.total_ms = 2000, .try_ms = 1000});
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/link/answer_length.h"
#include "core/link/protocol_constants.h"

namespace kadexa {

class EventLoop;
class SerialPort;

namespace link {

// A framed package either waits until the card answers its command, or goes once and counts
// as sent whatever comes back.
enum class Send : std::uint8_t { UntilAnswered, Once };

// How an exchange waits: total_ms for an accepted answer, try_ms for each try.
struct Wait {
    int total_ms = protocol::kStandardTotalMs;
    int try_ms = protocol::kStandardTryMs;
    Send mode = Send::UntilAnswered;
};

// What the link tells its owner, and the two facts it asks of it. Every member may be empty.
struct Events {
    // An exchange failed: the fault code and, when known, why (a line for the log).
    std::function<void(std::string_view code, std::string_view why)> fault;
    // The busy indicator moved: one to five ">" marks.
    std::function<void(const std::string& marks)> busy_step;
    // Whether a traffic-log line would be seen, asked before it is formatted.
    std::function<bool()> log_wanted;
    std::function<void(const std::string& line)> log;
    // A line for the operation log.
    std::function<void(const std::string& line)> note;
    // The connected generation frames its packets (generations I and II).
    std::function<bool()> framed;
    // The further tries a long operation may take after a silent one.
    std::function<unsigned()> retries;
};

// The fields of the link; only Link holds them.
struct LinkState {
    std::array<std::uint8_t, protocol::kBufferSize> Tx_Buffer{};
    std::array<std::uint8_t, protocol::kBufferSize> Rx_Buffer{};
    std::uint8_t Receive_Mode = 1;  // 1 packet mode (into Rx_Buffer), 0 bulk (into Bulk_Stream)
    // Packet mode: bytes collected; bulk mode: bytes still expected.
    std::int32_t Rx_Count = 0;
    bool Reply_Received = false;
    std::vector<std::uint8_t> Bulk_Stream;
    std::uint8_t Busy_Step = 0;  // 0..4
    std::string Busy_Marks;
    std::uint32_t Command_Seq_No = 0;  // kept in 0..255
    // The answer the last write calls for, so that the port can hand it over once whole.
    Awaited Awaited_Answer = Awaited::Unknown;
    // Whether the port's receive event is bound to this link yet.
    bool Bound = false;
    // An exchange found the port gone (the cartridge unplugged); cleared by the next write
    // the port takes, so that the faults its callers add do not hide the cause.
    bool Comm1_Lost_Seen = false;
};

class Link {
public:
    // port may be null: then nothing is written and every exchange finds the port gone.
    Link(SerialPort* port, EventLoop& loop, Events events);
    ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    // ---- the exchange ----
    // Frames packet (its length byte and payload) with its sum and exchanges it; waiting
    // until answered, an answer to the command (or its second byte's) is the one accepted.
    bool send_package(std::span<const std::uint8_t> packet, Wait wait);
    // Sends bytes raw and waits for "Z", "[" or "\" (or for a pull, its complete block).
    bool send_raw(std::span<const std::uint8_t> bytes, Wait wait);
    // Hands bytes to the port and returns at once (binding the receive event first); empty
    // bytes only bind. False when the port refused them or there is none.
    bool write(std::span<const std::uint8_t> bytes);
    // True when no port is open any more: closed, hung up, EIO or the device removed.
    bool gone() const;
    // True when an exchange found the port gone since the last write the port took.
    bool lost() const { return s_.Comm1_Lost_Seen; }
    // Runs the loop until a reply is flagged, the port is gone or until_ms; true on a reply.
    bool wait_for_reply(std::uint64_t until_ms);
    // Runs the loop for ms, or less when the port goes; a pause between tries.
    void pause(int ms);
    // A fault found above the exchange (a sector short or wrong), and a line for the
    // operation log, told to the owner as the exchange tells its own.
    void report(std::string_view code);
    void note(const std::string& line);
    // The further tries an operation may take, as the owner sets them.
    unsigned retries() const;
    // The loop's time, for deadlines.
    std::uint64_t now_ms() const;
    // One step of the busy indicator, told to the owner.
    void advance_busy();
    // The next command sequence number, 1 to 255 and then 0 and on.
    std::uint8_t next_command_serial();

    // ---- the receive path ----
    // A chunk from the port, to the parser of the connected generation's framing.
    void receive(std::span<const std::uint8_t> chunk);
    void receive_framed(std::span<const std::uint8_t> chunk);
    void receive_unframed(std::span<const std::uint8_t> chunk);
    // What the receive path awaits now, as the port's answer rule reads it.
    ReceiveState receive_state() const;

    // ---- what the caller expects next ----
    // Packet mode, nothing collected, no reply yet.
    void expect_packet();
    // Bulk mode: the stream emptied, n bytes expected, no reply yet.
    void expect_bulk(std::size_t n);
    // Bulk mode goes on: n more bytes expected, the stream kept.
    void expect_more_bulk(std::size_t n);
    // Packet mode again (after a bulk read), the count and the reply flag kept.
    void packet_mode();
    // The reply flag lowered, what was collected kept: a listener awaits the next chunk.
    void clear_reply();
    // The bulk stream emptied: a read that failed leaves nothing.
    void drop_bulk();
    // A block read without the line (an unmapped sector reads as blank) left as the stream.
    void keep_block(std::vector<std::uint8_t> block);
    // The awaited answer set as after writing bytes, without writing them.
    void await_answer_to(std::span<const std::uint8_t> written);
    // Nothing of an earlier answer left: Rx_Buffer zeroed, no count, no reply.
    void forget_answer();
    // An answer another port took in, kept as if this link had received it.
    void take_answer(std::span<const std::uint8_t> bytes);

    // ---- what came back ----
    bool reply_received() const { return s_.Reply_Received; }
    std::int32_t rx_count() const { return s_.Rx_Count; }
    std::uint8_t receive_mode() const { return s_.Receive_Mode; }
    // The whole receive buffer, and the part of it a packet answer filled.
    std::span<const std::uint8_t> rx() const { return s_.Rx_Buffer; }
    std::span<const std::uint8_t> answer() const;
    const std::vector<std::uint8_t>& bulk() const { return s_.Bulk_Stream; }
    std::span<const std::uint8_t> tx() const { return s_.Tx_Buffer; }
    std::uint8_t busy_step() const { return s_.Busy_Step; }
    const std::string& busy_marks() const { return s_.Busy_Marks; }
    std::uint32_t command_seq_no() const { return s_.Command_Seq_No; }

private:
    SerialPort* port_;
    EventLoop& loop_;
    Events events_;
    LinkState s_;
    // Held weakly by the port's receive binding, so a port outliving its link delivers nowhere.
    std::shared_ptr<const bool> token_ = std::make_shared<const bool>(true);
};

}  // namespace link
}  // namespace kadexa
