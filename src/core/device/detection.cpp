// Detection on the device side: the presence check of a connected cartridge or a port scan,
// and the connected or not-connected control state it ends in. The catalogue read between
// the two is the window's (window/card_detect.cpp).
#include "core/device/detection.h"

#include <unistd.h>

#include "core/app/message_ids.h"
#include "core/device/detect_state.h"
#include "core/device/detect_ui.h"
#include "core/device/sector_helpers.h"
#include "core/link/protocol_constants.h"
#include "core/link/serial_port.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

constexpr int kPortWatchMs = 1000;

bool Presence_Check(TForm_MAIN& f) {
    using namespace protocol;
    // In its command mode generation VI takes the framed command behind a length byte.
    if (f.Device_Generation == Generation::KDX6)
        return Send_Framed(f, {0x02, 0x81, kPresence}, 0, kPresenceTotalMs, kPresenceTryMs);
    return Send_Framed(f, {0x81, kPresence}, 0, kPresenceTotalMs, kPresenceTryMs);
}

}  // namespace

namespace device {

DetectStart begin_detect(TForm_MAIN& f) {
    f.Operation_Busy = true;
    f.Detect_Done = false;
    f.Main_Window.enabled = false;
    // This detection is the one a pending tick would run.
    f.Timer1.set_enabled(false);
    f.detection().Port_Watch = false;

    if (f.Device_Connected) {
        if (Presence_Check(f)) {
            f.UI_Device_status(f.Message_Cache[msg::kDeviceExist], kBlue);
            f.StaticText_Status2.caption.clear();
            f.Main_Window.enabled = true;
            f.Operation_Busy = false;
            f.Detect_Done = true;
            return DetectStart::StillThere;
        }
        if (is_framed(f.Device_Generation))
            Send_Framed(f, {0x81, protocol::kLeave}, 1, protocol::kPresenceTryMs,
                        protocol::kPresenceTryMs);
        f.Device_Connected = false;
        if (f.Comm1) f.Comm1->close();
        return DetectStart::Lost;
    }
    f.Device_AuxNo_Text.clear();
    f.Device_SN_Text.clear();
    for (Control* c : {&f.StaticText_AuxNo, &f.StaticText_CUST_AuxNo, &f.StaticText_ID,
                       &f.StaticText_CUST_ID, &f.StaticText_Cus_id2})
        c->caption.clear();
    f.Memo1.clear();
    f.Last_Fault.clear();
    f.Memo2.clear();
    f.Memo1.font_colour = kBlack;
    f.Software_Loaded = false;
    if (f.Comm1) f.Comm1->close();
    f.Form_Wait.Show();  // showing empties the label: the text goes in afterwards
    f.Form_Wait.Label_WaitInfo.caption = f.Message_Cache[msg::kDetecting];
    f.Form_Wait.ProgressBar_Wait.position = 0;
    f.BMWProgData_UI(1, f.Message_Cache[msg::kDetecting]);
    f.SetPriority(2);
    f.Device_Connected = f.Function_Device();
    f.SetPriority(1);
    f.Form_Wait.ProgressBar_Wait.position = f.Form_Wait.ProgressBar_Wait.max;
    f.Form_Wait.Close();
    return DetectStart::Probed;
}

bool end_detect(TForm_MAIN& f, DetectStart start) {
    // The window comes back on every way out, a failed presence check included.
    f.Main_Window.enabled = true;

    if (f.Device_Connected)
        UI_Device_Connected(f);
    else
        UI_Device_Not_Connected(f);
    // A port another program holds, or one this user may not open, is watched until it is
    // freed; then it is probed again without waiting for a device notice. A card lost may be
    // back already on a new terminal, and its notice came while it still counted as
    // connected: the next tick looks for it.
    f.detection().Port_Watch = !f.Device_Connected && !f.detection().Port_Blocked.empty();
    if (f.detection().Port_Watch || start == DetectStart::Lost) {
        f.Timer1.set_interval(kPortWatchMs);
        f.Timer1.set_enabled(true);
    }
    f.Operation_Busy = false;
    f.Detect_Done = true;
    return f.Device_Connected;
}

}  // namespace device

bool TForm_MAIN::Blocked_Port_Freed() {
    for (const BlockedPort& b : detection().Port_Blocked) {
        if (b.error == OpenError::Busy) {
            if (!detection().Port_Facts || detection().Port_Facts(b.port).holder.empty())
                return true;
        } else if (::access(b.port.c_str(), R_OK | W_OK) == 0) {
            return true;
        }
    }
    return false;
}

bool TForm_MAIN::Device_Port_Lost() const {
    return Device_Connected && Comm1_Gone();
}

}  // namespace kadexa
