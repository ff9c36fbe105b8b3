// The two control states detection ends in: a cartridge ready for work, or none.
#include <algorithm>

#include "core/catalogue/fat_record.h"
#include "core/device/identification.h"
#include "core/tform_main.h"

namespace kadexa {

namespace {

constexpr int kMaxSectorAddress = 32766;

}  // namespace

void TForm_MAIN::Show_Step(Panel& step) {
    for (Panel* p : {&Panel_STEP1, &Panel_STEP2, &Panel_STEP3, &Panel_STEP4}) {
        p->visible = p == &step;
        p->colour = p == &step ? kSilver : kWhite;
    }
}

void TForm_MAIN::UI_Device_Connected() {
    UI_Device_status(Message_Cache[25], kBlue);
    BMWProgData_UI(4, Message_Cache[25]);
    StaticText_Status2.caption.clear();

    Form_Wait.Show();
    Form_Wait.Label_WaitInfo.caption = "Initializing....";
    Form_Wait.ProgressBar_Wait.position = 10;
    Blank_Sector.assign(65536, 0xFF);
    Zero_Sector.assign(65536, 0x00);
    for (int percent = 10; percent <= 100; percent += 10) {
        Form_Wait.ProgressBar_Wait.position = percent;
        loop.pump(0);
    }
    Form_Wait.Close();
    Sector_Table.resize(Device_SectorCount);

    for (Control* b : {&Button_LoadFile, &Button_Erase, &Button_Read, &Button_QC, &Button_QC_Blank,
                       &Button_QC_Loop})
        b->enabled = true;
    const int top = static_cast<int>(std::min<std::uint32_t>(
        std::max<std::uint32_t>(Device_SectorCount, 1) - 1, kMaxSectorAddress));
    for (UpDown* u : {&UpDown_ReadStartAddr, &UpDown_ReadStopAddr}) {
        u->enabled = true;
        u->max = top;
    }
    Show_Step(Panel_STEP2);
    Button_Copy2Card.enabled = false;
    Button1.enabled = false;
    Device_SN_Hex = hex_bytes_compact(std::span<const std::uint8_t>(Device_ID.data() + 4, 4));
}

void TForm_MAIN::UI_Device_Not_Connected() {
    UI_Device_status(Message_Cache[26], kRed);
    BMWProgData_UI(3, Message_Cache[26]);
    for (Control* c :
         {&StaticText_CUST_Device_1, &StaticText_Cus_Card_Status2, &StaticText_Status1}) {
        c->caption = Message_Cache[26];
        c->font_colour = kRed;
    }
    for (Control* b :
         {&Button_LoadFile, &Button_Erase, &Button_Program, &Button_Verify, &Button_CHECK,
          &Button_Auto, &Button_Read, &Button_QC, &Button_QC_Blank, &Button_QC_Loop,
          &Button_Copy2Card, &Button1, &Button_Install, &Button_SelectAll_IN, &Button_ClearAll_IN,
          &Button_DeleteIN, &Button_DEL, &Button_SelectAll_OUT, &Button_ClearAll_OUT})
        b->enabled = false;
    for (UpDown* u : {&UpDown_ReadStartAddr, &UpDown_ReadStopAddr}) {
        u->position = 0;
        u->caption = "0000";
        u->enabled = false;
    }
    for (ProgressBar* p : {&ProgressBar1, &ProgressBar_PROG, &ProgressBar_CHECK, &ProgressBar_LOAD,
                           &ProgressBar2, &ProgressBar3}) {
        p->position = 0;
        p->enabled = false;
    }
    Show_Step(Panel_STEP1);
    Blank_Sector.clear();
    Card_Image.clear();
    Bulk_Stream.clear();
    Load_Image.clear();
    StaticText_PROG_Size.caption = StaticText_PROG_FINISH.caption = StaticText_Checksum.caption =
        "00000000";
    ListView_FAT_IN.clear();
    ListView_FAT_OUT.clear();
    ListView_FAT_PrintScreen.clear();
    TreeView_FAT_IN.clear();
    TreeView_FAT_OUT.clear();
    TreeView_FAT_PrintScreen.clear();
    FatCount_IN = 0;  // the software loaded for installation goes with the card
    FatData_IN.clear();
}

}  // namespace kadexa
