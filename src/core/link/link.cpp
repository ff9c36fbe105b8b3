// The link's port binding, its waits, the busy indicator and what a caller may expect next.
#include "core/link/link.h"

#include <algorithm>

#include "core/app/event_loop.h"
#include "core/link/serial_port.h"

namespace kadexa::link {

namespace {

bool framed(const Events& e) {
    return e.framed && e.framed();
}

}  // namespace

Link::Link(SerialPort* port, EventLoop& loop, Events events)
    : port_(port), loop_(loop), events_(std::move(events)) {}

Link::~Link() = default;

bool Link::write(std::span<const std::uint8_t> bytes) {
    if (port_ == nullptr) return false;
    // Nothing waits for data before it has written, so the receive event is bound here.
    if (!s_.Bound) {
        port_->set_receiver([this, alive = std::weak_ptr<const bool>(token_)](
                                const std::uint8_t* data, std::size_t n) {
            if (!alive.expired()) receive({data, n});
        });
        port_->set_answer_length([this, alive = std::weak_ptr<const bool>(token_)](
                                     std::span<const std::uint8_t> pending) -> std::size_t {
            return alive.expired() ? 0 : answer_length(receive_state(), pending);
        });
        s_.Bound = true;
    }
    if (bytes.data() != nullptr) s_.Awaited_Answer = awaited_after(bytes, framed(events_));
    const bool taken = port_->WriteCommData(bytes.data(), bytes.size());
    if (taken) s_.Comm1_Lost_Seen = false;
    return taken;
}

bool Link::gone() const {
    return port_ == nullptr || !port_->is_open();
}

bool Link::wait_for_reply(std::uint64_t until_ms) {
    loop_.pump_until([this] { return s_.Reply_Received || gone(); }, until_ms);
    return s_.Reply_Received;
}

void Link::pause(int ms) {
    loop_.pump_until([this] { return gone(); },
                     loop_.now_ms() + static_cast<std::uint64_t>(std::max(ms, 0)));
}

void Link::report(std::string_view code) {
    if (events_.fault) events_.fault(code, {});
}

void Link::note(const std::string& line) {
    if (events_.note) events_.note(line);
}

std::uint64_t Link::now_ms() const {
    return loop_.now_ms();
}

unsigned Link::retries() const {
    return events_.retries ? events_.retries() : 0;
}

void Link::advance_busy() {
    if (++s_.Busy_Step > 4) s_.Busy_Step = 0;
    s_.Busy_Marks.assign(s_.Busy_Step + 1u, '>');
    if (events_.busy_step) events_.busy_step(s_.Busy_Marks);
}

std::uint8_t Link::next_command_serial() {
    s_.Command_Seq_No = (s_.Command_Seq_No + 1) % 256;
    return static_cast<std::uint8_t>(s_.Command_Seq_No);
}

void Link::expect_packet() {
    s_.Receive_Mode = 1;
    s_.Rx_Count = 0;
    s_.Reply_Received = false;
}

void Link::expect_bulk(std::size_t n) {
    s_.Receive_Mode = 0;
    s_.Bulk_Stream.clear();
    expect_more_bulk(n);
    s_.Reply_Received = false;
}

void Link::expect_more_bulk(std::size_t n) {
    s_.Receive_Mode = 0;
    s_.Rx_Count = static_cast<std::int32_t>(std::min<std::size_t>(n, INT32_MAX));
}

void Link::packet_mode() {
    s_.Receive_Mode = 1;
}

void Link::clear_reply() {
    s_.Reply_Received = false;
}

void Link::drop_bulk() {
    s_.Bulk_Stream.clear();
}

void Link::keep_block(std::vector<std::uint8_t> block) {
    s_.Bulk_Stream = std::move(block);
}

void Link::await_answer_to(std::span<const std::uint8_t> written) {
    s_.Awaited_Answer = awaited_after(written, framed(events_));
}

void Link::forget_answer() {
    s_.Rx_Buffer.fill(0);
    s_.Rx_Count = 0;
    s_.Reply_Received = false;
}

void Link::take_answer(std::span<const std::uint8_t> bytes) {
    const std::size_t n = std::min(bytes.size(), s_.Rx_Buffer.size());
    std::copy_n(bytes.begin(), n, s_.Rx_Buffer.begin());
    s_.Rx_Count = static_cast<std::int32_t>(n);
    s_.Reply_Received = true;
}

std::span<const std::uint8_t> Link::answer() const {
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(s_.Rx_Count, 0)),
                                                s_.Rx_Buffer.size());
    return {s_.Rx_Buffer.data(), n};
}

}  // namespace kadexa::link
