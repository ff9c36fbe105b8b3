// Function_Write_Mapping_Table and its verification: the table goes to the current pair;
// on generation V and the old-layout VI a copy that does not read back moves to the next
// lower pair, which the reader, scanning upwards, then finds first.
#include <algorithm>

#include "core/catalogue/card_read_guard.h"
#include "core/catalogue/mapping_allocation.h"
#include "core/catalogue/mapping_table_format.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

constexpr int kWriteTries = 4;

bool program_pair(TForm_MAIN& f) {
    return f.Function_ProgramSector(f.MapSector_A, true, false) &&
           f.Function_ProgramSector(f.MapSector_B, true, false);
}

// The card now reads through the new table: the sectors only the old one named are free.
bool tables_replaced(TForm_MAIN& f) {
    catalogue::free_retired(f, f.Device_SectorCount);
    return true;
}

}  // namespace

bool TForm_MAIN::Function_Write_Mapping_Table() {
    Mapping_Image = catalogue::encode_mapping_table(Mapping_Table, Image_Is_Plain);
    if (Device_Generation == Generation::KDX4) return program_pair(*this) && tables_replaced(*this);
    for (int t = 0; t < kWriteTries; ++t) {
        if (program_pair(*this) && Function_KDX5_verify_mapping_table())
            return tables_replaced(*this);
        if (MapSector_B <= MapFirst_B || MapSector_A < MapFirst_A + 2u) return false;
        MapSector_A = static_cast<std::uint16_t>(MapSector_A - 2);
        MapSector_B = static_cast<std::uint16_t>(MapSector_B - 2);
    }
    return false;
}

bool TForm_MAIN::Function_KDX5_verify_mapping_table() {
    Stream a, b;
    {
        const catalogue::CardReadGuard guard(*this);
        if (Function_ReadSector(MapSector_A, true)) a = Bulk_Stream;
        if (Function_ReadSector(MapSector_B, true)) b = Bulk_Stream;
    }
    if (a.empty() || b.empty() || Mapping_Image.size() < a.size() + b.size()) return false;
    return std::equal(a.begin(), a.end(), Mapping_Image.begin()) &&
           std::equal(b.begin(), b.end(),
                      Mapping_Image.begin() + static_cast<std::ptrdiff_t>(a.size()));
}

}  // namespace kadexa
