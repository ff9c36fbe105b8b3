// How long the answer the host awaits is: told by the bytes last written and what has come
// in so far. Pure; the port uses it to hand over an answer the moment it is whole.
// Example: answer_length({.awaited = Awaited::Acknowledgement}, bytes("Z")) == 1
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kadexa::link {

// The answer a write calls for: a frame (length byte, payload, sum), a single-byte
// acknowledgement, or one whose length only its content tells (the identify answer, the
// self-test stream, anything not listed).
enum class Awaited : std::uint8_t { Unknown, Frame, Acknowledgement };

// framed_generation: generations I and II, where every packet-mode answer is a frame.
[[nodiscard]] Awaited awaited_after(std::span<const std::uint8_t> written, bool framed_generation);

struct ReceiveState {
    bool bulk = false;       // bulk mode: `count` bytes are still expected
    std::int32_t count = 0;  // bulk: bytes still expected; packet: bytes already collected
    std::uint8_t first = 0;  // packet: the first byte collected, when count > 0
    Awaited awaited = Awaited::Unknown;
};

// The number of bytes, counted from the start of pending, that complete the awaited answer;
// 0 when that cannot be known, so that the line's quiet interval ends the answer.
[[nodiscard]] std::size_t answer_length(const ReceiveState& state,
                                        std::span<const std::uint8_t> pending);

}  // namespace kadexa::link
