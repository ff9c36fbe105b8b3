// Stand-in until the table writers land: format and write both tables through the pure
// table formats, every changed unit written; no progress or status texts yet.
#include "core/fs6/dir_table.h"
#include "core/fs6/uat_table.h"
#include "core/tform_main.h"

namespace kadexa {

bool TForm_MAIN::Format_KDX6FS() {
    KDX6_Tables = fs6::make_tables(KDX6_N_max);
    fs6::format_uat(KDX6_Tables);
    return KDX6_update_alloc_table();
}

bool TForm_MAIN::KDX6_Initialize_central_directory_table() {
    fs6::initialize_directory(KDX6_Tables);
    return true;
}

bool TForm_MAIN::KDX6_update_alloc_table() {
    fs6::Tables& t = KDX6_Tables;
    fs6::refresh_check_word(t);
    UAT_Image.assign(65536, 0);
    bool ok = true;
    for (std::uint32_t k = 0; k < t.T(); ++k) {
        if (t.UAT_Dirty[k] == 0) continue;
        fs6::encode_uat_unit(t.UnitAllocTable, k, UAT_Image);
        ok = KDX6_program_sector(t.N - t.T() + k, 0, 0);
        t.UAT_Dirty[k] = 0;
        KDX6_DEVICE_UI_program_sector_count();
    }
    return ok;
}

bool TForm_MAIN::KDX6_Write_FAT_Central_Directory_Table() {
    for (const std::uint32_t u : fs6::encode_dir_table(KDX6_Tables, Dir_Image)) {
        if (!KDX6_program_sector(u, 0, u)) return false;
        KDX6_DEVICE_UI_program_sector_count();
    }
    return true;
}

}  // namespace kadexa
