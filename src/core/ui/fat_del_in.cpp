// The IN clean-up after a catalogue read: installed entries leave FatData_IN and the rest move
// down to the first slots with all their fields; with none left the loaded data goes too.
#include "core/ui/in_cleanup.h"
#include "core/window/tform_main.h"

namespace kadexa {

void TForm_MAIN::Function_FatDelIN() {
    const std::size_t count = FatCount_IN > 0 ? static_cast<std::size_t>(FatCount_IN) : 0;
    ui::CleanedIn cleaned = ui::clean_up_in(FatData_IN.first(count), InstallDone_IN);
    FatData_IN.assign(cleaned.entries);
    FatData_IN.truncate(cleaned.entries.size());
    FatCount_IN = static_cast<std::int32_t>(cleaned.entries.size());
    InstallDone_IN = cleaned.install_done;
    if (FatCount_IN == 0) Load_Image.clear();
    ItemFAT_IN();
}

}  // namespace kadexa
