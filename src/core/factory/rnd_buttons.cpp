// The R&D panel's run buttons and the read range: each button starts from an empty log,
// runs its operation and answers with beeps; a programming run is a commit to the card.
#include "core/app/hex_text.h"
#include "core/app/message_ids.h"
#include "core/commands/commit_to_card.h"
#include "core/factory/read_back.h"
#include "core/factory/run_figures.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

void start_button(TForm_MAIN& f) {
    f.Memo1.clear();
    f.Last_Fault.clear();
    f.Memo2.clear();
    f.Memo1.font_colour = kBlack;
}

// The panel's runs answer in beeps; the card is read again after them to show what it holds,
// and the run's own result decides.
bool commit(TForm_MAIN& f, commands::Run run) {
    return commands::commit_to_card(f, {.job = "program",
                                        .run = run,
                                        .read_again_decides = false,
                                        .report = commands::Report::Beeps});
}

void check_run(TForm_MAIN& f, bool ok) {
    beep_times(f.dialogs, ok ? 1 : 3);
}

void show_read_range(TForm_MAIN& f, factory::ReadRange r) {
    f.UpDown_ReadStartAddr.position = r.start;
    f.UpDown_ReadStopAddr.position = r.stop;
    f.UpDown_ReadStartAddr.caption = files::hex_text(static_cast<std::uint16_t>(r.start), 4);
    f.UpDown_ReadStopAddr.caption = files::hex_text(static_cast<std::uint16_t>(r.stop), 4);
}

factory::ReadRange read_range(const TForm_MAIN& f) {
    return {f.UpDown_ReadStartAddr.position, f.UpDown_ReadStopAddr.position};
}

}  // namespace

void TForm_MAIN::Button_ProgramClick() {
    start_button(*this);
    (void)commit(*this, commands::Run::ProgramOnly);
    Button_Program.enabled = false;
}

// After a programming run its sources may be gone (the IN list is cleaned up when the card
// is read again): what it wrote is read back instead.
void TForm_MAIN::Button_VerifyClick() {
    start_button(*this);
    check_run(*this, read_back().Written_Sectors.empty() ? Function_Verify() : Function_ReadBack());
}

void TForm_MAIN::Button_CHECKClick() {
    start_button(*this);
    check_run(*this, Function_Check());
}

void TForm_MAIN::Button_ReadClick() {
    start_button(*this);
    check_run(*this, Function_Read());
}

void TForm_MAIN::Button_AutoClick() {
    start_button(*this);
    if (!commit(*this, commands::Run::Checked)) Memo1.font_colour = kRed;
}

void TForm_MAIN::UpDown_ReadStartAddrClick() {
    const UpDown& u = UpDown_ReadStartAddr;
    show_read_range(*this, factory::clamp_read_start(read_range(*this), u.min, u.max));
}

void TForm_MAIN::UpDown_ReadStopAddrClick() {
    const UpDown& u = UpDown_ReadStopAddr;
    show_read_range(*this, factory::clamp_read_stop(read_range(*this), u.min, u.max));
}

}  // namespace kadexa
