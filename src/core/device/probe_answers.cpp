// The receive rules of an identify probe, one port's answer at a time, and the winner.
#include "core/device/probe_answers.h"

#include <algorithm>

#include "core/device/identification.h"
#include "core/link/link_frame.h"
#include "core/link/protocol_constants.h"

namespace kadexa {

namespace {

// Collects the bytes a port returns to the identify byte and decides when a probe is over and
// which port won. Chunks enter through the receive function, which sets the replied flag; the
// winner and settled checks read those records without changing them. Both scan from the end of
// the list, so a later port outranks an earlier one.
constexpr std::size_t kCapacity = protocol::kBufferSize;

}  // namespace

void probe_receive(ProbeAnswer& answer, bool framed, std::span<const std::uint8_t> chunk) {
    if (answer.replied || chunk.empty()) return;
    if (!framed) {
        answer.bytes.assign(chunk.begin(), chunk.begin() + std::min(chunk.size(), kCapacity));
        // An oversized chunk leaves its cut bytes but no reply, so a later chunk can still replace
        // them.
        answer.replied = chunk.size() <= kCapacity;
        return;
    }
    // An overflowing frame can no longer match; what it brought is dropped, not kept.
    if (answer.bytes.size() + chunk.size() > kCapacity) {
        // The extra byte keeps the size above capacity, so a later chunk overflows again and
        // cannot turn into a reply.
        answer.bytes.assign(kCapacity + 1, 0);
        return;
    }
    answer.bytes.insert(answer.bytes.end(), chunk.begin(), chunk.end());
    answer.replied = link::frame_state(answer.bytes) == link::FrameState::Good;
}

bool probe_answered(const ProbeAnswer& answer) {
    return answer.replied && identify_answer_complete(answer.bytes);
}

link::ReceiveState probe_receive_state(const ProbeAnswer& answer, bool framed) {
    const link::Awaited awaited = link::awaited_after(std::span(&protocol::kIdentify, 1), framed);
    if (!framed) return {.awaited = awaited};
    return {.count = static_cast<std::int32_t>(std::min(answer.bytes.size(), kCapacity + 1)),
            .first = answer.bytes.empty() ? std::uint8_t{0} : answer.bytes.front(),
            .awaited = awaited};
}

std::optional<std::size_t> probe_winner(std::span<const ProbeAnswer> answers) {
    for (std::size_t i = answers.size(); i-- > 0;)
        if (probe_answered(answers[i])) return i;
    return std::nullopt;
}

bool probe_settled(std::span<const ProbeAnswer> answers, bool all) {
    for (std::size_t i = answers.size(); i-- > 0;) {
        const ProbeAnswer& a = answers[i];
        if (!a.opened) continue;
        // When one winner is enough, an answer from port 0 still waits while port 1 is silent; if
        // port 1 replies incompletely, port 0 can win.
        if (!a.replied) return false;
        if (!all && probe_answered(a)) return true;
    }
    return true;
}

}  // namespace kadexa
