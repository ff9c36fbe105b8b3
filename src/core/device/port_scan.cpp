// Function_Device: probing every serial port with the identify byte (one after another, or
// all at once when the setting parallel_probe is 1) and taking over the identification of
// the cartridge that answers; and the ports that answer a probe at once.
#include <future>
#include <memory>
#include <optional>

#include "core/app/fault_codes.h"
#include "core/app/message_ids.h"
#include "core/device/detect_state.h"
#include "core/device/identification.h"
#include "core/device/probe_answers.h"
#include "core/link/answer_length.h"
#include "core/link/link.h"
#include "core/link/port_advice.h"
#include "core/link/protocol_constants.h"
#include "core/link/traffic_log.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

LineSettings probe_settings() {
    LineSettings s;
    s.baud = protocol::kProbeBaud;
    s.parity = Parity::Mark;
    s.stop_bits = 1;
    return s;
}

// Nothing of the previous card may show through a new one: every fact the identification
// sets is cleared before the scan, the receive buffer included. The generation stays, so the
// answer passes that generation's receive path.
void reset_detection_facts(TForm_MAIN& f) {
    f.Device_ID.fill(0);
    f.Device_AuxNo_Text.clear();
    f.Device_SN_Text.clear();
    f.Device_SN_Hex.clear();
    f.Device_SectorCount = 1;
    f.Device_TwoChips = false;
    f.Device_FirstChip = 0;
    f.Device_SectorsPerChip = 0;
    f.Device_UnitCount = 0;
    f.Device_UnitCount6 = 0;
    f.MapSector_A = f.MapSector_B = f.MapFirst_A = f.MapFirst_B = f.MapLast_A = f.MapLast_B = 0;
    f.SystemFileName.clear();
    f.detection().Comm1_Port_Name.clear();
    for (Control* c : {&f.StaticText_AuxNo, &f.StaticText_CUST_AuxNo, &f.StaticText_ID,
                       &f.StaticText_CUST_ID, &f.StaticText_Cus_id2})
        c->caption.clear();
    f.link().forget_answer();
}

// Opens port on the probe settings, given what the system says about it; a port that cannot
// be used is explained once.
bool Open_For_Probe(TForm_MAIN& f, SerialPort& comm, const std::string& port,
                    const PortFacts& facts) {
    // Another process's hold counts even where the system would let us in (running as root
    // passes TIOCEXCL); a path that is no terminal is not opened at all.
    OpenResult opened{OpenError::Busy, "held by " + facts.holder};
    if (is_known_non_terminal(facts))
        opened = {OpenError::Other, "not a terminal"};
    else if (facts.holder.empty())
        opened = comm.open(port, probe_settings());
    if (opened.ok()) return true;
    // A missing port is skipped quietly; a busy or forbidden one is explained once in the log
    // and on every scan in the status area, which watches it until it is freed.
    const std::string advice = port_open_advice(port, opened.error, facts);
    if (!advice.empty() &&
        (opened.error == OpenError::Busy || opened.error == OpenError::PermissionDenied))
        f.detection().Port_Blocked.push_back({port, opened.error, advice});
    if (f.detection().Port_Advice_Shown.insert(port).second) {
        if (!advice.empty()) {
            f.Memo1.add(advice);
            f.detection().Port_Advice.push_back(advice);
        } else {
            f.detection().Port_Advice_Shown.erase(port);
        }
    }
    return false;
}

bool Probe_Port(TForm_MAIN& f, const std::string& port) {
    f.loop.pump(10);
    if (!Open_For_Probe(f, *f.Comm1, port,
                        f.detection().Port_Facts ? f.detection().Port_Facts(port) : PortFacts{}))
        return false;
    f.loop.pump(1);
    f.Memo2_Lines_Add(traffic::kTag, "");
    f.Memo2_Lines_Add(traffic::kTag, "< 80 >");
    link::Link& l = f.link();
    l.forget_answer();
    const std::uint8_t identify = protocol::kIdentify;
    l.write({&identify, 1});
    f.loop.pump_until([&l] { return l.reply_received(); },
                      f.loop.now_ms() + protocol::kStandardTryMs);
    f.Comm1->close();
    return l.reply_received() && identify_answer_complete(l.answer());
}

