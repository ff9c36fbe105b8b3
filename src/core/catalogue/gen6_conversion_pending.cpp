// Stand-in until the generation-6 file system: the conversion of an old-layout generation-VI
// card that detection offers does nothing, so the card stays as it is.
#include "core/tform_main.h"

namespace kadexa {

void TForm_MAIN::Backup_KDX5_System_file() {}

}  // namespace kadexa
