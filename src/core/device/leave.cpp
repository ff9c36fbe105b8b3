// The leave command sent at close to a connected cartridge, so that it stops waiting for
// the host: once, unanswered, on generations I and II; the guarded packet on generation VI.
#include <algorithm>

#include "core/device/sector_helpers.h"
#include "core/window/tform_main.h"

namespace kadexa {

void TForm_MAIN::Device_Leave() {
    if (!Device_Connected) return;
    if (is_framed(Device_Generation)) {
        Send_Framed(*this, {0x81, protocol::kLeave}, 1, protocol::kPresenceTryMs,
                    protocol::kPresenceTryMs);
    } else if (Device_Generation == Generation::KDX6) {
        Tx_Buffer[0] = 5;
        Tx_Buffer[1] = protocol::kLeaveCommandMode;
        std::copy(std::begin(protocol::kLeaveGuardWord), std::end(protocol::kLeaveGuardWord),
                  Tx_Buffer.begin() + 2);
        Send_Package_KDX3(Tx_Buffer.data(), protocol::kStandardTotalMs, protocol::kStandardTryMs, 0,
                          6);
    }
}

}  // namespace kadexa
