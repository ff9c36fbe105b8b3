// Test-only helpers shared by every test executable (scripted doubles, fixtures).
#include "support/scripted_dialogs.h"
