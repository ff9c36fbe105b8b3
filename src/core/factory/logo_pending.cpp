// Stand-in until the logo writer: the format and the old-layout conversion call it where the
// start-up logo is written, and nothing is written yet.
#include "core/tform_main.h"

namespace kadexa {

void TForm_MAIN::write_LOGOClick() {}

}  // namespace kadexa
