// The edition switch: title, layout and step texts of each edition, and the screen-size
// adaptation of the customer edition.
#include <algorithm>

#include "core/tform_main.h"

namespace kadexa {

namespace {

// Fits the main window's controls to the edition and the screen. Apply_Edition_Layout sets the
// file filter, title, texts and retry count, and for editions 0 to 2 also panel positions.
// Apply_Screen_Size reads those positions and the window width to place the status panel and find
// the window height, so it has to run afterwards. In the customer edition the list and tree sizes
// are chosen first, because the panel positions are computed from them. A separate method shortens
// the auto-update page on low screens.
constexpr const char* kEditionFilter =
    "Korvelin binary |*.bn|Korvelin binary2 |*.bn2|Motorala S-Record |*.hx|Binary |*.bin";
constexpr const char* kDesignFilter = "Motorala S-Record |*.HX;*.CHX";

void place(Control& c, int left, int top, int width, int height) {
    c.left = left;
    c.top = top;
    c.width = width;
    c.height = height;
}

// Widths in pixels: the three columns of a list, then the list itself. In each row of the table
// the columns add up to no more than list_width, for example 150 + 150 + 45 = 345 within 350.
struct ListGeometry {
    int brand, version, space, list_width;
    int font_size;  // 0: design size
};

// Column widths of both software lists by screen width.
ListGeometry list_geometry(int screen_width) {
    // The widest match wins, so the tests must stay in falling order. Each limit lies one pixel
    // above a screen width: 1152 takes the second row, 1024 the third and 800 the last.
    if (screen_width >= 1153) return {190, 190, 70, 480, 0};
    if (screen_width >= 1025) return {170, 170, 70, 410, 0};
    if (screen_width >= 801) return {150, 150, 45, 350, 8};
    return {80, 100, 45, 225, 6};
}

}  // namespace

void TForm_MAIN::Apply_Edition_Layout() {
    OpenDialog1.filter = Edition <= kEditionCustomer ? kEditionFilter : kDesignFilter;
    for (ListView* lv : {&ListView_FAT_IN, &ListView_FAT_OUT}) lv->columns.resize(3);
    switch (Edition) {
        case kEditionDebug:
        case kEditionRD: {
            Window_Title =
                Msg_A(0) + " " + Msg_A(Edition == kEditionDebug ? 3 : 2) + " " + Msg_A(1);
            Button_print.visible = true;
            for (Control* c :
                 {static_cast<Control*>(&Panel_STEP1), static_cast<Control*>(&Panel_STEP2),
                  static_cast<Control*>(&Panel_STEP3), static_cast<Control*>(&Panel_STEP4),
                  static_cast<Control*>(&ProgressBar2), static_cast<Control*>(&ProgressBar3),
                  static_cast<Control*>(&Label3), static_cast<Control*>(&Label4),
                  static_cast<Control*>(&Button2)})
                c->visible = false;
            place(Panel_Control, 0, 0, 420, 360);
            place(Panel_Debug, 0, Panel_Control.top + Panel_Control.height, 420, 300);
            place(Panel_FAT_OUT, Panel_Control.left + Panel_Control.width, 0, 500, 360);
            place(Panel_FAT_IN, Panel_FAT_OUT.left, Panel_FAT_OUT.top + Panel_FAT_OUT.height, 500,
                  300);
            Main_Window.width = Panel_FAT_OUT.left + Panel_FAT_OUT.width;
            Button_Auto.caption = "AUTO";
            Button_Cus_LoadFile.enabled = false;
            Retry_Count = 5;
            break;
        }
        case kEditionCustomer: {
            Window_Title = Msg_A(0) + " " + Msg_A(1);
            for (Panel* p : {&Panel_STEP1, &Panel_STEP2, &Panel_STEP3, &Panel_STEP4}) {
                p->colour = p == &Panel_STEP1 ? kSilver : kWhite;
                p->visible = p == &Panel_STEP1;  // the rest appear once a cartridge is found
            }
            Panel_Control.visible = Panel_Debug.visible = false;
            for (Control* b : {&Button_Install, &Button_SelectAll_IN, &Button_ClearAll_IN,
                               &Button_DeleteIN, &Button_SelectAll_OUT, &Button_ClearAll_OUT})
                b->visible = false;
            Button1.visible = true;
            Button1.caption = Msg_A(83);
            for (Control* c :
                 {static_cast<Control*>(&ProgressBar_LOAD),
                  static_cast<Control*>(&ProgressBar_PROG),
                  static_cast<Control*>(&ProgressBar_CHECK), static_cast<Control*>(&Label_PROG_Bar),
                  static_cast<Control*>(&Label_CHECK_Bar), static_cast<Control*>(&Label_CUST_AuxNo),
                  static_cast<Control*>(&StaticText_CUST_AuxNo),
                  static_cast<Control*>(&Button_CUST_LoadFile)})
                c->visible = false;
            Button3.caption = Language == kTraditionalChinese ? "清空軟體匣" : "Erase All";
            StaticText_STEP1.caption = Msg_A(4);
            Label_STEP1.caption = Msg_A(5);
            Lable_STEP1_EX.caption = Msg_A(6);
            StaticText_STEP2.caption = Msg_A(7);
            Label_STEP2.caption = Msg_A(8);
            Label_STEP2_EX.caption = Msg_A(9);
            StaticText_STEP3.caption = Msg_A(10);
            Label_STEP3.caption = Msg_A(11);
            Label_STEP3_EX.caption = Msg_A(12);
            StaticText_STEP4.caption = Msg_A(13);
            Label_STEP4.caption = Msg_A(14);
            Label_STEP4_EX.caption = Msg_A(15);
            Label_PROG_Bar.caption = Label3.caption = Msg_A(16);
            Label_CHECK_Bar.caption = Label4.caption = Msg_A(17);
            Label_CUST_SN.caption = Msg_A(18);
            Label_CUST_Status.caption = Msg_A(19);
            Button_CUST_LoadFile.caption = Button2.caption = Msg_A(20);

            const ListGeometry g = list_geometry(Screen.width);
            for (ListView* lv : {&ListView_FAT_IN, &ListView_FAT_OUT}) {
                lv->columns[0].width = g.brand;
                lv->columns[1].width = g.version;
                lv->columns[2].width = g.space;
                lv->width = g.list_width;
                if (g.font_size) lv->font_size = g.font_size;
            }
            if (Screen.width <= 800) {
                TreeView_FAT_IN.width = 130;
                TreeView_FAT_OUT.width = 200;
                for (Control* c : {static_cast<Control*>(&TreeView_FAT_IN),
                                   static_cast<Control*>(&TreeView_FAT_OUT)})
                    c->font_size = 6;
            } else {
                // Both list panels side by side fit the screen: the trees give way first.
                const int tree = std::clamp(Screen.width / 2 - g.list_width - 20, 100, 200);
                TreeView_FAT_IN.width = TreeView_FAT_OUT.width = tree;
            }
            int list_h = 400, print_h = 600, panel_h = 560;
            if (Screen.height < 601) {
                list_h = 260, print_h = 450, panel_h = 405;
            } else if (Screen.height <= 768) {
                list_h = 350, print_h = 550, panel_h = 500;
            }
            for (Control* c :
                 {static_cast<Control*>(&ListView_FAT_IN), static_cast<Control*>(&ListView_FAT_OUT),
                  static_cast<Control*>(&TreeView_FAT_IN),
                  static_cast<Control*>(&TreeView_FAT_OUT)})
                c->height = list_h;
            ListView_FAT_PrintScreen.height = TreeView_FAT_PrintScreen.height = print_h;
            const int panel_w = TreeView_FAT_OUT.width + g.list_width + 20;
            // Step 2 carries the longest guidance text (six lines).
            place(Panel_STEP1, 0, 0, 0, 90);
            place(Panel_STEP2, 0, 90, 0, 130);
            const int lists_top = 300;  // below Panel_Status
            place(Panel_FAT_OUT, 0, lists_top, panel_w, panel_h);
            place(Panel_FAT_IN, panel_w, lists_top, panel_w, panel_h);
            place(Panel_STEP3, 0, lists_top + panel_h, 0, 90);
            place(Panel_STEP4, 0, lists_top + panel_h + 90, 0, 90);
            for (Control* b : {&Button_DEL, &Button_Install, &Button_DeleteIN})
                b->top = list_h + 40;  // the buttons follow the lists, 10 pixels apart
            Main_Window.width = 2 * panel_w;
            Retry_Count = 10;
            break;
        }
        case kEditionBMW:
            Window_Title = Msg_B(31) + " " + Msg_B(32);
            Panel_BMW_Factory.visible = false;
            GroupBox1.caption = Msg_B(33);
            GroupBox4.caption = Msg_B(34);
            GroupBox3.caption = Msg_B(35);
            Retry_Count = 0;
            break;
        default:
            Window_Title = Msg_B(44) + " " + Msg_B(45);
            Retry_Count = 0;
            break;
    }
}

void TForm_MAIN::Apply_Screen_Size() {
    for (Panel* p : {&Panel_Status, &Panel_STEP1, &Panel_STEP2, &Panel_STEP3, &Panel_STEP4})
        p->width = Main_Window.width;
    Panel_Status.left = 0;
    Panel_Status.height = 70;
    const Control& above = Edition == kEditionCustomer ? Panel_STEP2 : Panel_FAT_IN;
    Panel_Status.top = above.top + above.height;

    // A screen of 800 x 600 or less cannot show the window whole: it opens maximised.
    if (Screen.width > 800 || Screen.height > 600) {
        int bottom = Panel_Status.top + Panel_Status.height;
        for (const Control* c :
             {&Panel_FAT_OUT, &Panel_FAT_IN, &Panel_Debug, &Panel_STEP3, &Panel_STEP4})
            if (c->visible) bottom = std::max(bottom, c->top + c->height);
        Main_Window.height = bottom + 40;
        Main_Window.sizeable = false;
        Main_Window.maximised = false;
    } else {
        Main_Window.sizeable = true;
        Main_Window.system_menu = Main_Window.minimise_button = Main_Window.maximise_button = true;
        Main_Window.maximised = true;
    }
}

// Leaves screens above 768 lines untouched. On lower ones the page and the window get the same
// height, and the grid gives up room for the status panel.
void TForm_MAIN::AutoUpdate_ReArrenge_UI_fitScreenSize() {
    if (Screen.height > 768) return;
    PageControl_KDX.height = Screen.height <= 600 ? 570 : 710;
    Main_Window.height = PageControl_KDX.height;
    // Takes 100 off the current height, not off a fixed one, so a second call shrinks the grid
    // again: 350, 250, 150. It stops at 0.
    StringGrid1.height = std::max(0, StringGrid1.height - 100);
    // Must follow the new grid height, or the panel would stay at the old lower edge.
    Panel_AutoUpdate_status.top = StringGrid1.top + StringGrid1.height + 5;
}

}  // namespace kadexa
