// The installer screen's captions and arrangement, and the factory variant's panel; the
// DATA and LOG buttons of the other screens get their captions here too.
// Example: Design_BMW_Screen(form);  // in FormCreate, after the edition's layout
#pragma once

namespace kadexa {

class TForm_MAIN;

void Design_BMW_Screen(TForm_MAIN& f);

}  // namespace kadexa
