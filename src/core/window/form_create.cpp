// FormCreate: the main window's state, settings and captions, in the window's own order.
#include "core/app/helpers.h"
#include "core/bmw/bmw_screen.h"
#include "core/download/auto_update_screen.h"
#include "core/download/order_network.h"
#include "core/window/edition_layout.h"
#include "core/window/settings.h"
#include "core/window/start_checks.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

std::string hex4(int v) {
    static const char* digits = "0123456789ABCDEF";
    std::string s(4, '0');
    for (int i = 3; i >= 0; --i, v >>= 4) s[static_cast<std::size_t>(i)] = digits[v & 15];
    return s;
}

}  // namespace

void TForm_MAIN::FormCreate() {
    // 1.
    PageControl_KDX.active_page = "TabSheet1";
    Closing = false;
    Edit_neworder.visible = false;
    Button_new_order.visible = false;

    // 2.-3.
    const auto env = [this](const char* name) { return Env(name); };
    if (Program_Dir.empty()) Program_Dir = Resolve_Program_Dir(Get_Program_Dir(), env);
    if (Config_Dir.empty()) Config_Dir = Resolve_Config_Dir(env);
    if (Shared_Dir.empty()) Shared_Dir = Resolve_Shared_Dir(Get_Program_Dir());
    Own_Dir = Get_Program_Dir();
    Check_Data_Folder(*this);
    Settings_File = Program_Dir + "info/KDX.ini";
    User_ID.clear();
    User_Password.clear();
    Load_Settings(*this);
    Load_Order_Settings(*this);

    // 4.
    Timer_download_check.set_interval(60000);
    Timer_download.set_interval(3000);
    Timer_download.set_enabled(true);
    Label_debug_info4.visible = Label_debug_info3.visible = Label_debug_info2.visible = false;
    Download_List_Design();

    // 5.
    TabSheet3.tab_visible = Edition == kEditionBMW || Edition == kEditionAutoUpdate;
    TabSheet1.caption = Msg_B(0);
    TabSheet2.caption = Msg_B(1);
    TabSheet_Print.caption = Msg_B(2);
    Button_printscreen.caption = Msg_B(10);
    Button_printscreen_delete.caption = Msg_A(72);
    Label_network_status.caption = Msg_B(27);

    // 6.
    if (Edition == kEditionBMW) {
        Edit_BMWProgData_COM_NO.visible = false;
        Button_BMW_ProgramData_AutoDetect.visible = false;
        TabSheet1.tab_visible = false;
        TabSheet2.tab_visible = false;
    }

    // 7.
    Flag_test_busy = false;
    if (Language == kJapanese) {
        for_each_control([](const char*, ControlKind, const char*, Control& c) {
            c.font_charset = kShiftJisCharset;
        });
        Main_Window.font_charset = kShiftJisCharset;
    } else if (Language == kTraditionalChinese || Language == kSimplifiedChinese) {
        for (Control* c :
             {static_cast<Control*>(&TreeView_FAT_IN), static_cast<Control*>(&TreeView_FAT_OUT),
              static_cast<Control*>(&ListView_FAT_IN), static_cast<Control*>(&ListView_FAT_OUT)})
            c->font_charset = kBig5Charset;
        if (Language == kTraditionalChinese) Button_Cus_LoadFile.caption = "載入";
    }

    // 8.
    CheckBox_Debug_fillter.caption = "Fillter";
    CheckBox_Debug_fillter.checked = true;
    Button_Debug_Window_Switch.caption = "Switch off";
    OpenDialog1.initial_dir = Program_Dir;

    // 9.
    Blank_Sector.assign(65536, 0xFF);
    Zero_Sector.assign(65536, 0x00);
    Mapping_Image.clear();
    Card_Image.clear();
    Partner_Save.clear();
    Written_Back.clear();

    // 10.
    Device_Connected = false;
    Operation_Busy = false;
    Debug_Log_On = true;
    Device_Change_Deferred = false;
    StaticText_PROG_Size.caption = StaticText_PROG_FINISH.caption = StaticText_Checksum.caption =
        "00000000";
    for (Control* t : {&StaticText_EraseTime, &StaticText_ProgramTime, &StaticText_VerifyTime,
                       &StaticText_AllTime})
        t->caption.clear();
    for (UpDown* u : {&UpDown_ReadStartAddr, &UpDown_ReadStopAddr}) {
        u->enabled = false;
        u->caption = hex4(u->position);
    }
    Timer2.set_enabled(false);
    Timer1.set_enabled(false);
    for (Control* b : {&Button_Program, &Button_Verify, &Button_CHECK, &Button_Auto, &Button_Read,
                       &Button_QC, &Button_QC_Blank, &Button_QC_Loop, &Button_Erase})
        b->enabled = false;
    Software_Lists_Design();
    Clear_Software_Lists();
    for (Control* b : {&Button_Install, &Button_SelectAll_IN, &Button_ClearAll_IN, &Button_DeleteIN,
                       &Button_DEL, &Button_SelectAll_OUT, &Button_ClearAll_OUT})
        b->enabled = false;

    StaticText_Status1.font_colour = StaticText_Status2.font_colour = kBlue;

    // 11.
    OS_Kind = GetOSVersionInfo();

    // 12.
    for (Control* c : {&FileListBox1, &Panel1, &Button_Copy2Card, &Button1, &Button_CopyAll2Card,
                       &Button_Cus_LoadFile, &Panel1_note, &Button3})
        c->visible = false;
    check_is_newest_version();
    Button_print.visible = false;

    // 13.
    Apply_Edition_Layout(*this);

    // 14.
    Button_ReInitialize.caption = Msg_A(89);
    for (std::size_t n = 22; n <= 66; ++n) Message_Cache[n] = Msg_A(n);
    Label_IN.caption = Msg_A(67);
    Label_OUT.caption = Msg_A(68);
    Label_FreeSpace.caption = Msg_A(69);
    Label_TotalUseSpace.caption = Msg_A(70);
    Label_TotalSelectSpace.caption = Msg_A(71);
    Button_DEL.caption = Msg_A(72);
    Button_SelectAll_OUT.caption = Button_SelectAll_IN.caption = Msg_A(73);
    Button_ClearAll_OUT.caption = Button_ClearAll_IN.caption = Msg_A(74);
    Button_Install.caption = Msg_A(75);
    Button_DeleteIN.caption = Msg_A(76);

    // 15.-16.
    Main_Window.caption = Window_Title;
    Apply_Screen_Size(*this);

    // 17.
    MediaPlayer1.visible = false;
    if (Edition == kEditionBMW) {
        MediaPlayer1.caption = Program_Dir + "01.MP3";
        Panel_BMWProgData_1.width = 1024;
        Panel_BMWProgData_1.height = 760;
        Panel_BMWProgData_1.visible = true;
        Main_Window.width = 1024;
        Main_Window.height = 760 + 50;
        TabSheet3.height = Main_Window.height + 50;
        Panel_BMW_Factory.visible = false;
        PageControl_KDX.active_page = "TabSheet3";
    } else {
        Panel_BMWProgData_1.visible = false;
    }
    Design_BMW_Screen(*this);

    // 18.
    autoupdate_panel_base.visible = false;
    GroupBox5.caption = Msg_B(47);
    GroupBox6.caption = Msg_B(22);
    GroupBox7.caption = Msg_B(23);
    if (Edition == kEditionAutoUpdate) {
        Main_Window.width = 500;
        Main_Window.height = 300;
        Main_Window.sizeable = false;
        Main_Window.maximised = false;
        TabSheet1.tab_visible = TabSheet2.tab_visible = TabSheet_Print.tab_visible = false;
        PageControl_KDX.active_page = "TabSheet3";
        autoupdate_panel_base.visible = true;
        AutoUpdate_Captions(*this);
    }
    Station_Tab_Create();
}

}  // namespace kadexa
