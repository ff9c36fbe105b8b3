// The Q.C. buttons of the R&D panel: the full Q.C. (both self-test steps, then the Q.C.
// image programmed and checked) and each self-test step on its own.
#include <filesystem>

#include "core/app/atomic_file.h"
#include "core/app/fault_codes.h"
#include "core/app/hex_text.h"
#include "core/app/input_file.h"
#include "core/factory/qc_image.h"
#include "core/files/srecord.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

void clear_logs(TForm_MAIN& f) {
    f.Memo1.clear();
    f.Memo2.clear();
    f.Last_Fault.clear();
    f.Memo1.font_colour = kBlack;
}

// The self-test step of the attached generation; generation VI in its command mode has none.
bool qc_step(TForm_MAIN& f, int step) {
    if (is_framed(f.Device_Generation)) return f.KDX1_2_Function_QC(step);
    if (f.Device_Generation == Generation::KDX6) return false;
    return f.KDX3_Function_QC(step);
}

// An image found in neither the data folder nor the installed files is made from its
// pattern and kept in the data folder, where a file of the user's own would stand. The same
// bytes load either way, so a folder that cannot be written costs only the copy.
Stream made_qc_image(TForm_MAIN& f, const std::string& name, std::uint32_t sectors) {
    const std::string text = factory::qc_image_srecord(sectors);
    Stream bytes(text.begin(), text.end());
    const std::string error = write_file_atomically(f.Program_Dir + name, bytes);
    if (!error.empty()) f.Memo1.add(name + ": " + error);
    return bytes;
}

// The Q.C. image of the attached card into Card_Image; false (and said) when it cannot be read.
bool load_qc_image(TForm_MAIN& f, const std::string& name) {
    const std::uint32_t sectors = factory::qc_image_sectors(name);
    const std::string path = f.Program_File(name);
    std::error_code ec;
    Stream text;
    if (std::filesystem::exists(path, ec)) {
        files::BoundedRead read =
            files::read_bounded(path, {.max_bytes = files::srec_max_text_bytes(sectors)});
        if (!read.ok()) {
            f.StaticText_Status2.caption = name + " load fail!!";
            return false;
        }
        text = std::move(read.bytes);
    } else {
        text = made_qc_image(f, name, sectors);
    }
    Stream image = f.HexToBin_Conv(text);
    if (image.empty()) return false;  // the converter has reported its fault
    f.Card_Image = std::move(image);
    return true;
}

// Only the sectors the image fills are programmed.
void program_filled_only(TForm_MAIN& f, std::uint32_t count) {
    if (f.Sector_Table.size() < count) f.Sector_Table.resize(count);
    for (std::uint32_t k = 0; k < count; ++k) f.Sector_Table[k].Rewrite = f.Sector_Table[k].Data;
}

// The image is the card's whole content, so it is programmed as a plain image and the
// catalogue in memory is not written over it.
bool program_image(TForm_MAIN& f, bool verify) {
    const bool was_plain = f.Image_Is_Plain;
    f.Image_Is_Plain = true;
    f.FatDirty = false;
    bool ok = f.Function_Program();
    if (ok) ok = verify ? f.Function_Verify() : f.Function_Check();
    f.Image_Is_Plain = was_plain;
    return ok;
}

enum class Run { Ok, Failed, NoImage };

Run run_qc(TForm_MAIN& f) {
    const auto name = factory::qc_image_name(f.Device_Generation, f.Device_SectorCount);
    if (!name) return Run::Failed;
    if (!load_qc_image(f, *name)) return Run::NoImage;
    const bool framed = is_framed(f.Device_Generation);
    if (framed && f.Device_SectorCount == factory::kQcLargeSectors)
        program_filled_only(f, static_cast<std::uint32_t>(f.Sector_Table.size()));
    f.StaticText_PROG_Size.caption =
        files::hex_text(static_cast<std::uint32_t>(f.Card_Image.size() - 1), 8);
    if (f.Device_Generation == Generation::KDX3) program_filled_only(f, f.Device_SectorCount);
    bool ok = qc_step(f, 0) && qc_step(f, 1);
    if (ok && framed) ok = program_image(f, false);
    if (ok && f.Device_Generation == Generation::KDX3) ok = program_image(f, true);
    return ok ? Run::Ok : Run::Failed;
}

void step_button(TForm_MAIN& f, int step) {
    f.StaticText_AllTime.caption.clear();
    f.StaticText_Status1.caption.clear();
    f.StaticText_Status2.caption.clear();
    clear_logs(f);
    f.StaticText_Status1.caption = step == 0 ? "Start QC Blank!!" : "Start QC Loop!!";
    f.Memo1.add(step == 0 ? "Start Q.C Blank!!" : "Start Q.C Loop!!");
    if (!qc_step(f, step)) beep_times(f.dialogs, 2);
    beep_times(f.dialogs, 1);
}

}  // namespace

void TForm_MAIN::Button_QCClick() {
    StaticText_PROG_Size.caption = "00000000";
    StaticText_AllTime.caption.clear();
    StaticText_Status1.caption.clear();
    clear_logs(*this);
    Report_Phase("Start Q.C!!");
    const std::uint64_t started = loop.now_ms();

    const Run run = run_qc(*this);
    // A missing or unreadable image ends the run with its message only.
    if (run == Run::NoImage) return;
    const bool ok = run == Run::Ok;
    beep_times(dialogs, 1);
    if (!ok) {
        beep_times(dialogs, 2);
        Memo1.font_colour = kRed;
    }
    Report_Result(ok ? "Q.C test OK!!" : "Q.C test fail!!", ok);
    StaticText_AllTime.caption = std::to_string(loop.now_ms() - started) + " ms";
}

void TForm_MAIN::Button_QC_BlankClick() {
    step_button(*this, 0);
}

void TForm_MAIN::Button_QC_LoopClick() {
    step_button(*this, 1);
}

}  // namespace kadexa
