// Binding the platform's port list and device notices, and the notice handler that arms the
// detection timer.
#include "core/app/message_ids.h"
#include "core/device/detect_state.h"
#include "core/device/port_list.h"
#include "core/device/port_source.h"
#include "core/window/tform_main.h"

namespace kadexa {

void TForm_MAIN::Device_Attach(const Platform& platform) {
    detection().Port_Source = platform.ports;
    detection().Port_Names = platform.port_names;
    detection().Only_Named_Ports = platform.only_named_ports;
    detection().Port_Facts = platform.port_facts;
    detection().Make_Probe_Port = platform.make_port;
    CheckBox_write_to_here.caption = "Write_to_here";
    detection().WinCallBackOBJ1.attach(
        platform.notifier, [this](const OsMessage& m) { WinCallBackOBJ1OsCallBack(m); });
}

void TForm_MAIN::WinCallBackOBJ1OsCallBack(const OsMessage& Message) {
    if (Message.Msg != kDeviceChangeMessage) return;
    if (Message.WParam != kDevNodesChanged && Message.WParam != kDeviceArrival &&
        Message.WParam != kDeviceRemoveComplete)
        return;
    Device_Change_Deferred = false;
    // The cartridge's device went away under a running command: closing its port ends the
    // exchange that waits on it at once, instead of after its try time.
    if (Message.WParam == kDeviceRemoveComplete && Operation_Busy && !Comm1_Gone() &&
        !detection().Comm1_Port_Name.empty() && detection().Port_Facts &&
        detection().Port_Facts(detection().Comm1_Port_Name).kind == PortKind::Missing)
        Comm1->close();
    detection().Port_Watch = false;  // a notice detects at once
    if (Operation_Busy) {
        Device_Change_Deferred = true;
        Timer1.set_enabled(false);
        Timer1.set_interval(100);
    } else {
        Timer1.set_enabled(false);
        UI_Device_status(Message_Cache[msg::kDetecting], kBlack);
        Timer1.set_interval(Device_Connected ? 100 : 1000);
    }
    Timer1.set_enabled(true);
}

std::vector<std::string> TForm_MAIN::Serial_Port_List() {
    if (detection().Only_Named_Ports) return combine_port_list({}, "", detection().Port_Names);
    const std::vector<std::string> system = detection().Port_Source
                                                ? detection().Port_Source->system_ports()
                                                : std::vector<std::string>{};
    return combine_port_list(system, Settings_List.Value("ports"), detection().Port_Names);
}

}  // namespace kadexa
