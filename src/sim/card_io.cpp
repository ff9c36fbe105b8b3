/*
 * Puts the card's answers on the link, applying the checksum, sum and bulk faults on the way, and
 * decides whether an arriving unit is processed or lost.
 */
#include "sim/card_io.h"

#include "sim/frame.h"

namespace kadexa::sim {

void CardIo::send(Micros ready, Bytes bytes) {
    link_.send(std::move(bytes), ready);
}

void CardIo::send_frame(Micros ready, std::span<const std::uint8_t> payload) {
    send_frame_bytes(ready, make_frame(payload));
}

void CardIo::send_frame_bytes(Micros ready, Bytes frame) {
    if (faults_.spoil_frame()) {
        frame.back() = static_cast<std::uint8_t>(frame.back() + 1);
        log(ready, "fault: answer frame sent with a wrong checksum");
    }
    send(ready, std::move(frame));
}

void CardIo::send_sums(Micros ready, std::uint8_t code, std::uint8_t sum, std::uint8_t x) {
    if (faults_.spoil_sums()) {
        // Spoiled before the frame is built, so the frame checksum still matches and only the sum
        // disagrees.
        sum = static_cast<std::uint8_t>(sum + 1);
        log(ready, "fault: wrong sum in the (sum, xor) answer");
    }
    const std::uint8_t payload[] = {code, sum, x};
    send_frame(ready, payload);
}

void CardIo::send_block(Micros ready, Bytes block) {
    // An empty block is not counted: the fault picks its byte modulo the size, which must not be
    // 0.
    if (const std::optional<std::size_t> at =
            block.empty() ? std::nullopt : faults_.corrupt_block(block.size())) {
        block[*at] ^= 0x01;
        log(ready, "fault: one byte of this bulk block flipped");
    }
    send(ready, std::move(block));
}

bool CardIo::pass_unit(Micros at, const char* what) {
    if (unplugged_) return false;
    const bool pass = faults_.pass_unit();
    if (!pass) log(at, std::string("fault: ") + what + " lost, no answer");
    // The unit that triggers the unplug can still pass and be answered; later ones are refused
    // uncounted.
    if (faults_.unplug_due()) {
        unplugged_ = true;
        log(at, "fault: unplugging after this " + std::string(what));
    }
    return pass;
}

}  // namespace kadexa::sim