// Every port opened, sent the identify byte and listened to at once, for as long as one
// probe waits; all: until every port answered, else until the winner is known.
std::vector<ProbeAnswer> Probe_At_Once(TForm_MAIN& f, const std::vector<std::string>& ports,
                                       bool all) {
    std::vector<ProbeAnswer> answers(ports.size());
    std::vector<std::unique_ptr<SerialPort>> probes;
    if (!f.detection().Make_Probe_Port) return answers;
    const bool framed = is_framed(f.Device_Generation);
    // Looking for another holder reads every process's descriptors: one port at a time that
    // would cost more than the probe's own wait.
    std::vector<std::future<PortFacts>> facts;
    for (const std::string& port : ports)
        facts.push_back(std::async(std::launch::async, [&f, &port] {
            return f.detection().Port_Facts ? f.detection().Port_Facts(port) : PortFacts{};
        }));
    f.loop.pump(10);
    for (std::size_t i = 0; i < ports.size(); ++i) {
        probes.push_back(f.detection().Make_Probe_Port());
        SerialPort& probe = *probes.back();
        ProbeAnswer& answer = answers[i];
        probe.set_receiver([&answer, framed](const std::uint8_t* data, std::size_t n) {
            probe_receive(answer, framed, {data, n});
        });
        probe.set_answer_length([&answer, framed](std::span<const std::uint8_t> pending) {
            return link::answer_length(probe_receive_state(answer, framed), pending);
        });
        answer.opened = Open_For_Probe(f, probe, ports[i], facts[i].get());
    }
    f.loop.pump(1);
    for (std::size_t i = 0; i < ports.size(); ++i) {
        if (!answers[i].opened) continue;
        f.Memo2_Lines_Add(traffic::kTag, "");
        f.Memo2_Lines_Add(traffic::kTag, "< 80 >");
        answers[i].opened = probes[i]->WriteCommData(&protocol::kIdentify, 1);
    }
    f.loop.pump_until([&] { return probe_settled(answers, all); },
                      f.loop.now_ms() + protocol::kStandardTryMs);
    for (auto& probe : probes) probe->close();
    return answers;
}

bool Parallel_Probe_Wanted(const TForm_MAIN& f) {
    return f.detection().Make_Probe_Port && f.Settings_List.Value("parallel_probe") == "1";
}

// The winner of a probe at once, its answer left where a scan leaves it.
bool Take_Winner(TForm_MAIN& f, const std::vector<std::string>& ports) {
    const std::vector<ProbeAnswer> answers = Probe_At_Once(f, ports, false);
    const std::optional<std::size_t> won = probe_winner(answers);
    if (!won) return false;
    f.link().take_answer(answers[*won].bytes);
    f.detection().Comm1_Port_Name = ports[*won];
    return true;
}

void Apply_Identification(TForm_MAIN& f, const Identification& id) {
    f.Device_Generation = id.generation;
    f.Card_Speed = {};
    f.Device_SectorCount = id.sector_count;
    f.Device_TwoChips = id.two_chips;
    f.Device_FirstChip = 0;
    f.Device_SectorsPerChip = id.sectors_per_chip;
    f.Device_UnitCount = id.unit_count;
    f.Device_UnitCount6 = id.unit_count6;
    f.MapSector_A = id.map_sector_a;
    f.MapSector_B = id.map_sector_b;
    f.MapFirst_A = id.map_first_a;
    f.MapFirst_B = id.map_first_b;
    f.MapLast_A = id.map_last_a;
    f.MapLast_B = id.map_last_b;
    if (id.generation == Generation::KDX5 || id.generation == Generation::KDX6_Pre_Command)
        f.SystemFileName = "SYSTEM";

    const std::string shown_serial =
        id.generation == Generation::KDX3
            ? kdx3_serial_display({f.Device_ID[4], f.Device_ID[5], f.Device_ID[6], f.Device_ID[7]})
            : f.Device_SN_Text;
    f.StaticText_AuxNo.caption = f.StaticText_CUST_AuxNo.caption = f.Device_AuxNo_Text;
    f.StaticText_ID.caption = f.StaticText_CUST_ID.caption = f.StaticText_Cus_id2.caption =
        shown_serial;
    for (const auto& line : id.memo_lines) f.Memo1.add(line);

    if (id.send_command_mode) {
        const std::uint8_t enter = protocol::kEnterCommandMode;
        f.link().send_raw({&enter, 1}, {});
    }
    if (id.gen6_parameters) {
        f.KDX6_Decide_parameters();
        // The installer display names the production card only, not the test card.
        if (!id.send_command_mode) f.BMWProgData_UI(2, f.Device_SN_Text);
    }
}

}  // namespace

