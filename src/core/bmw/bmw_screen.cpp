// The installer screen: three groups across the top (status, update, software buttons), the
// vehicle pictures below, the factory panel in the corner when this is the factory build.
#include "core/bmw/bmw_screen.h"

#include "core/app/build_settings.h"
#include "core/tform_main.h"

namespace kadexa {

namespace {

// The software group's caption and the minutes unit in the build's language: the design's
// Chinese words are not shown to an English, Simplified Chinese or Japanese reader.
const char* software_caption(std::uint8_t language) {
    switch (language) {
        case kTraditionalChinese:
            return "軟體";
        case kSimplifiedChinese:
            return "软件";
        case kJapanese:
            return "ソフトウェア";
        default:
            return "Software";
    }
}

const char* minutes_caption(std::uint8_t language) {
    return language == kEnglish ? "min" : "分";
}

void place(Control& c, int left, int top, int width, int height) {
    c.left = left;
    c.top = top;
    c.width = width;
    c.height = height;
}

void factory_panel(TForm_MAIN& f) {
    Panel& p = f.Panel_BMW_Factory;
    p.visible = f.BMW_Factory_Mode == 1;
    if (!p.visible) return;
    place(p, 0, 0, 600, 260);
    place(f.BMW_Factory_note1, 10, 10, 580, 30);
    place(f.BMW_Factory_note2, 10, 50, 580, 30);
    place(f.bmw_factory_show_program_time, 10, 90, 200, 30);
    place(f.Edit_bmw_factory_com, 10, 140, 120, 30);
    place(f.Button_BMW_Factory_Detect, 140, 140, 140, 40);
    place(f.Button_BMW_Factory_install_all, 290, 140, 200, 40);
    f.Main_Window.width = p.width;
    f.Main_Window.height = p.height + 100;
}

}  // namespace

void Design_BMW_Screen(TForm_MAIN& f) {
    f.Button_RD_BMW_DATA.caption = "DATA";
    f.Button_read_bmwlog.caption = "LOG";
    if (f.Edition != kEditionBMW) return;

    f.GroupBox2.caption = software_caption(f.Language);
    const char* software[] = {"E60", "E65", "E70", "E89", "R56"};
    Button* buttons[] = {&f.Button9, &f.Button10, &f.Button11, &f.Button12, &f.Button13};
    for (int k = 0; k < 5; ++k) {
        buttons[k]->caption = software[k];
        place(*buttons[k], 10 + 60 * k, 20, 55, 30);
    }
    f.GroupBox2.enabled = false;  // until a supported tool is detected
    const char* vehicles[] = {"E90", "E60", "E65", "E70", "R56", "ALL"};
    Button* pictures[] = {&f.SpeedButton1, &f.SpeedButton2, &f.SpeedButton3,
                          &f.SpeedButton4, &f.SpeedButton5, &f.SpeedButton6};
    for (int k = 0; k < 6; ++k) {
        pictures[k]->caption = vehicles[k];
        place(*pictures[k], 10 + 330 * (k % 3), 20 + 250 * (k / 3), 320, 240);
    }
    for (Button* hidden : {&f.Button14, &f.Button15, &f.Button16, &f.Button17, &f.Button18})
        hidden->visible = false;
    f.Edit_bmw_factory_com.caption = "COM4";
    f.Button_BMW_Factory_Detect.caption = "Detect";
    f.Button_BMW_Factory_install_all.caption = "Install All";
    f.bmw_factory_show_program_time.caption = minutes_caption(f.Language);

    place(f.GroupBox1, 10, 10, 330, 150);
    place(f.BMWP_note1, 10, 30, 310, 40);
    place(f.Label15, 10, 80, 310, 40);
    place(f.GroupBox3, 350, 10, 330, 150);
    place(f.BMWP_note2, 10, 30, 310, 40);
    place(f.Label_show_program_time, 10, 75, 310, 25);
    place(f.ProgressBar_BMW_DATA, 10, 110, 310, 25);
    place(f.GroupBox2, 690, 10, 320, 150);
    place(f.GroupBox4, 10, 170, 1000, 530);
    place(f.Button_BMW_ProgramData_AutoDetect, 10, 710, 140, 40);
    place(f.Edit_BMWProgData_COM_NO, 160, 715, 120, 30);
    f.Button_BMW_ProgramData_AutoDetect.caption = "Detect";
    factory_panel(f);
}

}  // namespace kadexa
