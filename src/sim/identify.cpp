/*
 * Builds the identify answer as a payload that make_frame wraps, with the size kept apart as the
 * extension.
 */
#include "sim/identify.h"

#include "core/link/protocol_constants.h"
#include "sim/frame.h"

namespace kadexa::sim {

Bytes identify_frame(const Geometry& geometry, const std::array<std::uint8_t, 4>& aux,
                     const std::array<std::uint8_t, 4>& serial) {
    Bytes payload{protocol::kIdentifyReply};
    payload.insert(payload.end(), aux.begin(), aux.end());
    payload.insert(payload.end(), serial.begin(), serial.end());
    if (geometry.has_type) payload.push_back(geometry.type);
    Bytes extension;
    // Without a type byte no size is sent either; the extension then stays empty.
    if (geometry.has_type && geometry.size_extension) {
        const std::uint32_t size = *geometry.size_extension;
        // Big-endian: 8000 units go out as 00 00 1F 40.
        extension = {static_cast<std::uint8_t>(size >> 24), static_cast<std::uint8_t>(size >> 16),
                     static_cast<std::uint8_t>(size >> 8), static_cast<std::uint8_t>(size)};
    }
    return make_frame(payload, extension);
}

}  // namespace kadexa::sim
