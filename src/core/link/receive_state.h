// What the receive path awaits at this moment, as the port's answer rule reads it: the bulk
// count, or what packet mode has collected and the answer the last write called for.
#pragma once

#include "core/link/answer_length.h"

namespace kadexa {

class TForm_MAIN;

link::ReceiveState Comm1_Receive_State(const TForm_MAIN& f);

}  // namespace kadexa
