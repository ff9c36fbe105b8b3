// Reading the settings file at start: the order-service account, the password unsealed.
// Example: Load_Settings(*this);
#pragma once

namespace kadexa {

class TForm_MAIN;

void Load_Settings(TForm_MAIN& f);

}  // namespace kadexa
