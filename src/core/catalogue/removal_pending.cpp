// Stand-in until the removal command: the Delete button and the Delete key of the OUT list
// remove nothing.
#include "core/tform_main.h"

namespace kadexa {

void TForm_MAIN::Button_DELClick() {}

}  // namespace kadexa
