// The leave command sent at close to a connected cartridge.
#include "core/tform_main.h"

namespace kadexa {

void TForm_MAIN::Device_Leave() {}

}  // namespace kadexa
