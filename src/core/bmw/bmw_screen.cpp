// The installer screen: three groups across the top (status, update, software buttons), the
// vehicle pictures below, the factory panel in the corner when this is the factory build.
#include "core/bmw/bmw_screen.h"

#include <algorithm>

#include "core/app/build_settings.h"
#include "core/bmw/bmw_state.h"
#include "core/window/tform_main.h"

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

// Gives the installer's controls their captions and fixed pixel positions. Design_BMW_Screen
// labels two buttons of other screens for every edition, then stops unless Edition is kEditionBMW.
// The rest fills the groups, lays them out and ends with factory_panel, which shows or hides its
// panel and may resize the main window. Positions count from a control's parent, so children of
// different groups share values such as 10, 30.
void place(Control& c, int left, int top, int width, int height) {
    c.left = left;
    c.top = top;
    c.width = width;
    c.height = height;
}

// The design's 1024 x 760 screen, or what a smaller screen leaves of it.
constexpr int kDesignWidth = 1024, kDesignHeight = 760;
// The three groups across the top, the detect row at the foot, the tabs and window frame.
constexpr int kGroupsHeight = 170, kDetectRowHeight = 50, kTabsHeight = 50;
// The title bar and the desktop's task bar.
constexpr int kScreenReserve = 70;
// Under this the screen shows the design's layout and scrolls.
constexpr int kLeastWidth = 700, kLeastHeight = 330;

struct Size {
    int width, height;
};

Size screen_room(const TForm_MAIN& f) {
    if (f.Screen.width <= 0 || f.Screen.height <= 0) return {kDesignWidth, kDesignHeight};
    return {
        std::clamp(f.Screen.width - 10, kLeastWidth, kDesignWidth),
        std::clamp(f.Screen.height - kScreenReserve - kTabsHeight, kLeastHeight, kDesignHeight)};
}

void factory_panel(TForm_MAIN& f) {
    Panel& p = f.Panel_BMW_Factory;
    p.visible = f.bmw().BMW_Factory_Mode == 1;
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
    const Size room = screen_room(f);
    const int group_w = (room.width - 40) / 3;
    const char* software[] = {"E60", "E65", "E70", "E89", "R56"};
    Button* buttons[] = {&f.Button9, &f.Button10, &f.Button11, &f.Button12, &f.Button13};
    // Two to a row: five in one row, as designed, do not fit the group at a button's least
    // width.
    const int software_w = std::min(120, (group_w - 30) / 2);
    for (int k = 0; k < 5; ++k) {
        buttons[k]->caption = software[k];
        place(*buttons[k], 10 + (software_w + 10) * (k % 2), 20 + 40 * (k / 2), software_w, 30);
    }
    f.GroupBox2.enabled = false;  // until a supported tool is detected
    // The vehicle pictures take what the screen leaves under the groups and above the detect
    // row where it is shown: the design's 320 x 240 where that fits.
    const int detect_h = f.Button_BMW_ProgramData_AutoDetect.visible ? kDetectRowHeight : 0;
    const int pictures_h = room.height - kGroupsHeight - detect_h;
    const int picture_w = std::min(320, (room.width - 70) / 3);
    const int picture_h = std::min(240, (pictures_h - 40) / 2);
    const char* vehicles[] = {"E90", "E60", "E65", "E70", "R56", "ALL"};
    Button* pictures[] = {&f.SpeedButton1, &f.SpeedButton2, &f.SpeedButton3,
                          &f.SpeedButton4, &f.SpeedButton5, &f.SpeedButton6};
    for (int k = 0; k < 6; ++k) {
        pictures[k]->caption = vehicles[k];
        place(*pictures[k], 10 + (picture_w + 10) * (k % 3), 20 + (picture_h + 10) * (k / 3),
              picture_w, picture_h);
    }
    for (Button* hidden : {&f.Button14, &f.Button15, &f.Button16, &f.Button17, &f.Button18})
        hidden->visible = false;
    f.Edit_bmw_factory_com.caption = "COM4";
    f.Button_BMW_Factory_Detect.caption = "Detect";
    f.Button_BMW_Factory_install_all.caption = "Install All";
    f.bmw_factory_show_program_time.caption = minutes_caption(f.Language);

    const int inner_w = group_w - 20;
    place(f.GroupBox1, 10, 10, group_w, 150);
    place(f.BMWP_note1, 10, 30, inner_w, 40);
    place(f.Label15, 10, 80, inner_w, 40);
    place(f.GroupBox3, 20 + group_w, 10, group_w, 150);
    place(f.BMWP_note2, 10, 30, inner_w, 40);
    place(f.Label_show_program_time, 10, 75, inner_w, 25);
    place(f.ProgressBar_BMW_DATA, 10, 100, inner_w, 25);  // whole under the group's title
    place(f.GroupBox2, 30 + 2 * group_w, 10, group_w, 150);
    place(f.GroupBox4, 10, kGroupsHeight, room.width - 20, pictures_h - 10);
    const int detect_top = kGroupsHeight + pictures_h;
    place(f.Button_BMW_ProgramData_AutoDetect, 10, detect_top, 140, 40);
    place(f.Edit_BMWProgData_COM_NO, 160, detect_top + 5, 120, 30);
    f.Panel_BMWProgData_1.width = f.Main_Window.width = room.width;
    f.Panel_BMWProgData_1.height = room.height;
    f.Main_Window.height = room.height + kTabsHeight;
    f.TabSheet3.height = f.Main_Window.height + kTabsHeight;
    f.Button_BMW_ProgramData_AutoDetect.caption = "Detect";
    factory_panel(f);
}

}  // namespace kadexa
