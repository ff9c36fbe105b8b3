// The layout numbers of a generation-6 card and the reads of its two tables at detection:
// the allocation table, the directory table and the free space check. A card whose tables
// cannot be held is not mounted.
#include <cstdio>

#include "core/app/message_ids.h"
#include "core/catalogue/card_read_guard.h"
#include "core/fs6/dir_table.h"
#include "core/fs6/fs6_texts.h"
#include "core/fs6/layout.h"
#include "core/fs6/table_check.h"
#include "core/fs6/uat_table.h"
#include "core/tform_main.h"

namespace kadexa {

namespace {

std::string hex8(std::uint32_t v) {
    char buf[12];
    std::snprintf(buf, sizeof buf, "%08X", v);
    return buf;
}

void refuse_mount(TForm_MAIN& f, const std::string& why) {
    f.KDX6_Mount_Refused = true;
    f.Memo1.add(why);
    f.StaticText_Status2.caption = why;
    f.dialogs.message_box(BoxKind::Warning, "Kadexa", why, BoxButtons::Ok);
}

// Tables of the card's size, fresh when the size changed; false with a box when the card
// cannot be held.
bool Size_KDX6_Tables(TForm_MAIN& f) {
    const fs6::Layout l = fs6::layout_for(f.KDX6_N_max);
    if (l.dir_items > fs6::kMaxDirItems) {
        refuse_mount(f, fs6::too_large_text(l.dir_items));
        return false;
    }
    if (!fs6::mountable(f.KDX6_N_max, l)) {
        refuse_mount(f, fs6::too_small_text(f.KDX6_N_max));
        return false;
    }
    fs6::Tables& t = f.KDX6_Tables;
    if (t.N != f.KDX6_N_max || t.Dir.size() != l.dir_items) t = fs6::make_tables(f.KDX6_N_max);
    return true;
}

bool Read_Unit(TForm_MAIN& f, std::uint32_t unit) {
    const catalogue::CardReadGuard guard(f);
    f.KDX6_Function_ReadSector(unit, false);
    return f.Bulk_Stream.size() == fs6::kUnitBytes;
}

void Directory_Read_Failed(TForm_MAIN& f) {
    f.Form_Wait.Close();
    f.Memo1.add(f.Message_Cache[msg::kGettingFatFail]);
    f.StaticText_Status2.caption = f.Message_Cache[msg::kGettingFatFail];
}

}  // namespace

// Needed already by the unit commands; the card's sector count is the aligned size. Each
// number is logged under its name.
void TForm_MAIN::KDX6_Decide_parameters() {
    KDX6_N_max = Device_UnitCount6;
    const fs6::Layout l = fs6::layout_for(KDX6_N_max);
    KDX6_N_max_alligned64KB = l.aligned;
    KDX6_N_AllocationTable = l.allocation_units;
    KDX6_N_dirTable = l.dir_units;
    KDX6_N_MaxFileDirItems = l.dir_items;
    Device_SectorCount = l.aligned;
    KDX6_Mount_Refused = false;
    Memo1.add("KDX6_N_max= " + hex8(KDX6_N_max));
    Memo1.add("KDX6_N_max_alligned64KB= " + hex8(KDX6_N_max_alligned64KB));
    Memo1.add("KDX6_N_AllocationTable= " + hex8(KDX6_N_AllocationTable));
    Memo1.add("KDX6_N_dirTable= " + std::to_string(KDX6_N_dirTable));
    Memo1.add("KDX6_N_MaxFileDirItems= " + std::to_string(KDX6_N_MaxFileDirItems));
}

bool TForm_MAIN::KDX6_Read_alloc_table() {
    Memo1.add("KDX6_Read_alloc_table");
    if (!Size_KDX6_Tables(*this)) return false;
    fs6::Tables& t = KDX6_Tables;
    if (!Read_Unit(*this, t.N - 1) || !fs6::uat_marker_present(Bulk_Stream)) return false;
    for (std::uint32_t k = 0; k < t.T(); ++k) {
        if (!Read_Unit(*this, t.N + k - t.T())) return false;
        fs6::decode_uat_unit(Bulk_Stream, k, t.UnitAllocTable);
        t.UAT_Dirty[k] = 0;
    }
    // Older writers set the check word only when they format, so a card they have installed
    // to fails it: such a card is read as it is, and the next table write brings it up to date.
    if (!fs6::uat_check_ok(t.UnitAllocTable)) Memo1.add(fs6::kCheckWordStale);
    return true;
}

bool TForm_MAIN::KDX6_Function_ReadFAT() {
    if (!Size_KDX6_Tables(*this)) return false;
    fs6::Tables& t = KDX6_Tables;
    std::fill(t.Dir.begin(), t.Dir.end(), fs6::KDX6_DirTable{});
    const std::string getting = Message_Cache[msg::kGettingFat];
    for (std::uint32_t u = 0; u < t.D(); ++u) {
        Memo1.add(getting);
        catalogue::show_reading_wait(*this, getting);
        if (!Read_Unit(*this, u)) {
            Directory_Read_Failed(*this);
            return false;
        }
        if (fs6::decode_dir_unit(Bulk_Stream, u, t.Dir) != fs6::DirUnitRead::ok) {
            Directory_Read_Failed(*this);
            return false;
        }
        if (u == 0) Memo1.add("Bingo, this is KDX6 FAT");
    }
    KDX6_Build_FAT_OUT_UI();
    ItemFAT_OUT();
    Function_FatDelIN();
    Form_Wait.Close();
    Memo1.add(Message_Cache[msg::kGettingFatOk]);
    StaticText_Status2.caption = Message_Cache[msg::kGettingFatOk];
    StaticText_Status1.caption.clear();
    FatLoaded = true;
    return true;
}

bool TForm_MAIN::KDX6_Match_check_free_space() {
    const fs6::Tables& t = KDX6_Tables;
    if (t.Dir.empty()) return false;
    const fs6::FreeCount c = fs6::count_free_units(t);
    Memo1.add("free unit count: " + std::to_string(c.count) + " / " +
              std::to_string(t.root().FreeUnitCount));
    if (c.overflow)
        dialogs.message_box(BoxKind::Information, "Kadexa", fs6::kFreeCountOverflow,
                            BoxButtons::Ok);
    if (c.overflow || c.broken || c.count != t.root().FreeUnitCount) {
        dialogs.message_box(BoxKind::Information, "Kadexa", fs6::fat_bad_text(Language),
                            BoxButtons::Ok);
        return false;
    }
    return true;
}

}  // namespace kadexa
