// The two control states detection ends in: a cartridge ready for work, or none.
#include "core/device/detect_ui.h"

#include <algorithm>

#include "core/app/message_ids.h"
#include "core/device/detect_state.h"
#include "core/device/identification.h"
#include "core/link/link.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

constexpr int kMaxSectorAddress = 32766;

}  // namespace

// Panels are compared by address, so a panel other than these four would hide them all.
void TForm_MAIN::Show_Step(Panel& step) {
    for (Panel* p : {&Panel_STEP1, &Panel_STEP2, &Panel_STEP3, &Panel_STEP4}) {
        p->visible = p == &step;
        p->colour = p == &step ? kSilver : kWhite;
    }
}

// Device_SectorCount and Device_ID must be filled before the call: the table size, the address
// range and the serial text are derived from them.
void UI_Device_Connected(TForm_MAIN& f) {
    f.UI_Device_status(f.Message_Cache[msg::kDeviceExist], kBlue);
    f.BMWProgData_UI(4, f.Message_Cache[msg::kDeviceExist]);
    f.StaticText_Status2.caption.clear();

    f.Form_Wait.Show();
    // Set after Show, which empties the label.
    f.Form_Wait.Label_WaitInfo.caption = "Initializing....";
    f.Form_Wait.ProgressBar_Wait.position = 10;
    f.Blank_Sector.assign(65536, 0xFF);
    f.Zero_Sector.assign(65536, 0x00);
    for (int percent = 10; percent <= 100; percent += 10) {
        f.Form_Wait.ProgressBar_Wait.position = percent;
        // Each pass gives the event loop a turn, so a device notice can arrive in here. Under
        // Function_Detect, Operation_Busy is still set and the notice is only deferred.
        f.loop.pump(0);
    }
    f.Form_Wait.Close();
    // resize keeps the records already present and default-fills only the added ones.
    f.Sector_Table.resize(f.Device_SectorCount);

    for (Control* b : {&f.Button_LoadFile, &f.Button_Erase, &f.Button_Read, &f.Button_QC,
                       &f.Button_QC_Blank, &f.Button_QC_Loop})
        b->enabled = true;
    // The inner max stops a count of 0 from wrapping in the unsigned subtraction: 0 gives 0, 1024
    // gives 1023, and 65536 is capped at 32766.
    const int top = static_cast<int>(std::min<std::uint32_t>(
        std::max<std::uint32_t>(f.Device_SectorCount, 1) - 1, kMaxSectorAddress));
    for (UpDown* u : {&f.UpDown_ReadStartAddr, &f.UpDown_ReadStopAddr}) {
        u->enabled = true;
        u->max = top;
    }
    f.Show_Step(f.Panel_STEP2);
    f.Button_Copy2Card.enabled = false;
    f.Button1.enabled = false;
    // Bytes 4 to 7 are the serial number; save_backup builds its file names from this text.
    f.Device_SN_Hex = hex_bytes_compact(std::span<const std::uint8_t>(f.Device_ID.data() + 4, 4));
}

void UI_Device_Not_Connected(TForm_MAIN& f) {
    f.UI_Device_status(f.Message_Cache[msg::kDeviceNotExist], kRed);
    f.BMWProgData_UI(3, f.Message_Cache[msg::kDeviceNotExist]);
    for (Control* c :
         {&f.StaticText_CUST_Device_1, &f.StaticText_Cus_Card_Status2, &f.StaticText_Status1}) {
        c->caption = f.Message_Cache[msg::kDeviceNotExist];
        c->font_colour = kRed;
    }
    for (Control* b :
         {&f.Button_LoadFile, &f.Button_Erase, &f.Button_Program, &f.Button_Verify, &f.Button_CHECK,
          &f.Button_Auto, &f.Button_Read, &f.Button_QC, &f.Button_QC_Blank, &f.Button_QC_Loop,
          &f.Button_Copy2Card, &f.Button1, &f.Button_Install, &f.Button_SelectAll_IN,
          &f.Button_ClearAll_IN, &f.Button_DeleteIN, &f.Button_DEL, &f.Button_SelectAll_OUT,
          &f.Button_ClearAll_OUT})
        b->enabled = false;
    for (UpDown* u : {&f.UpDown_ReadStartAddr, &f.UpDown_ReadStopAddr}) {
        u->position = 0;
        u->caption = "0000";
        u->enabled = false;
    }
    for (ProgressBar* p : {&f.ProgressBar1, &f.ProgressBar_PROG, &f.ProgressBar_CHECK,
                           &f.ProgressBar_LOAD, &f.ProgressBar2, &f.ProgressBar3}) {
        p->position = 0;
        p->enabled = false;
    }
    f.Show_Step(f.Panel_STEP1);
    f.Blank_Sector.clear();
    f.Card_Image.clear();
    f.link().drop_bulk();
    f.StaticText_PROG_Size.caption = f.StaticText_PROG_FINISH.caption =
        f.StaticText_Checksum.caption = "00000000";
    f.Clear_Software_Lists();  // the software loaded for installation goes with the card
    // Why a port could not be used, where even the customer window shows it.
    std::string why;
    for (const BlockedPort& b : f.detection().Port_Blocked)
        why += (why.empty() ? "" : "\n") + b.advice;
    if (!why.empty()) f.StaticText_Status2.caption = why;
}

}  // namespace kadexa
