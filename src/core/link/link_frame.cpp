// Frame building and checking for the serial exchange.
#include "core/link/link_frame.h"

#include <numeric>

#include "core/link/protocol_constants.h"

namespace kadexa::link {

// Adds as unsigned int and keeps the low eight bits, so the sum wraps: 0xFF + 0x02 gives 0x01. An
// empty span gives 0.
std::uint8_t sum8(std::span<const std::uint8_t> bytes) {
    return static_cast<std::uint8_t>(std::accumulate(bytes.begin(), bytes.end(), 0u));
}

std::size_t packet_size(const std::uint8_t* packet) {
    return (packet[0] & 0x7Fu) + 1u;
}

std::vector<std::uint8_t> make_frame(const std::uint8_t* packet) {
    const std::size_t n = packet[0] & 0x7F;
    std::vector<std::uint8_t> frame(packet, packet + n + 1);
    // The sum is taken before the push, so it covers the length byte and payload but not itself.
    frame.push_back(sum8(frame));
    return frame;
}

FrameState frame_state(std::span<const std::uint8_t> collected) {
    if (collected.empty()) return FrameState::Incomplete;
    const std::size_t n = collected[0] & 0x7F;
    // A first byte of 0x81 gives n = 1, so only 3 or 7 bytes are judged.
    if (collected.size() != n + 2 && collected.size() != n + 6) return FrameState::Incomplete;
    const std::uint8_t sum = sum8(collected.first(collected.size() - 1));
    return sum == collected.back() ? FrameState::Good : FrameState::BadChecksum;
}

bool is_kdx3_answer(std::uint8_t first_reply_byte) {
    return first_reply_byte == protocol::kAnswerDone ||
           first_reply_byte == protocol::kAnswerBusy1 || first_reply_byte == protocol::kAnswerBusy2;
}

}  // namespace kadexa::link
