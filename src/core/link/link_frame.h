// Frames of generations I and II (length byte, payload, 8-bit sum) and the answer test of
// generations III to VI: pure helpers behind the exchange and the receive parsers.
// Example: make_frame({0x81, 0x70}) == {0x81, 0x70, 0xF1}
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kadexa::link {

std::uint8_t sum8(std::span<const std::uint8_t> bytes);

// The bytes of a packet: its length byte and the n = (L & 0x7F) payload bytes it counts.
std::size_t packet_size(const std::uint8_t* packet);

// The length byte and its n = (L & 0x7F) payload bytes from packet, followed by their sum.
// packet must hold at least n + 1 bytes.
std::vector<std::uint8_t> make_frame(const std::uint8_t* packet);

enum class FrameState { Incomplete, Good, BadChecksum };

// A reply collected so far is complete at n + 2 bytes, or n + 6 with four extension bytes;
// its last byte is the sum of all before it. Other lengths are incomplete.
FrameState frame_state(std::span<const std::uint8_t> collected);

// A generation III-VI answer: "Z" done, "[" and "\" the card's progress marks.
bool is_kdx3_answer(std::uint8_t first_reply_byte);

}  // namespace kadexa::link
