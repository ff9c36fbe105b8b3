// BMWProgData_UI: the installer's status and update lines through detection and an install.
#include "core/bmw/bmw_state.h"
#include "core/bmw/bmw_time_left.h"
#include "core/device/generation.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

std::string bracketed(const std::string& head, const std::string& text) {
    return head + "(" + text + ")";
}

// States that word the two panels differently call this first and then overwrite one of the two
// notes.
void show_on_both(TForm_MAIN& f, const std::string& text, std::uint32_t colour) {
    for (Control* c : {&f.BMWP_note1, &f.BMW_Factory_note1}) {
        c->caption = text;
        c->font_colour = colour;
    }
}

void empty_time_labels(TForm_MAIN& f) {
    f.Label_show_program_time.caption.clear();
    f.bmw_factory_show_program_time.caption.clear();
}

}  // namespace

void TForm_MAIN::BMWProgData_UI(int state, const std::string& text) {
    switch (state) {
        case 1:
            show_on_both(*this, Msg_B(36), kBlue);
            GroupBox2.enabled = false;
            BMWP_note2.caption.clear();
            empty_time_labels(*this);
            break;
        case 2:
            show_on_both(*this, bracketed(Msg_B(36), text), kBlue);
            break;
        case 3:
            show_on_both(*this, Msg_B(37), kRed);
            GroupBox2.enabled = false;
            break;
        case 4:
            show_on_both(*this, Msg_B(38), kBlue);
            BMW_Factory_note1.caption =
                bracketed(Msg_B(38), bmw().BMW_Factory_Mode == 1 ? Device_SN_Text : std::string{});
            GroupBox2.enabled = Device_Generation == Generation::KDX6;
            if (!GroupBox2.enabled) {
                BMWP_note1.caption = Msg_B(39);
                BMWP_note1.font_colour = kRed;
            }
            break;
        case 5:
            BMWP_note2.caption = bracketed(Msg_B(40), text);
            BMW_Factory_note2.caption = Msg_B(40);
            empty_time_labels(*this);
            ProgressBar_BMW_DATA.position = 0;
            loop.pump(0);
            break;
        case 6:
            BMWP_note2.caption = bracketed(Msg_B(41), text);
            BMW_Factory_note2.caption = Msg_B(41);
            break;
        case 7:
            empty_time_labels(*this);
            ProgressBar_BMW_DATA.position = ProgressBar_BMW_DATA.max;
            BMWP_note2.caption = BMW_Factory_note2.caption = Msg_B(42);
            break;
        default:
            return;
    }
    if (Screen.height <= bmw::kSmallScreenHeight && (state == 1 || state >= 5))
        Label15.caption = BMWP_note2.caption;
}

}  // namespace kadexa
