// The leave command sent at close to a connected cartridge, so that it stops waiting for
// the host: once, unanswered, on generations I and II; the guarded packet on generation VI.
#include <algorithm>
#include <array>

#include "core/device/sector_helpers.h"
#include "core/link/link.h"
#include "core/link/serial_port.h"
#include "core/window/tform_main.h"

namespace kadexa {

void TForm_MAIN::Device_Leave() {
    if (!Device_Connected) return;
    if (is_framed(Device_Generation)) {
        Send_Framed(*this, {0x81, protocol::kLeave}, 1, protocol::kPresenceTryMs,
                    protocol::kPresenceTryMs);
    } else if (Device_Generation == Generation::KDX6) {
        std::array<std::uint8_t, 6> leave{5, protocol::kLeaveCommandMode};
        std::copy(std::begin(protocol::kLeaveGuardWord), std::end(protocol::kLeaveGuardWord),
                  leave.begin() + 2);
        link().send_raw(leave, {});
    }
}

void TForm_MAIN::Device_Release() {
    Device_Leave();
    Device_Connected = false;
    if (Comm1) Comm1->close();
}

}  // namespace kadexa
