// Stand-in until the logo writer: the start-up logo is left as it is.
#include "core/tform_main.h"

namespace kadexa {

void TForm_MAIN::write_LOGOClick() {}

}  // namespace kadexa
