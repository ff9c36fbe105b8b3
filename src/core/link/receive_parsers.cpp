// The receive path: chunks from Comm1 into Rx_Buffer (packet mode) or Bulk_Stream (bulk mode).
// Rx_Buffer is never written past its end: an oversize packet keeps its first bytes and is
// never taken as a reply, so the waiting exchange tries again.
#include <algorithm>
#include <cstring>
#include <limits>
#include <span>

#include "core/link/link_frame.h"
#include "core/link/receive_state.h"
#include "core/link/traffic_log.h"
#include "core/window/tform_main.h"

namespace kadexa {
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

}  // namespace

// Generations III to VI replace Rx_Buffer with each chunk, so their answers start afresh.
link::ReceiveState Comm1_Receive_State(const TForm_MAIN& f) {
    if (f.Receive_Mode == 0) return {.bulk = true, .count = f.Rx_Count};
    if (!is_framed(f.Device_Generation)) return {.awaited = f.Awaited_Answer};
    return {.count = f.Rx_Count, .first = f.Rx_Buffer[0], .awaited = f.Awaited_Answer};
}

void TForm_MAIN::Comm1ReceiveData(const std::uint8_t* buffer, std::size_t length) {
    if (is_framed(Device_Generation))
        KDX1_2_ReceiveDataParser(buffer, length);
    else if (Device_Generation <= Generation::KDX6_Pre_Command)
        KDX3_ReceiveDataParser(buffer, length);
    else
        general_ReceiveDataParser(buffer, length);
}

void TForm_MAIN::KDX1_2_ReceiveDataParser(const std::uint8_t* buffer, std::size_t length) {
    if (Receive_Mode == 0) {
        if (bulk_receive(Bulk_Stream, Rx_Count, {buffer, length})) Reply_Received = true;
        return;
    }
    const std::int32_t at = std::max(Rx_Count, 0);
    if (at < kRxCapacity) {
        const std::size_t room = static_cast<std::size_t>(kRxCapacity - at);
        std::memcpy(Rx_Buffer.data() + at, buffer, std::min(length, room));
    }
    Rx_Count = saturate(static_cast<std::int64_t>(at) + static_cast<std::int64_t>(length));
    if (Rx_Count > kRxCapacity) return;  // overflowed: this try's reply can no longer match

    const std::span<const std::uint8_t> collected(Rx_Buffer.data(),
                                                  static_cast<std::size_t>(Rx_Count));
    const link::FrameState state = link::frame_state(collected);
    if (state == link::FrameState::Incomplete) return;
    if (Traffic_Log_Wanted())
        Memo2_Lines_Add(traffic::kTag, traffic::frame_line(loop.now_ms(), collected));
    if (state == link::FrameState::Good) Reply_Received = true;
}

void TForm_MAIN::KDX3_ReceiveDataParser(const std::uint8_t* buffer, std::size_t length) {
    const std::span<const std::uint8_t> chunk(buffer, length);
    if (Receive_Mode == 0) {
        const bool done = bulk_receive(Bulk_Stream, Rx_Count, chunk);
        if (Traffic_Log_Wanted())
            Memo2_Lines_Add(traffic::kTag, traffic::batch_line(loop.now_ms(), chunk));
        if (done) Reply_Received = true;
        return;
    }
    const std::size_t kept = std::min<std::size_t>(length, kRxCapacity);
    std::memcpy(Rx_Buffer.data(), buffer, kept);
    Rx_Count = static_cast<std::int32_t>(kept);
    if (Traffic_Log_Wanted()) Memo2_Lines_Add(traffic::kTag, traffic::default_line(chunk));
    if (length <= kept) Reply_Received = true;
}

void TForm_MAIN::general_ReceiveDataParser(const std::uint8_t* buffer, std::size_t length) {
    KDX3_ReceiveDataParser(buffer, length);
}

}  // namespace kadexa
