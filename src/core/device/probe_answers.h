// What each port of a probe at once has collected, and which port wins: the bytes a port
// hands over are taken the way the receive path of the last detected generation takes an
// identify answer, and the last listed port that answered is the cartridge, as in a scan.
// Example: probe_receive(answers[i], framed, chunk); auto won = probe_winner(answers);
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/link/answer_length.h"

namespace kadexa {

struct ProbeAnswer {
    bool opened = false;   // the port took the identify byte
    bool replied = false;  // the receive path took an answer: later bytes are ignored
    std::vector<std::uint8_t> bytes;
};

// framed: generations I and II, whose answer is a whole frame with a good sum; the others
// take their first chunk. An answer longer than the receive buffer is no reply.
void probe_receive(ProbeAnswer& answer, bool framed, std::span<const std::uint8_t> chunk);

// Replied with everything the identify answer's length byte declares.
bool probe_answered(const ProbeAnswer& answer);

// What the port's answer-length rule needs to know of the answer under way.
link::ReceiveState probe_receive_state(const ProbeAnswer& answer, bool framed);

// The last listed port that answered; nullopt when none did.
std::optional<std::size_t> probe_winner(std::span<const ProbeAnswer> answers);

// True when waiting longer cannot change the outcome: for the winner, once the last listed
// port still in the running has answered (or none is left); for every answer (all), once
// no opened port is still waiting.
bool probe_settled(std::span<const ProbeAnswer> answers, bool all);

}  // namespace kadexa
