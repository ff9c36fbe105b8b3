// Stand-in until the generation-6 install and delete: no item is placed, so the install loop
// stops at its first item, and the delete removes nothing.
#include "core/tform_main.h"

namespace kadexa {

bool TForm_MAIN::KDX6_Function_FATADD(std::span<const std::uint16_t>) {
    return false;
}

void TForm_MAIN::function_KDX6_DELETE(const std::string&) {}

}  // namespace kadexa
