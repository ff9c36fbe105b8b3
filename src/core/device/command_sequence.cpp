// The command sequence number the Q.C. commands carry, so an answer can be matched to them.
#include "core/tform_main.h"

namespace kadexa {

std::uint8_t TForm_MAIN::Get_Command_Serial_Number() {
    Command_Seq_No = (Command_Seq_No + 1) % 256;
    return static_cast<std::uint8_t>(Command_Seq_No);
}

}  // namespace kadexa
