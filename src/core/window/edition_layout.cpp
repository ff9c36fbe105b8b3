// The edition switch: title, layout and step texts of each edition, and the screen-size
// adaptation of the customer edition.
#include "core/window/edition_layout.h"

#include <algorithm>

#include "core/window/tform_main.h"

namespace kadexa {

namespace {

constexpr const char* kEditionFilter =
    "Korvelin binary |*.bn|Korvelin binary2 |*.bn2|Motorala S-Record |*.hx|Binary |*.bin";
constexpr const char* kDesignFilter = "Motorala S-Record |*.HX;*.CHX";

void place(Control& c, int left, int top, int width, int height) {
    c.left = left;
    c.top = top;
    c.width = width;
    c.height = height;
}

struct ListGeometry {
    int brand, version, space, list_width;
    int font_size;  // 0: design size
};

// Column widths of both software lists by screen width.
ListGeometry list_geometry(int screen_width) {
    if (screen_width >= 1153) return {190, 190, 70, 480, 0};
    if (screen_width >= 1025) return {170, 170, 70, 410, 0};
    if (screen_width >= 801) return {150, 150, 45, 350, 8};
    return {80, 100, 45, 225, 6};
}

// What a window leaves of the screen: its title bar and the desktop's task bar.
constexpr int kScreenReserve = 80;
// What those bars take at least.
constexpr int kTitleAndTaskBar = 60;
// The page control's tabs and the window's frame around the panels.
constexpr int kWindowChrome = 40;
constexpr int kStatusHeight = 70;
// The step panels take turns in one place above the status line; the longest guidance text
// (step 2, six lines) sets its height.
constexpr int kStepHeight = 130;
// A list panel around its list: the caption, the space figures and the button row.
constexpr int kListPanelChrome = 100;
constexpr int kMinListHeight = 80;
// The R&D layout: the control panel's rows need this much, the traffic log at least a few
// lines; the lists' panels beside them take what width is left.
constexpr int kControlWidth = 420, kControlMinHeight = 330, kDebugMinHeight = 100;

// The height the window's panels may take on the screen.
int screen_room(const TForm_MAIN& f) {
    return f.Screen.height - kScreenReserve - kWindowChrome;
}

// A screen too low for the layout gives up the reserve's spare margin too.
int tight_room(const TForm_MAIN& f) {
    return f.Screen.height - kTitleAndTaskBar - kWindowChrome;
}

}  // namespace

void Apply_Edition_Layout(TForm_MAIN& f) {
    f.OpenDialog1.filter = f.Edition <= kEditionCustomer ? kEditionFilter : kDesignFilter;
    for (ListView* lv : {&f.ListView_FAT_IN, &f.ListView_FAT_OUT}) lv->columns.resize(3);
    switch (f.Edition) {
        case kEditionDebug:
        case kEditionRD: {
            f.Window_Title =
                f.Msg_A(0) + " " + f.Msg_A(f.Edition == kEditionDebug ? 3 : 2) + " " + f.Msg_A(1);
            f.Button_print.visible = true;
            for (Control* c :
                 {static_cast<Control*>(&f.Panel_STEP1), static_cast<Control*>(&f.Panel_STEP2),
                  static_cast<Control*>(&f.Panel_STEP3), static_cast<Control*>(&f.Panel_STEP4),
                  static_cast<Control*>(&f.ProgressBar2), static_cast<Control*>(&f.ProgressBar3),
                  static_cast<Control*>(&f.Label3), static_cast<Control*>(&f.Label4),
                  static_cast<Control*>(&f.Button2)})
                c->visible = false;
            // The design's 360 + 300 pixels where the screen has room for them and the status
            // line; on a lower screen the control panel keeps what its rows need.
            int top_h = 360, bottom_h = 300;
            const int room = screen_room(f) - kStatusHeight;
            if (top_h + bottom_h > room) {
                top_h = std::max(kControlMinHeight, room * 360 / 660);
                bottom_h = std::max(kDebugMinHeight, room - top_h);
            }
            const int fat_w = std::clamp(f.Screen.width - 10 - kControlWidth, 320, 500);
            // Too low for the traffic log under the control rows: the log, which is not on
            // the way from loading to installing, gives up its place, the control panel takes
            // the whole height and the two lists share it.
            const bool log_fits = room >= kControlMinHeight + kDebugMinHeight;
            f.Panel_Debug.visible = log_fits;
            if (!log_fits)
                top_h = bottom_h = std::max(2 * kMinListHeight, tight_room(f) - kStatusHeight) / 2;
            place(f.Panel_Control, 0, 0, kControlWidth, log_fits ? top_h : 2 * top_h);
            place(f.Panel_Debug, 0, top_h, kControlWidth, bottom_h);
            place(f.Panel_FAT_OUT, f.Panel_Control.left + f.Panel_Control.width, 0, fat_w, top_h);
            place(f.Panel_FAT_IN, f.Panel_FAT_OUT.left,
                  f.Panel_FAT_OUT.top + f.Panel_FAT_OUT.height, fat_w, bottom_h);
            // Detection and loading still switch the wizard's steps, for which this layout has
            // no room: a place of no size keeps a shown step from lying over the panels.
            for (Panel* p : {&f.Panel_STEP1, &f.Panel_STEP2, &f.Panel_STEP3, &f.Panel_STEP4})
                place(*p, 0, 0, 1, 1);
            f.Main_Window.width = f.Panel_FAT_OUT.left + f.Panel_FAT_OUT.width;
            f.Button_Auto.caption = "AUTO";
            f.Button_Cus_LoadFile.enabled = false;
            f.Retry_Count = 5;
            break;
        }
        case kEditionCustomer: {
            f.Window_Title = f.Msg_A(0) + " " + f.Msg_A(1);
            for (Panel* p : {&f.Panel_STEP1, &f.Panel_STEP2, &f.Panel_STEP3, &f.Panel_STEP4}) {
                p->colour = p == &f.Panel_STEP1 ? kSilver : kWhite;
                p->visible = p == &f.Panel_STEP1;  // the rest appear once a cartridge is found
            }
            f.Panel_Control.visible = f.Panel_Debug.visible = false;
            for (Control* b : {&f.Button_Install, &f.Button_SelectAll_IN, &f.Button_ClearAll_IN,
                               &f.Button_DeleteIN, &f.Button_SelectAll_OUT, &f.Button_ClearAll_OUT})
                b->visible = false;
            f.Button1.visible = true;
            f.Button1.caption = f.Msg_A(83);
            for (Control* c : {static_cast<Control*>(&f.ProgressBar_LOAD),
                               static_cast<Control*>(&f.ProgressBar_PROG),
                               static_cast<Control*>(&f.ProgressBar_CHECK),
                               static_cast<Control*>(&f.Label_PROG_Bar),
                               static_cast<Control*>(&f.Label_CHECK_Bar),
                               static_cast<Control*>(&f.Label_CUST_AuxNo),
                               static_cast<Control*>(&f.StaticText_CUST_AuxNo),
                               static_cast<Control*>(&f.Button_CUST_LoadFile)})
                c->visible = false;
            f.Button3.caption = f.Language == kTraditionalChinese ? "清空軟體匣" : "Erase All";
            f.StaticText_STEP1.caption = f.Msg_A(4);
            f.Label_STEP1.caption = f.Msg_A(5);
            f.Lable_STEP1_EX.caption = f.Msg_A(6);
            f.StaticText_STEP2.caption = f.Msg_A(7);
            f.Label_STEP2.caption = f.Msg_A(8);
            f.Label_STEP2_EX.caption = f.Msg_A(9);
            f.StaticText_STEP3.caption = f.Msg_A(10);
            f.Label_STEP3.caption = f.Msg_A(11);
            f.Label_STEP3_EX.caption = f.Msg_A(12);
            f.StaticText_STEP4.caption = f.Msg_A(13);
            f.Label_STEP4.caption = f.Msg_A(14);
            f.Label_STEP4_EX.caption = f.Msg_A(15);
            f.Label_PROG_Bar.caption = f.Label3.caption = f.Msg_A(16);
            f.Label_CHECK_Bar.caption = f.Label4.caption = f.Msg_A(17);
            f.Label_CUST_SN.caption = f.Msg_A(18);
            f.Label_CUST_Status.caption = f.Msg_A(19);
            f.Button_CUST_LoadFile.caption = f.Button2.caption = f.Msg_A(20);

            const ListGeometry g = list_geometry(f.Screen.width);
            for (ListView* lv : {&f.ListView_FAT_IN, &f.ListView_FAT_OUT}) {
                lv->columns[0].width = g.brand;
                lv->columns[1].width = g.version;
                lv->columns[2].width = g.space;
                lv->width = g.list_width;
                if (g.font_size) lv->font_size = g.font_size;
            }
            if (f.Screen.width <= 800) {
                f.TreeView_FAT_IN.width = 130;
                f.TreeView_FAT_OUT.width = 200;
                for (Control* c : {static_cast<Control*>(&f.TreeView_FAT_IN),
                                   static_cast<Control*>(&f.TreeView_FAT_OUT)})
                    c->font_size = 6;
            } else {
                // Both list panels side by side fit the screen: the trees give way first.
                const int tree = std::clamp(f.Screen.width / 2 - g.list_width - 35, 60, 200);
                f.TreeView_FAT_IN.width = f.TreeView_FAT_OUT.width = tree;
            }
            int list_h = 400, print_h = 600, panel_h = 560;
            if (f.Screen.height < 601) {
                list_h = 260, print_h = 450, panel_h = 405;
            } else if (f.Screen.height <= 768) {
                list_h = 350, print_h = 550, panel_h = 500;
            }
            // Where the design's heights do not fit the screen, the lists give way.
            const int lists_top = kStepHeight + kStatusHeight;
            panel_h = std::max(kMinListHeight + kListPanelChrome,
                               std::min(panel_h, screen_room(f) - lists_top));
            list_h = std::max(kMinListHeight, std::min(list_h, panel_h - kListPanelChrome));
            print_h = std::max(kMinListHeight, std::min(print_h, screen_room(f) - 80));
            for (Control* c : {static_cast<Control*>(&f.ListView_FAT_IN),
                               static_cast<Control*>(&f.ListView_FAT_OUT),
                               static_cast<Control*>(&f.TreeView_FAT_IN),
                               static_cast<Control*>(&f.TreeView_FAT_OUT)})
                c->height = list_h;
            f.ListView_FAT_PrintScreen.height = f.TreeView_FAT_PrintScreen.height = print_h;
            const int panel_w = f.TreeView_FAT_OUT.width + g.list_width + 20;
            // One step shows at a time, so all four share the top: LOAD, BURN and the result
            // stay in view above the lists, whatever the lists' height.
            for (Panel* p : {&f.Panel_STEP1, &f.Panel_STEP2, &f.Panel_STEP3, &f.Panel_STEP4})
                place(*p, 0, 0, 0, kStepHeight);
            place(f.Panel_FAT_OUT, 0, lists_top, panel_w, panel_h);
            place(f.Panel_FAT_IN, panel_w, lists_top, panel_w, panel_h);
            for (Control* b : {&f.Button_DEL, &f.Button_Install, &f.Button_DeleteIN})
                b->top = list_h + 40;  // the buttons follow the lists, 10 pixels apart
            f.Main_Window.width = 2 * panel_w;
            f.Retry_Count = 10;
            break;
        }
        case kEditionBMW:
            f.Window_Title = f.Msg_B(31) + " " + f.Msg_B(32);
            f.Panel_BMW_Factory.visible = false;
            f.GroupBox1.caption = f.Msg_B(33);
            f.GroupBox4.caption = f.Msg_B(34);
            f.GroupBox3.caption = f.Msg_B(35);
            // The one tab left shown says what it holds rather than standing blank.
            f.TabSheet3.caption = f.Msg_B(31);
            f.Retry_Count = 0;
            break;
        default:
            f.Window_Title = f.Msg_B(44) + " " + f.Msg_B(45);
            f.TabSheet3.caption = f.Msg_B(44);
            f.Retry_Count = 0;
            break;
    }
}

void Apply_Screen_Size(TForm_MAIN& f) {
    f.Panel_Status.width = f.Main_Window.width;
    if (f.Edition == kEditionCustomer)  // the other layouts have no room for the steps
        for (Panel* p : {&f.Panel_STEP1, &f.Panel_STEP2, &f.Panel_STEP3, &f.Panel_STEP4})
            p->width = f.Main_Window.width;
    f.Panel_Status.left = 0;
    f.Panel_Status.height = kStatusHeight;
    const Control& above = f.Edition == kEditionCustomer ? f.Panel_STEP2 : f.Panel_FAT_IN;
    f.Panel_Status.top = above.top + above.height;

    // A screen of 800 x 600 or less cannot show the window whole: it opens maximised.
    if (f.Screen.width > 800 || f.Screen.height > 600) {
        int bottom = f.Panel_Status.top + f.Panel_Status.height;
        for (const Control* c :
             {&f.Panel_FAT_OUT, &f.Panel_FAT_IN, &f.Panel_Debug, &f.Panel_STEP3, &f.Panel_STEP4})
            if (c->visible) bottom = std::max(bottom, c->top + c->height);
        f.Main_Window.height = bottom + kWindowChrome;
        f.Main_Window.sizeable = false;
        f.Main_Window.maximised = false;
    } else {
        f.Main_Window.sizeable = true;
        f.Main_Window.system_menu = f.Main_Window.minimise_button = f.Main_Window.maximise_button =
            true;
        f.Main_Window.maximised = true;
    }
}

void TForm_MAIN::AutoUpdate_ReArrenge_UI_fitScreenSize() {
    if (Screen.height > 768) return;
    PageControl_KDX.height = Screen.height <= 600 ? 570 : 710;
    Main_Window.height = PageControl_KDX.height;
    StringGrid1.height = std::max(0, StringGrid1.height - 100);
    Panel_AutoUpdate_status.top = StringGrid1.top + StringGrid1.height + 5;
}

}  // namespace kadexa
