// Switching a generation-6 cartridge into its command mode.
#include "core/tform_main.h"

namespace kadexa {

bool TForm_MAIN::KDX6_enter_KDX6_CMD_mode() {
    Memo1.add("Enter KDX6 CMD mode, send $AA to KDX6 device");
    Tx_Buffer[0] = protocol::kEnterCommandMode;
    return Send_Package_KDX3(Tx_Buffer.data(), protocol::kStandardTotalMs, protocol::kStandardTryMs,
                             0, 1);
}

}  // namespace kadexa
