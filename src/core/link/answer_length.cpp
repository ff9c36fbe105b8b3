// The known answer lengths of the link: frames by their length byte, acknowledgements of one
// byte, bulk blocks by the count the reader set.
#include "core/link/answer_length.h"

#include <algorithm>

#include "core/link/link_frame.h"
#include "core/link/protocol_constants.h"

namespace kadexa::link {
namespace {

bool is_frame(std::span<const std::uint8_t> w) {
    if (w.size() < 2 || (w[0] & protocol::kFrameLengthFlag) == 0) return false;
    return w.size() == (w[0] & 0x7Fu) + 2u && sum8(w.first(w.size() - 1)) == w.back();
}

// Headers, erases and the command-mode switch: the card answers one "Z", "[" or "\".
bool acknowledged_command(std::uint8_t c) {
    using namespace protocol;
    return c == kProgramSector || c == kReadSector || c == kErasePair || c == kEraseChip ||
           c == kProgramSystem || c == kReadSystem || c == kEnterCommandMode;
}

// Generation 6 in command mode: a length byte, then the command.
bool acknowledged_counted_command(std::span<const std::uint8_t> w) {
    using namespace protocol;
    if (w.size() < 2 || w.size() != w[0] + 1u) return false;
    const std::uint8_t c = w[1];
    return c == kProgramSector || c == kReadSector || c == kReadSystem || c == kWriteSystemSpace;
}

}  // namespace

Awaited awaited_after(std::span<const std::uint8_t> written, bool framed_generation) {
    if (written.empty()) return Awaited::Unknown;
    // The identify answer may carry four extension bytes: only the quiet line ends it.
    if (written.size() == 1 && written[0] == protocol::kIdentify) return Awaited::Unknown;
    if (framed_generation || is_frame(written)) return Awaited::Frame;
    if (written.size() == protocol::kPacketSize) return Awaited::Acknowledgement;
    if (acknowledged_counted_command(written)) return Awaited::Acknowledgement;
    if (written.size() <= 9 && acknowledged_command(written[0])) return Awaited::Acknowledgement;
    return Awaited::Unknown;
}

std::size_t answer_length(const ReceiveState& state, std::span<const std::uint8_t> pending) {
    if (state.bulk) return state.count > 0 ? static_cast<std::size_t>(state.count) : 0;
    if (pending.empty()) return 0;
    switch (state.awaited) {
        case Awaited::Frame: {
            const std::size_t have = static_cast<std::size_t>(std::max(state.count, 0));
            const std::uint8_t length_byte = have > 0 ? state.first : pending[0];
            const std::size_t whole = (length_byte & 0x7Fu) + 2u;
            // Past the plain length only the four extension bytes may follow: quiet decides.
            return whole > have ? whole - have : 0;
        }
        case Awaited::Acknowledgement:
            return is_kdx3_answer(pending[0]) ? 1 : 0;
        default:
            return 0;
    }
}

}  // namespace kadexa::link