bool TForm_MAIN::Function_Device() {
    const std::vector<std::string> ports = Serial_Port_List();
    for (Control* b : {&Button_Erase, &Button_Program, &Button_Verify, &Button_CHECK, &Button_Auto,
                       &Button_Read, &Button_QC, &Button_QC_Blank, &Button_QC_Loop})
        b->enabled = false;
    UI_Device_status(Message_Cache[msg::kDetecting], kBlack);
    StaticText_Status2.caption.clear();
    link().packet_mode();
    reset_detection_facts(*this);
    detection().Port_Advice.clear();
    detection().Port_Blocked.clear();

    ProgressBar& progress = Form_Wait.ProgressBar_Wait;
    bool found = false;
    if (Comm1 && Parallel_Probe_Wanted(*this)) {
        found = Take_Winner(*this, ports);
    } else {
        for (std::size_t index = ports.size(); Comm1 && index-- > 0;) {
            if (Probe_Port(*this, ports[index])) {
                detection().Comm1_Port_Name = ports[index];
                found = true;
                break;
            }
            progress.position = static_cast<int>(
                (ports.size() - index - 1) * static_cast<std::size_t>(progress.max) / ports.size());
        }
    }
    if (!found) {
        progress.position = progress.max;
        return false;
    }

    const std::span<const std::uint8_t> answer = link().answer();
    std::copy(link().rx().begin() + 2, link().rx().begin() + 10, Device_ID.begin());
    const std::span<const std::uint8_t> aux(Device_ID.data(), 4), serial(Device_ID.data() + 4, 4);
    Device_AuxNo_Text = hex_bytes_text(aux);
    Device_SN_Text = hex_bytes_text(serial);
    Device_SN_Hex = hex_bytes_compact(serial);
    SystemFileName = "OBDII";

    const Identification id = identify_cartridge(answer, Edition);
    if (id.fault == fault::kNotConfigured) {
        Device_Generation = Generation::KDX3;
        Report_Fault(fault::kNotConfigured);
        dialogs.message_box(BoxKind::Warning, "Kadexa",
                            Msg_A(msg::kProgramError) + " " + Message_Cache[msg::kFaultCode] +
                                std::string(fault::kNotConfigured),
                            BoxButtons::Ok);
        return false;
    }
    if (!id.fault.empty()) {
        for (const auto& line : id.memo_lines) Memo1.add(line);  // why, when it is known
        Report_Fault(id.fault);
        dialogs.message_box(BoxKind::Warning, "Kadexa", Message_Cache[msg::kUpdateInstaller],
                            BoxButtons::Ok);
        return false;
    }
    if (!Comm1->open(detection().Comm1_Port_Name, id.line).ok()) return false;
    Apply_Identification(*this, id);
    progress.position = progress.max;
    return true;
}

std::vector<std::string> TForm_MAIN::Answering_Ports() {
    const std::vector<std::string> ports = Serial_Port_List();
    const std::vector<ProbeAnswer> answers = Probe_At_Once(*this, ports, true);
    std::vector<std::string> answering;
    for (std::size_t i = 0; i < ports.size(); ++i)
        if (probe_answered(answers[i])) answering.push_back(ports[i]);
    return answering;
}

}  // namespace kadexa
