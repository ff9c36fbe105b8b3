// Detection on in-process ports: identification of every generation, the port order, the
// faults of unknown cards, the presence check and the device notices.
#include <gtest/gtest.h>

#include "core/device/detect_state.h"
#include "device_fixture.h"

namespace kadexa {
namespace {

using test::Bytes;
using test::DeviceFixture;

// The first byte counts the payload bytes in its low bits and is itself part of the sum: {0x81,
// 0xB0} adds up to 0x131, so 0x31 is appended. The caller supplies that first byte, and nothing
// here checks it against the size. The argument is taken by value, so the caller's bytes stay as
// they were.
Bytes framed(Bytes payload_with_length) {
    std::uint8_t sum = 0;
    for (auto b : payload_with_length) sum = static_cast<std::uint8_t>(sum + b);
    payload_with_length.push_back(sum);
    return payload_with_length;
}

// Each row builds one simulated card, runs a full detection and compares what the window and the
// reopened port hold afterwards. The probe itself goes out at 9600 baud, so the baud checked here
// shows that the port was reopened after the card was recognised.
TEST(Detect, IdentifiesEveryGenerationAndReopensAtItsLineSettings) {
    struct Case {
        int sim_generation;
        std::optional<std::uint8_t> type;
        std::optional<std::uint32_t> units;
        std::uint8_t code;
        std::uint32_t sectors;
        int baud;
        Parity parity;
        std::uint16_t map_a, map_b;
        const char* hardware;
        const char* why;
    };
    // An empty type or units leaves that choice to the simulated card. The map pairs of
    // generations V and VI are the last two units: 8000 units give 7998 and 7999, 60000 give 59998
    // and 59999. Generation V counts 32 sectors fewer than its units, 8000 - 32 = 7968. Generation
    // IV keeps its pair beyond the counted sectors, at 60000 and 60001 after 59999. Both VI rows
    // fit a count rounded up to a multiple of 16384: 60000 gives 65536 and 8000 gives 16384.
    const Case cases[] = {
        {1,
         {},
         {},
         0,
         128,
         115200,
         Parity::None,
         0,
         0,
         "Hardware: Kadexa I",
         "the 11-byte answer of generation I"},
        {2,
         0x81,
         {},
         1,
         256,
         230400,
         Parity::Mark,
         0,
         0,
         "Hardware: Kadexa II",
         "generation II at mark parity"},
        {3, {}, {}, 2, 1024, 230400, Parity::None, 0, 0, "Hardware: Kadexa III", "generation III"},
        {4,
         0x8B,
         {},
         3,
         59999,
         230400,
         Parity::None,
         60000,
         60001,
         "Hardware: Kadexa IV",
         "type 0x8B like 0x8A"},
        {5,
         {},
         8000,
         4,
         7968,
         230400,
         Parity::None,
         7998,
         7999,
         "Hardware: Kadexa V",
         "generation V of 0x1F40 units"},
        {6,
         {},
         60000,
         5,
         65536,
         230400,
         Parity::None,
         59998,
         59999,
         "Hardware: Kadexa VI",
         "generation VI with V >= 60000 ends in command mode"},
        {6, 0x7F, 8000, 5, 16384, 230400, Parity::None, 7998, 7999, "Hardware: Kadexa VI_test",
         "the VI test card keeps the table pairs of generation V and, in command mode, the "
         "aligned unit count of generation VI"},
    };
    // The fixture is built inside the loop, so no port, card or window state carries over from one
    // generation to the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        DeviceFixture f;
        sim::Config config;
        config.type = c.type;
        config.units = c.units;
        auto& card = f.card("COM3", c.sim_generation, config);
        auto& form = f.detected("COM3");
        ASSERT_TRUE(form.Device_Connected);
        EXPECT_TRUE(form.Detect_Done);
        EXPECT_FALSE(form.Operation_Busy);
        EXPECT_TRUE(form.Main_Window.enabled);
        // The code is zero-based while the simulator's generation number starts at 1, so
        // generation VI is code 5. Both must be changed together when a row is added.
        EXPECT_EQ(form.Device_Generation, Generation{c.code});
        EXPECT_EQ(form.Device_SectorCount, c.sectors);
        EXPECT_EQ(form.MapSector_A, c.map_a);
        EXPECT_EQ(form.MapSector_B, c.map_b);
        EXPECT_EQ(f.port.settings().baud, c.baud);
        EXPECT_EQ(f.port.settings().parity, c.parity);
        EXPECT_EQ(f.port.settings().stop_bits, 2);
        EXPECT_TRUE(f.memo1_has(c.hardware));
        EXPECT_EQ(form.Sector_Table.size(), c.sectors);
        EXPECT_EQ(form.StaticText_Status1.caption, "Device EXIST");
        // Code 5 covers both VI rows, so the test card has to end in command mode as well as the
        // regular one.
        if (c.code == 5) {
            EXPECT_TRUE(card.cartridge().command_mode());
        }
    }
}

// The table sectors are counted back from the end of the card: with 0x1F40 = 8000 units the first
// pair is 8000 - 8 = 7992 and 7993, and the last pair starts at 8000 - 2 = 7998.
TEST(Detect, GenerationFiveTablePairsFromItsSize) {
    DeviceFixture f;
    sim::Config config;
    config.units = 0x1F40;
    f.card("COM3", 5, config);
    auto& form = f.detected("COM3");
    EXPECT_EQ(form.MapFirst_A, 7992);
    EXPECT_EQ(form.MapFirst_B, 7993);
    EXPECT_EQ(form.MapLast_A, 7998);
    EXPECT_EQ(form.SystemFileName, "SYSTEM");
}

// The serial 00 01 51 00 is kept whole in the two text fields, while the label shown on three
// controls has RR in front and lacks the 51. The aux bytes go to a control of their own.
TEST(Detect, GenerationThreeSerialShownWithItsRrLabel) {
    DeviceFixture f;
    sim::Config config;
    config.serial = {0x00, 0x01, 0x51, 0x00};
    config.aux = {0x00, 0x00, 0x00, 0x07};
    f.card("COM3", 3, config);
    auto& form = f.detected("COM3");
    EXPECT_EQ(form.Device_SN_Text, "00 01 51 00");
    EXPECT_EQ(form.Device_SN_Hex, "00015100");
    EXPECT_EQ(form.StaticText_ID.caption, "RR 00 01 00");
    EXPECT_EQ(form.StaticText_CUST_ID.caption, "RR 00 01 00");
    EXPECT_EQ(form.StaticText_Cus_id2.caption, "RR 00 01 00");
    EXPECT_EQ(form.StaticText_AuxNo.caption, "00 00 00 07");
    EXPECT_EQ(form.SystemFileName, "OBDII");
}

// The silent port is listed last, so it has to be tried before the card on COM1 is found. Were the
// order reversed, COM1 would answer first and COM2 would see no write.
TEST(Detect, ProbesTheLastListedPortFirst) {
    DeviceFixture f;
    auto& empty = f.silent("COM2");
    auto& card = f.card("COM1", 3);
    auto& form = f.detected("COM1:COM2");
    ASSERT_TRUE(form.Device_Connected);
    // Exactly one write: a port that stays silent gets a single 0x80 and is not retried before the
    // search moves on.
    ASSERT_EQ(empty.writes.size(), 1u);
    EXPECT_EQ(empty.writes[0].bytes, Bytes{0x80});
    EXPECT_EQ(empty.settings_seen.at(0).baud, 9600);
    EXPECT_EQ(empty.settings_seen.at(0).parity, Parity::Mark);
    EXPECT_EQ(empty.settings_seen.at(0).stop_bits, 1);
    EXPECT_EQ(f.port.name(), "COM1");
    EXPECT_TRUE(card.cartridge().identified());
    EXPECT_EQ(form.detection().Comm1_Port_Name, "COM1");
}

// A detection that finds nothing must also clear what an earlier card or file left behind, put the
// controls into their disconnected state and close the port.
TEST(Detect, NoCartridgeLeavesTheNotConnectedState) {
    DeviceFixture f;
    f.silent("COM1");
    auto& form = f.window("COM1:COM9");  // COM9 does not exist: skipped quietly
    // These values stand for a loaded file. They are set after the window is made and before
    // detection, so the checks below prove that detection cleared them.
    form.Software_Loaded = true;
    form.FatCount_IN = 3;
    form.Load_Image.assign(10, 0);
    form.Function_Detect();
    EXPECT_FALSE(form.Software_Loaded);
    EXPECT_EQ(form.FatCount_IN, 0);
    EXPECT_TRUE(form.Load_Image.empty());
    EXPECT_FALSE(form.Device_Connected);
    EXPECT_TRUE(form.Detect_Done);
    EXPECT_EQ(form.StaticText_Status1.caption, "Device not EXIST");
    EXPECT_EQ(form.StaticText_Status1.font_colour, kRed);
    EXPECT_FALSE(form.Button_Erase.enabled);
    EXPECT_TRUE(form.Panel_STEP1.visible);
    EXPECT_FALSE(form.Panel_STEP2.visible);
    EXPECT_TRUE(form.Blank_Sector.empty());
    EXPECT_EQ(form.StaticText_PROG_Size.caption, "00000000");
    EXPECT_TRUE(f.dialogs.boxes.empty()) << "no box when nothing answers";
    EXPECT_FALSE(f.port.is_open());
    EXPECT_EQ(form.BMWP_note1.caption, "Device not exist");
    EXPECT_EQ(form.BMWP_note1.font_colour, kRed);
    EXPECT_FALSE(form.Form_Wait.Window.visible);
    // The progress bar runs to its end even when no card was found, and the wait window is hidden
    // again.
    EXPECT_EQ(form.Form_Wait.ProgressBar_Wait.position, form.Form_Wait.ProgressBar_Wait.max);
}

// Counterpart of the not-connected test: the same panels and sector buffers are checked in their
// opposite state.
TEST(Detect, ConnectedStateEnablesTheFileManager) {
    DeviceFixture f;
    f.card("COM1", 3);
    auto& form = f.detected("COM1");
    for (const Control* b : {&form.Button_LoadFile, &form.Button_Erase, &form.Button_Read,
                             &form.Button_QC, &form.Button_QC_Blank, &form.Button_QC_Loop})
        EXPECT_TRUE(b->enabled);
    // Button1 stays disabled here, although a card is connected and the buttons above are enabled.
    EXPECT_FALSE(form.Button1.enabled);
    EXPECT_TRUE(form.UpDown_ReadStartAddr.enabled);
    // Addresses start at 0, so a generation III card of 1024 sectors has 1023 as its last one.
    EXPECT_EQ(form.UpDown_ReadStopAddr.max, 1023);
    EXPECT_TRUE(form.Panel_STEP2.visible);
    EXPECT_EQ(form.Panel_STEP2.colour, kSilver);
    EXPECT_FALSE(form.Panel_STEP1.visible);
    // The two buffers hold 65536 bytes, one filled with 0xFF and the other with 0x00. Without a
    // card the blank one is empty.
    EXPECT_EQ(form.Blank_Sector, Bytes(65536, 0xFF));
    EXPECT_EQ(form.Zero_Sector, Bytes(65536, 0x00));
    EXPECT_EQ(form.BMW_Factory_note1.caption, "Device exist()");
    EXPECT_EQ(form.BMWP_note1.caption, "Not support this device") << "the installer takes VI only";
    EXPECT_FALSE(form.Form_Wait.Window.visible);
}

// A small card gets its last sector as the limit, but a generation IV card has more sectors than
// the control is given. The maximum then stops at 32766, which still fits a signed 16-bit number.
TEST(Detect, LargeCardsCapTheAddressUpDowns) {
    DeviceFixture f;
    f.card("COM1", 4, [] {
        sim::Config c;
        c.type = 0x8A;
        return c;
    }());
    auto& form = f.detected("COM1");
    EXPECT_EQ(form.UpDown_ReadStartAddr.max, 32766);
}

// window() unticks the filter, so it has to be ticked between window() and Function_Detect(). The
// detected() helper would run the detection with logging on.
TEST(Detect, WithTheFilterTickedAFullDetectionLogsNoTraffic) {
    DeviceFixture f;
    f.card("COM1", 3);
    auto& form = f.window("COM1");
    form.CheckBox_Debug_fillter.checked = true;
    form.Function_Detect();
    ASSERT_TRUE(form.Device_Connected);
    EXPECT_TRUE(form.Memo2.lines.empty());
}

// The card answers with a well-formed frame, so it is the type byte alone that leads to the fault.
// Unlike a silent port, this ends with one warning box, and the fault code shows in both the
// status text and the log.
TEST(Detect, UnknownAndUnconfiguredTypesAreFaultsWithTheirBoxes) {
    struct Case {
        std::uint8_t type;
        const char* fault;
        const char* box;
        const char* why;
    };
    const Case cases[] = {
        {0x86, "Fault code:0001", "Please update new installation software!!", "unknown type"},
        {0x00, "Fault code:0003", "Program error, please contact franchisee! Fault code:0003",
         "not configured"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        DeviceFixture f;
        auto& peer = f.silent("COM1");
        // 0x8A announces ten payload bytes, the last of which is the type. For type 0x86 the bytes
        // add up to 0x258, so the frame ends in 0x58; for type 0x00 it ends in 0xD2.
        peer.replies.push_back(
            test::ScriptedPeer::once(framed({0x8A, 0xC0, 0, 0, 0, 1, 0, 1, 0x2C, 0x5A, c.type})));
        auto& form = f.detected("COM1");
        EXPECT_FALSE(form.Device_Connected);
        EXPECT_EQ(form.StaticText_Status2.caption, c.fault);
        EXPECT_TRUE(f.memo1_has(c.fault));
        ASSERT_EQ(f.dialogs.boxes.size(), 1u);
        EXPECT_EQ(f.dialogs.boxes[0].kind, BoxKind::Warning);
        EXPECT_EQ(f.dialogs.boxes[0].text, c.box);
        EXPECT_FALSE(f.port.is_open()) << "the port stays closed";
        EXPECT_EQ(peer.settings_seen.size(), 1u) << "never reopened at a generation's settings";
    }
}

// COM1 is listed last and is therefore probed first, so COM2 sees no probe while the card answers.
// Its write count can then tell a plain presence check from a new search of the ports.
TEST(Detect, FailedPresenceCheckDisconnectsWithoutProbingAndTheNextNoticeProbes) {
    DeviceFixture f;
    auto& card = f.card("COM1", 1);
    auto& other = f.silent("COM2");
    auto& form = f.detected("COM2:COM1");
    ASSERT_TRUE(form.Device_Connected);
    EXPECT_EQ(form.Device_Generation, Generation::KDX1);
    const std::size_t probes = other.writes.size();
    // The card goes away after the first command of a read.
    card.cartridge().arm_faults(test::unplug_after(1));
    // Arming the fault does not unplug the card by itself. This read supplies the traffic that
    // uses up the one allowed unit, so it fails and leaves the card gone.
    EXPECT_FALSE(form.Function_ReadSector(0, false));
    ASSERT_FALSE(card.connected());

    // The window still counts as connected, so this call checks the known card instead of
    // searching. When that fails it disconnects and stops there; the search waits for the next
    // notice.
    form.Function_Detect();
    EXPECT_FALSE(form.Device_Connected);
    EXPECT_EQ(other.writes.size(), probes) << "no port was probed";
    EXPECT_FALSE(f.port.is_open());
    EXPECT_EQ(f.sent("81 90 "), 1u) << "generation I gets the leave command";
    EXPECT_EQ(form.StaticText_Status1.caption, "Device not EXIST");
    EXPECT_TRUE(form.Main_Window.enabled);

    // With nothing connected an arrival arms the timer at 1000 ms, so 1500 ms of virtual time is
    // enough for the detection to run.
    form.WinCallBackOBJ1OsCallBack({kDeviceChangeMessage, kDeviceArrival, 0, 0});
    f.loop.pump(1500);
    EXPECT_GT(other.writes.size(), probes) << "the next notice probes again";
}

// Three detections in a row on one scripted peer: a good identification, a failed presence check,
// then a two-byte fragment. The last must neither identify a card nor leave the first card's
// serial and aux number on show.
TEST(Detect, AShortAnswerAfterALostCardIsNoIdentificationAndShowsNothingOfTheOldCard) {
    DeviceFixture f;
    auto& peer = f.silent("COM1");
    Bytes identify = framed({0x8A, 0xC0, 0x00, 0x00, 0x00, 0x07, 0x00, 0x01, 0x2C, 0x5A, 0x84});
    bool present = true;
    // The lambda captures identify and present by reference, so changing them later changes the
    // replies. The 0x80 probe is matched before present is looked at: with present false the peer
    // ignores the presence command but would still answer a probe.
    peer.respond = [&](const Bytes& written) -> test::Reply {
        if (written == Bytes{0x80}) return test::ScriptedPeer::once(identify);
        if (!present) return {};
        // The catalogue read at detection: its header taken, a blank sector pulled in 4 KB
        // blocks.
        if (written.size() == 7 && written[0] == 0xA8) return test::ScriptedPeer::once({'Z'});
        if (written == Bytes{0x5A}) return test::ScriptedPeer::once(Bytes(4096, 0xFF));
        // Other commands, the presence check among them, get this short framed reply, which ends
        // in the sum byte 0x31.
        return test::ScriptedPeer::once(framed({0x81, 0xB0}));
    };
    auto& form = f.detected("COM1");
    ASSERT_TRUE(form.Device_Connected);
    ASSERT_EQ(form.Device_Generation, Generation::KDX3)
        << "a generation III card: its first chunk counts";
    ASSERT_EQ(form.Device_AuxNo_Text, "00 00 00 07");

    present = false;
    form.Function_Detect();
    ASSERT_FALSE(form.Device_Connected) << "the presence check failed";

    identify = {0x89, 0xC0};  // a fragment that names generation I
    EXPECT_FALSE(form.Function_Detect());
    EXPECT_FALSE(f.memo1_has("Hardware: Kadexa I"));
    EXPECT_NE(form.Device_Generation, Generation::KDX1) << "not taken as a Kadexa I";
    EXPECT_EQ(form.Device_AuxNo_Text, "");
    EXPECT_EQ(form.Device_SN_Text, "");
    for (const Control* c : {&form.StaticText_AuxNo, &form.StaticText_CUST_AuxNo,
                             &form.StaticText_ID, &form.StaticText_CUST_ID})
        EXPECT_EQ(c->caption, "");
    // The sector count falls back to 1, not 0, when no card is identified.
    EXPECT_EQ(form.Device_SectorCount, 1u);
    EXPECT_TRUE(f.dialogs.boxes.empty()) << "a fragment is no cartridge, not an unknown one";
}

// On a connected card Function_Detect sends one presence command and keeps the port, rather than
// searching again. The sum covers every byte before it: 0x81 + 0x70 = 0xF1, and with the length
// prefix 0x02 it becomes 0xF3.
TEST(Detect, PresenceCheckKeepsAConnectedCartridge) {
    struct Case {
        int generation;
        const char* sent;
        const char* why;
    };
    constexpr Case cases[] = {
        {3, "81 70 F1 ", "the framed presence command"},
        {6, "02 81 70 F3 ", "generation VI in command mode: length-prefixed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        DeviceFixture f;
        f.card("COM1", c.generation);
        auto& form = f.detected("COM1");
        form.StaticText_Status2.caption = "stale";
        // The pattern matches logged lines whose sent bytes end in 80, which is how the one-byte
        // probe appears. The count from the first detection is the baseline, so the later check is
        // for no increase, not for zero.
        const std::size_t probes = f.sent("80 >");
        EXPECT_TRUE(form.Function_Detect());
        EXPECT_EQ(form.StaticText_Status1.caption, "Device EXIST");
        EXPECT_EQ(form.StaticText_Device_1.font_colour, kBlue);
        EXPECT_TRUE(form.StaticText_Status2.caption.empty());
        EXPECT_EQ(f.sent(c.sent), 1u);
        EXPECT_EQ(f.sent("80 >"), probes) << "no port probed";
        EXPECT_TRUE(form.Detect_Done);
        EXPECT_TRUE(form.Main_Window.enabled);
    }
}

// A notice does not detect at once but arms Timer1: after 1000 ms with nothing connected, after
// 100 ms with a card connected or an operation running. During an operation it also sets the
// deferred flag. The last row's 1000 is the interval found on a timer that was not armed.
TEST(DeviceNotice, ArmsDetectionOrDefersItDuringAnOperation) {
    struct Case {
        std::uintptr_t wparam;
        bool busy;
        bool connected;
        bool armed;
        int interval;
        bool deferred;
        const char* why;
    };
    const Case cases[] = {
        {kDeviceArrival, false, false, true, 1000, false, "arrival, nothing connected"},
        {kDeviceRemoveComplete, false, true, true, 100, false, "removal of a connected card"},
        {kDevNodesChanged, false, false, true, 1000, false, "nodes changed"},
        {kDeviceArrival, true, false, true, 100, true, "during an operation: deferred"},
        {0x0018, false, false, false, 1000, false, "another device-change kind"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        DeviceFixture f;
        auto& form = f.window("");
        form.Operation_Busy = c.busy;
        form.Device_Connected = c.connected;
        form.WinCallBackOBJ1OsCallBack({kDeviceChangeMessage, c.wparam, 0, 0});
        EXPECT_EQ(form.Timer1.enabled(), c.armed);
        EXPECT_EQ(form.Timer1.interval(), c.interval);
        EXPECT_EQ(form.Device_Change_Deferred, c.deferred);
    }
    DeviceFixture f;
    auto& form = f.window("");
    // 536 is one below the Windows device-change message, 537. The arrival code in wparam must not
    // count when the message itself is a different one.
    form.WinCallBackOBJ1OsCallBack({536, kDeviceArrival, 0, 0});
    EXPECT_FALSE(form.Timer1.enabled()) << "other window messages are ignored";
}

TEST(DeviceNotice, ANoticeDuringAnOperationIsKeptAndHandledOnceItEnds) {
    DeviceFixture f;
    f.card("COM1", 3);
    auto& form = f.detected("COM1");
    ASSERT_TRUE(form.Device_Connected);
    // A cable wiggle 5 s into an All Erase, which takes the card about 20 s.
    Timer wiggle;
    // The timer switches itself off on its first tick, so exactly one notice is sent. Its being
    // off after the erase proves that the tick came while Button_EraseClick was still running the
    // loop.
    wiggle.attach(f.loop, [&] {
        wiggle.set_enabled(false);
        form.WinCallBackOBJ1OsCallBack({kDeviceChangeMessage, kDeviceArrival, 0, 0});
    });
    wiggle.set_interval(5000);
    wiggle.set_enabled(true);
    form.Button_EraseClick();
    ASSERT_TRUE(f.memo1_has("Erase OK!"));
    ASSERT_FALSE(wiggle.enabled()) << "the notice came during the erase";
    EXPECT_TRUE(form.Device_Change_Deferred);
    EXPECT_EQ(f.sent("81 70 F1 "), 0u) << "no detection in the middle of the erase";

    // The kept notice is handled on a later turn of the loop, so time has to pass after the erase.
    // Handling it clears the deferred flag and costs one presence command.
    f.loop.pump(5000);
    EXPECT_EQ(f.sent("81 70 F1 "), 1u) << "the kept notice checks the card after the erase";
    EXPECT_EQ(f.sent("80 >"), 0u) << "the card is still there: no probe";
    EXPECT_TRUE(form.Device_Connected);
    EXPECT_FALSE(form.Device_Change_Deferred);

    form.WinCallBackOBJ1OsCallBack({kDeviceChangeMessage, kDeviceArrival, 0, 0});
    // 500 ms is enough here because a connected card is checked after the short delay, not after
    // the 1000 ms used when nothing is connected.
    f.loop.pump(500);
    EXPECT_EQ(f.sent("81 70 F1 "), 2u) << "a later notice checks it again";
    EXPECT_TRUE(form.Device_Connected);
}

// The label keeps the text of the last step reached even after the wait window is hidden. A silent
// port therefore leaves it at the search step, while a found card takes it on to initialising with
// the bar at 100.
TEST(Detect, TheWaitWindowShowsEachStepOfADetection) {
    test::DeviceFixture f;
    f.silent("/dev/ttyUSB0");
    auto& form = f.window("/dev/ttyUSB0");
    form.Function_Detect();
    EXPECT_FALSE(form.Device_Connected);
    EXPECT_FALSE(form.Form_Wait.Window.visible);
    EXPECT_EQ(form.Form_Wait.Label_WaitInfo.caption, "Detecting...");

    f.card("/dev/ttyUSB1", 3);
    auto& found = f.window("/dev/ttyUSB1");
    found.Function_Detect();
    ASSERT_TRUE(found.Device_Connected);
    EXPECT_EQ(found.Form_Wait.Label_WaitInfo.caption, "Initializing....");
    EXPECT_EQ(found.Form_Wait.ProgressBar_Wait.position, 100);
}

}  // namespace
}  // namespace kadexa
