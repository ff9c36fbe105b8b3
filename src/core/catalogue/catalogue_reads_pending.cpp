// Stand-in until the catalogue reader of generations I-V: the mapping-table and FAT reads
// detection calls read nothing from the card and succeed, so a detected cartridge is
// connected with an empty software list and usable for sector work. None reports anything.
#include "core/tform_main.h"

namespace kadexa {

bool TForm_MAIN::Function_Read_MAPPING_TABLE() {
    return true;
}

bool TForm_MAIN::Function_ReadFAT() {
    return true;
}

// The conversion detection offers for an old-layout generation-VI card; not reached while
// the generation-6 reads cannot fail.
void TForm_MAIN::Backup_KDX5_System_file() {}

}  // namespace kadexa
