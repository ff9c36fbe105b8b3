// The layout numbers of a generation-6 card and the reads of its two tables at detection:
// the allocation table, the directory table and the free space check. A card whose tables
// cannot be held, or cannot be read alike twice when they look wrong, is not mounted.
#include <cstdio>
#include <optional>

#include "core/app/message_ids.h"
#include "core/catalogue/card_read_guard.h"
#include "core/fs6/dir_table.h"
#include "core/fs6/fs6_texts.h"
#include "core/fs6/layout.h"
#include "core/fs6/table_check.h"
#include "core/fs6/uat_table.h"
#include "core/window/tform_main.h"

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
    return f.KDX6_Function_ReadSector(unit, false) && f.Bulk_Stream.size() == fs6::kUnitBytes;
}

// The unit read again until two reads in a row agree, at most kTableReads reads in all:
// a table unit that looks wrong is judged on what the card holds, not on one bad transfer.
enum class UnitProof { agreed, failed, unreliable };

UnitProof Reread_Unit(TForm_MAIN& f, std::uint32_t unit) {
    std::vector<std::uint8_t> last = f.Bulk_Stream;
    for (int read = 1; read < fs6::kTableReads; ++read) {
        if (!Read_Unit(f, unit)) return UnitProof::failed;
        if (f.Bulk_Stream == last) return UnitProof::agreed;
        last = f.Bulk_Stream;
    }
    return UnitProof::unreliable;
}

void Directory_Read_Failed(TForm_MAIN& f) {
    f.Form_Wait.Close();
    f.Memo1.add(f.Message_Cache[msg::kGettingFatFail]);
    f.StaticText_Status2.caption = f.Message_Cache[msg::kGettingFatFail];
}

void Refuse_Unreliable(TForm_MAIN& f, const std::string& what) {
    f.Form_Wait.Close();
    refuse_mount(f, fs6::unreliable_read_text(what));
}

std::string unit_text(std::uint32_t unit) {
    return "unit " + std::to_string(unit);
}

std::uint64_t digest_of(std::uint64_t h, std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t b : bytes) h = (h ^ b) * 0x100000001B3ull;
    return h;
}

enum class TableRead { ok, failed, unreliable };

// The allocation table's units into the tables; digest takes every byte read.
TableRead Read_UAT_Units(TForm_MAIN& f, std::uint64_t& digest) {
    fs6::Tables& t = f.KDX6_Tables;
    for (std::uint32_t k = 0; k < t.T(); ++k) {
        const std::uint32_t unit = t.N + k - t.T();
        if (!Read_Unit(f, unit)) return TableRead::failed;
        digest = digest_of(digest, f.Bulk_Stream);
        fs6::decode_uat_unit(f.Bulk_Stream, k, t.UnitAllocTable);
        t.UAT_Dirty[k] = 0;
    }
    return TableRead::ok;
}

// The directory table's units into the tables; a unit that does not decode is read again
// before the card is judged by it.
TableRead Read_Dir_Units(TForm_MAIN& f, std::uint64_t& digest, bool show) {
    fs6::Tables& t = f.KDX6_Tables;
    std::fill(t.Dir.begin(), t.Dir.end(), fs6::KDX6_DirTable{});
    const std::string getting = f.Message_Cache[msg::kGettingFat];
    for (std::uint32_t u = 0; u < t.D(); ++u) {
        if (show) {
            f.Memo1.add(getting);
            catalogue::show_reading_wait(f, getting);
        }
        if (!Read_Unit(f, u)) return TableRead::failed;
        if (fs6::decode_dir_unit(f.Bulk_Stream, u, t.Dir) != fs6::DirUnitRead::ok) {
            const UnitProof proof = Reread_Unit(f, u);
            if (proof == UnitProof::unreliable) {
                Refuse_Unreliable(f, unit_text(u));
                return TableRead::unreliable;
            }
            if (proof == UnitProof::failed ||
                fs6::decode_dir_unit(f.Bulk_Stream, u, t.Dir) != fs6::DirUnitRead::ok)
                return TableRead::failed;
        }
        digest = digest_of(digest, f.Bulk_Stream);
        if (show && u == 0) f.Memo1.add("Bingo, this is KDX6 FAT");
    }
    return TableRead::ok;
}

// Tables that fail their check (or the allocation table's check word) are read again, both
// of them, until they pass or two reads in a row agree (the card holds them so, and is judged by
// them); tables that keep reading differently are refused, so that nothing derived from a bad
// transfer is written back.
bool Tables_Look_Right(const fs6::Tables& t) {
    return fs6::uat_check_ok(t.UnitAllocTable) && fs6::check_tables(t).sound();
}

bool Prove_Tables(TForm_MAIN& f) {
    if (Tables_Look_Right(f.KDX6_Tables)) return true;
    f.Memo1.add(fs6::kTablesReadAgain);
    std::optional<std::uint64_t> previous;
    for (int read = 1; read < fs6::kTableReads; ++read) {
        std::uint64_t digest = 0xCBF29CE484222325ull;
        const TableRead uat = Read_UAT_Units(f, digest);
        const TableRead dir = uat == TableRead::ok ? Read_Dir_Units(f, digest, false) : uat;
        if (dir == TableRead::unreliable) return false;
        if (dir == TableRead::failed) {
            Directory_Read_Failed(f);
            return false;
        }
        if (Tables_Look_Right(f.KDX6_Tables) || previous == digest) return true;
        previous = digest;
    }
    Refuse_Unreliable(f, "the allocation and directory tables");
    return false;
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
    KDX6_No_File_System = false;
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
    if (!Read_Unit(*this, t.N - 1)) return false;
    if (!fs6::uat_marker_present(Bulk_Stream)) {
        // No file system is a verdict that leads to a format: it is taken on two equal reads.
        const UnitProof proof = Reread_Unit(*this, t.N - 1);
        if (proof == UnitProof::unreliable) Refuse_Unreliable(*this, unit_text(t.N - 1));
        if (proof != UnitProof::agreed) return false;
        KDX6_No_File_System = !fs6::uat_marker_present(Bulk_Stream);
        if (KDX6_No_File_System) return false;
    }
    std::uint64_t digest = 0;
    if (Read_UAT_Units(*this, digest) != TableRead::ok) return false;
    // Older writers set the check word only when they format, so a card they have installed
    // to fails it: such a card is read as it is, and the next table write brings it up to date.
    if (!fs6::uat_check_ok(t.UnitAllocTable)) Memo1.add(fs6::kCheckWordStale);
    return true;
}

bool TForm_MAIN::KDX6_Function_ReadFAT() {
    if (!Size_KDX6_Tables(*this)) return false;
    std::uint64_t digest = 0;
    const TableRead read = Read_Dir_Units(*this, digest, true);
    if (read == TableRead::failed) Directory_Read_Failed(*this);
    if (read != TableRead::ok || !Prove_Tables(*this)) return false;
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
