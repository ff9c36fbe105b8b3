// The receive path: chunks from the port into Rx_Buffer (packet mode) or Bulk_Stream (bulk
// mode). Rx_Buffer is never written past its end: an oversize packet keeps its first bytes
// and is never taken as a reply, so the waiting exchange tries again.
#include <algorithm>
#include <cstring>
#include <limits>
#include <span>

#include "core/app/event_loop.h"
#include "core/link/link.h"
#include "core/link/link_frame.h"
#include "core/link/traffic_log.h"

namespace kadexa::link {
namespace {

constexpr std::int32_t kRxCapacity = protocol::kBufferSize;

std::int32_t saturate(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Bulk data is taken while bytes are still expected (the chunk that completes the block
// whole, surplus included, so that a caller's size check sees it); later chunks are dropped
// so a babbling line cannot grow the stream without end. True once the block is complete.
bool bulk_receive(std::vector<std::uint8_t>& stream, std::int32_t& expected,
                  std::span<const std::uint8_t> chunk) {
    if (expected > 0) stream.insert(stream.end(), chunk.begin(), chunk.end());
    expected =
        saturate(static_cast<std::int64_t>(expected) - static_cast<std::int64_t>(chunk.size()));
    return expected <= 0;
}

bool framed(const Events& e) {
    return e.framed && e.framed();
}

// A traffic-log line, formatted only when somebody would see it: a 4096-byte chunk is long.
template <class Format>
void log_line(const Events& e, Format&& format) {
    if (e.log && e.log_wanted && e.log_wanted()) e.log(format());
}

}  // namespace

// Generations III to VI replace Rx_Buffer with each chunk, so their answers start afresh.
ReceiveState Link::receive_state() const {
    if (s_.Receive_Mode == 0) return {.bulk = true, .count = s_.Rx_Count};
    if (!framed(events_)) return {.awaited = s_.Awaited_Answer};
    return {.count = s_.Rx_Count, .first = s_.Rx_Buffer[0], .awaited = s_.Awaited_Answer};
}

void Link::receive(std::span<const std::uint8_t> chunk) {
    if (framed(events_))
        receive_framed(chunk);
    else
        receive_unframed(chunk);
}

void Link::receive_framed(std::span<const std::uint8_t> chunk) {
    if (s_.Receive_Mode == 0) {
        if (bulk_receive(s_.Bulk_Stream, s_.Rx_Count, chunk)) s_.Reply_Received = true;
        return;
    }
    const std::int32_t at = std::max(s_.Rx_Count, 0);
    if (at < kRxCapacity && !chunk.empty()) {
        const std::size_t room = static_cast<std::size_t>(kRxCapacity - at);
        std::memcpy(s_.Rx_Buffer.data() + at, chunk.data(), std::min(chunk.size(), room));
    }
    s_.Rx_Count = saturate(static_cast<std::int64_t>(at) + static_cast<std::int64_t>(chunk.size()));
    if (s_.Rx_Count > kRxCapacity) return;  // overflowed: this try's reply can no longer match

    const std::span<const std::uint8_t> collected(s_.Rx_Buffer.data(),
                                                  static_cast<std::size_t>(s_.Rx_Count));
    const FrameState state = frame_state(collected);
    if (state == FrameState::Incomplete) return;
    log_line(events_, [&] { return traffic::frame_line(loop_.now_ms(), collected); });
    if (state == FrameState::Good) s_.Reply_Received = true;
}

void Link::receive_unframed(std::span<const std::uint8_t> chunk) {
    if (s_.Receive_Mode == 0) {
        const bool done = bulk_receive(s_.Bulk_Stream, s_.Rx_Count, chunk);
        log_line(events_, [&] { return traffic::batch_line(loop_.now_ms(), chunk); });
        if (done) s_.Reply_Received = true;
        return;
    }
    const std::size_t kept = std::min<std::size_t>(chunk.size(), kRxCapacity);
    if (kept > 0) std::memcpy(s_.Rx_Buffer.data(), chunk.data(), kept);
    s_.Rx_Count = static_cast<std::int32_t>(kept);
    log_line(events_, [&] { return traffic::default_line(chunk); });
    if (chunk.size() <= kept) s_.Reply_Received = true;
}

}  // namespace kadexa::link
