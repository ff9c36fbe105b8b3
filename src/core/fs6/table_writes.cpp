// The format of a generation-6 card and the writers of its two tables: only the units that
// hold a change are programmed.
#include "core/app/message_ids.h"
#include "core/fs6/dir_table.h"
#include "core/fs6/uat_table.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

// Writes a card's two tables out of KDX6_Tables, one unit at a time. A format builds that state
// anew and programs the allocation table only; the directory has a writer of its own. Both writers
// open the wait form, encode into an image member and pass just the changed units to
// KDX6_program_sector. show_written closes the form, so a path that skips it must close the form
// itself.
void show_writing_wait(TForm_MAIN& f, const std::string& suffix) {
    const std::string writing = f.Message_Cache[msg::kWritingFat];
    f.Memo1.add(writing + suffix);
    f.StaticText_Status1.caption = writing;
    f.StaticText_Status2.caption.clear();
    f.Form_Wait.Show();
    f.Form_Wait.Label_WaitInfo.caption = writing;
    f.Form_Wait.ProgressBar_Wait.position = 10;
}

void show_written(TForm_MAIN& f, std::uint32_t count) {
    f.Form_Wait.Close();
    f.Memo1.add(f.Message_Cache[msg::kProgramOk] + "count" + std::to_string(count));
    f.StaticText_Status1.caption.clear();
    f.StaticText_Status2.caption = f.Message_Cache[msg::kProgramOk];
}

}  // namespace

bool TForm_MAIN::Format_KDX6FS() {
    Memo1.add("Format_KDX6FS");
    KDX6_Tables = fs6::make_tables(KDX6_N_max);
    fs6::format_uat(KDX6_Tables);
    return KDX6_update_alloc_table();
}

bool TForm_MAIN::KDX6_Initialize_central_directory_table() {
    Memo1.add("KDX6_Initialize_central_directory_table()");
    fs6::initialize_directory(KDX6_Tables);
    return true;
}

// The check word is brought up to date first, so that a card stays readable after every
// change, not only after a format.
bool TForm_MAIN::KDX6_update_alloc_table() {
    fs6::Tables& t = KDX6_Tables;
    if (t.UnitAllocTable.empty()) return false;
    // Has to come before the loop: a changed check word marks the last UAT unit dirty, and this
    // same pass must pick it up.
    fs6::refresh_check_word(t);
    show_writing_wait(*this, "(KDX6_update_alloc_table)");
    // encode_uat_unit fills only as many bytes as the buffer holds, so it is given its full unit
    // size here.
    UAT_Image.assign(fs6::kUnitBytes, 0);
    bool ok = true;
    std::uint32_t written = 0;
    for (std::uint32_t k = 0; k < t.T(); ++k) {
        if (t.UAT_Dirty[k] == 0) continue;
        fs6::encode_uat_unit(t.UnitAllocTable, k, UAT_Image);
        // The table occupies the last T units of the card: k = 0 goes to unit N - T and k = T - 1
        // to unit N - 1.
        const std::uint32_t unit = t.N + k - t.T();
        Memo1.add("SECTOR_POSITION:" + std::to_string(unit));
        ok = KDX6_program_sector(unit, 0, 0);
        t.UAT_Dirty[k] = 0;
        ++written;
    }
    show_written(*this, written);
    return ok;
}

bool TForm_MAIN::KDX6_Write_FAT_Central_Directory_Table() {
    fs6::Tables& t = KDX6_Tables;
    if (t.Dir.empty()) return false;
    show_writing_wait(*this, "(FAT)");
    const std::vector<std::uint32_t> changed = fs6::encode_dir_table(t, Dir_Image);
    for (const std::uint32_t u : changed) {
        Memo1.add("sector_position" + std::to_string(u));
        if (!KDX6_program_sector(u, 0, u)) {
            Form_Wait.Close();
            return false;
        }
    }
    show_written(*this, static_cast<std::uint32_t>(changed.size()));
    return true;
}

}  // namespace kadexa
