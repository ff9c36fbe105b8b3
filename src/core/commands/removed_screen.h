// The window after a removal was written to the card: the bars at zero and the wizard back
// at loading, with nothing left to write.
#pragma once

namespace kadexa {
class TForm_MAIN;
}

namespace kadexa::commands {

void show_removed(TForm_MAIN& f);

}  // namespace kadexa::commands
