// The port doctor's checks over fixtures: each case changes one fact of a healthy system and
// names the finding, its weight and the advice that must come with it.
#include "core/device/doctor_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace kadexa {
namespace {

// Checks the port doctor's logic on values built in memory, so no cartridge has to be plugged in.
// healthy() returns a fresh set of facts, a row of kCases changes it through its function pointer,
// check_doctor_facts turns it into a report, and the first test compares that report with the row.
// Later tests call the udev rule, lock file and mode text helpers directly. The tests share
// constants but no changing state, so their order does not matter.
constexpr unsigned kDialout = 20;

// A user who may open a cartridge on /dev/ttyACM0 and nothing in the way.
DoctorFacts healthy() {
    DoctorFacts f;
    // gid 20 is in neither gid list although can_open below is true, so a row can produce
    // not-in-group by clearing can_open alone.
    f.user = {"anna", false, {1000, 27}, {"anna", "sudo"}, {1000, 27}};
    DoctorPort p;
    p.path = p.node = "/dev/ttyACM0";
    p.exists = true;
    p.driver = "cdc_acm";
    p.usb = true;
    p.usb_vendor = "1a86";
    p.usb_product = "55d3";
    p.owner = "root";
    p.group = "dialout";
    p.gid = kDialout;
    p.mode = 0660;
    // Access is a stored fact here and does not follow from mode, gid or the user's groups. A row
    // about permissions has to clear it itself; the rows with a holder leave it true and must
    // still come out blocked.
    p.can_open = true;
    f.ports.push_back(p);
    return f;
}

struct Case {
    const char* why;
    void (*change)(DoctorFacts&);
    bool usable;
    const char* code;  // the one finding expected, or "" for none
    Severity severity;
    const char* text;        // part of its text
    const char* advice;      // part of its advice
    // The test has to skip an empty string here: find("") returns 0, so the comparison with npos
    // would fail. For text and advice that same 0 makes an empty string match anything.
    const char* not_advice;  // what the advice must not say, or ""
};

// In these rows a Blocking finding goes with usable false and a Warning with usable true. Where
// code is empty, the severity is a filler that is not compared. A row that changes a port changes
// ports[0], the single one healthy() provides.
constexpr Case kCases[] = {
    {"everything fine", [](DoctorFacts&) {}, true, "", Severity::Warning, "", "", ""},
    {"a port in group dialout, the user not in it",
     [](DoctorFacts& f) { f.ports[0].can_open = false; }, false, "not-in-group", Severity::Blocking,
     "\"dialout\"", "sudo usermod -aG dialout anna", ""},
    {"the user added to dialout but not logged in again",
     [](DoctorFacts& f) {
         f.ports[0].can_open = false;
         // gid 20 goes into member_gids while the user's other gid list stays {1000, 27}. That one
         // difference from the row above turns not-in-group into group-pending.
         f.user.member_gids.push_back(kDialout);
     },
     false, "group-pending", Severity::Blocking, "\"dialout\"", "Log out and in again", "usermod"},
    {"a port held by another process, named",
     [](DoctorFacts& f) { f.ports[0].holder = "minicom (pid 4242)"; }, false, "held",
     Severity::Blocking, "minicom (pid 4242)", "Close that program", ""},
    {"ModemManager holding the port while it probes",
     [](DoctorFacts& f) { f.ports[0].holder = "ModemManager (pid 612)"; }, false, "held",
     Severity::Blocking, "ModemManager (pid 612)", "--udev-rule", ""},
    {"ModemManager running with a cdc_acm port",
     [](DoctorFacts& f) { f.modem_manager_running = true; }, true, "modem-manager",
     Severity::Warning, "cdc_acm", "--udev-rule", ""},
    {"ModemManager running, the port told to be ignored",
     [](DoctorFacts& f) {
         f.modem_manager_running = true;
         f.ports[0].modem_manager_ignores = true;
     },
     true, "", Severity::Warning, "", "", ""},
    {"ModemManager running, an FTDI port it does not probe",
     [](DoctorFacts& f) {
         f.modem_manager_running = true;
         f.ports[0].driver = "ftdi_sio";
     },
     true, "", Severity::Warning, "", "", ""},
    {"brltty present and claiming USB-serial adapters",
     [](DoctorFacts& f) {
         f.brltty_installed = true;
         f.brltty_claims_usb_serial = true;
     },
     true, "brltty", Severity::Warning, "claim", "sudo apt remove brltty", ""},
    {"a stale lock file naming a dead pid",
     [](DoctorFacts& f) {
         f.locks.push_back({"/run/lock/LCK..ttyACM0", "ttyACM0", 31337, false, ""});
     },
     true, "stale-lock", Severity::Warning, "pid 31337", "sudo rm /run/lock/LCK..ttyACM0", ""},
    {"a lock file whose content is no pid",
     [](DoctorFacts& f) {
         // The pid is empty, which is also what parse_lock_pid gives for content that is no pid.
         // The lock still counts as stale.
         f.locks.push_back({"/var/lock/LCK..ttyACM0", "ttyACM0", {}, false, ""});
     },
     true, "stale-lock", Severity::Warning, "names no process", "sudo rm /var/lock/LCK..ttyACM0",
     ""},
    {"a live lock by a program that does not hold the port now",
     [](DoctorFacts& f) {
         // No holder is set, so the live lock on its own must make the port unusable.
         f.locks.push_back({"/run/lock/LCK..ttyACM0", "ttyACM0", 777, true, "cu"});
     },
     false, "locked", Severity::Blocking, "cu (pid 777)", "Close that program", ""},
    {"a stale lock of another port",
     [](DoctorFacts& f) {
         f.locks.push_back({"/run/lock/LCK..ttyUSB3", "ttyUSB3", 31337, false, ""});
     },
     true, "", Severity::Warning, "", "", ""},
    {"a port only its owner may open: no group to join",
     [](DoctorFacts& f) {
         f.ports[0].can_open = false;
         f.ports[0].owner = "bert";
         f.ports[0].group = "tty";
         f.ports[0].gid = 5;
         // 0620 gives the group write but not read, so joining tty would not be enough to use the
         // port.
         f.ports[0].mode = 0620;
     },
     false, "no-access", Severity::Blocking, "bert, group \"tty\", mode crw--w----", "--udev-rule",
     "usermod"},
    {"a port of the group root: joining it is not the fix",
     [](DoctorFacts& f) {
         f.ports[0].can_open = false;
         f.ports[0].group = "root";
         f.ports[0].gid = 0;
     },
     false, "no-access", Severity::Blocking, "crw-rw----", "--udev-rule", "usermod"},
    {"a device's own group with read and write counts as the serial-port group",
     [](DoctorFacts& f) {
         f.ports[0].can_open = false;
         f.ports[0].group = "uucp";
         f.ports[0].gid = 10;
     },
     false, "not-in-group", Severity::Blocking, "\"uucp\"", "sudo usermod -aG uucp anna", ""},
    {"a named path that is a regular file",
     [](DoctorFacts& f) {
         f.ports[0].kind = PortKind::Regular;
         f.ports[0].usb = false;
         f.ports[0].from_system = false;
     },
     false, "not-terminal", Severity::Blocking, "a regular file, not a terminal", "--port", ""},
    {"only a built-in serial port",
     [](DoctorFacts& f) {
         f.ports[0].path = f.ports[0].node = "/dev/ttyS0";
         f.ports[0].usb = false;
         // exists and can_open stay true from healthy(), yet a port that is not USB must not count
         // as usable.
         f.ports[0].driver = "serial";
     },
     false, "no-port", Severity::Blocking, "No USB serial port", "Plug the cartridge in", ""},
    {"a named port that has gone (a stopped simulator)",
     [](DoctorFacts& f) {
         f.ports[0] = DoctorPort{};
         f.ports[0].path = "/tmp/kadexa-card";
         f.ports[0].from_system = false;
     },
     false, "missing", Severity::Blocking, "does not exist", "KADEXA_PORTS", ""},
};

TEST(DoctorChecks, EachProblemIsFoundWithItsAdvice) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        DoctorFacts facts = healthy();
        c.change(facts);
        const DoctorReport report = check_doctor_facts(facts);
        EXPECT_EQ(report.usable, c.usable);
        EXPECT_EQ(report.usable_ports.size(), c.usable ? 1u : 0u);
        if (!*c.code) {
            EXPECT_TRUE(report.findings.empty()) << report.findings.front().code;
            continue;
        }
        // ASSERT and not EXPECT, because front() on an empty vector is undefined. It leaves the
        // whole test, so the rows after a failing one do not run.
        ASSERT_EQ(report.findings.size(), 1u);
        const Finding& f = report.findings.front();
        EXPECT_EQ(f.code, c.code);
        EXPECT_EQ(f.severity, c.severity);
        EXPECT_NE(f.text.find(c.text), std::string::npos) << f.text;
        EXPECT_NE(f.advice.find(c.advice), std::string::npos) << f.advice;
        if (*c.not_advice) {
            EXPECT_EQ(f.advice.find(c.not_advice), std::string::npos) << f.advice;
        }
    }
}

TEST(DoctorChecks, OneUsablePortIsEnoughAndEachPortKeepsItsFindings) {
    DoctorFacts facts = healthy();
    DoctorPort held = facts.ports[0];
    held.path = held.node = "/dev/ttyACM1";
    held.holder = "screen (pid 99)";
    // The held port goes first, so a check that stopped at the first port, or let one blocked port
    // decide for all, would fail here.
    facts.ports.insert(facts.ports.begin(), held);
    const DoctorReport report = check_doctor_facts(facts);
    EXPECT_TRUE(report.usable);
    EXPECT_EQ(report.usable_ports, std::vector<std::string>{"/dev/ttyACM0"});
    ASSERT_EQ(report.findings.size(), 1u);
    EXPECT_EQ(report.findings[0].port, "/dev/ttyACM1");
}

TEST(DoctorChecks, AUdevRuleNeedsAUsbParentWithPlainIdentifiers) {
    DoctorPort pty;
    pty.path = "/tmp/kadexa-card";
    pty.node = "/dev/pts/4";
    pty.exists = true;
    std::string error;
    EXPECT_FALSE(udev_rule_for(pty, error));
    EXPECT_NE(error.find("/tmp/kadexa-card is not a USB device"), std::string::npos) << error;

    DoctorPort usb = healthy().ports[0];
    usb.usb_name = "QinHeng USB Single Serial";
    const auto rule = udev_rule_for(usb, error);
    ASSERT_TRUE(rule);
    EXPECT_NE(rule->find("ATTRS{idVendor}==\"1a86\", ATTRS{idProduct}==\"55d3\""),
              std::string::npos);
    EXPECT_NE(rule->find("TAG+=\"uaccess\""), std::string::npos);
    EXPECT_NE(rule->find("ENV{ID_MM_DEVICE_IGNORE}=\"1\""), std::string::npos);

    // The name comes from the device too: it stays inside the comment line.
    usb.usb_name = "Evil\nRUN+=\"/bin/sh\"\r";
    const auto quoted = udev_rule_for(usb, error);
    ASSERT_TRUE(quoted);
    // One newline ends the comment line and one ends the rule; a newline kept from the name would
    // make three.
    EXPECT_EQ(std::count(quoted->begin(), quoted->end(), '\n'), 2) << *quoted;
    EXPECT_EQ(quoted->find("\nRUN"), std::string::npos) << *quoted;

    // The identifiers come from the device: anything but four hex digits stays out of a rule.
    for (const char* vendor : {"1a8\"", "1a86\", RUN+=\"x", "", "1a8", "1a86a"}) {
        // The product id stays valid, so the vendor alone causes the refusal. 1a8" has four
        // characters and 1a86a is all hex digits, so neither a length test nor a digit test is
        // enough by itself.
        SCOPED_TRACE(vendor);
        usb.usb_vendor = vendor;
        EXPECT_FALSE(udev_rule_for(usb, error));
    }
}

TEST(DoctorChecks, TheShippedTemplateIsThePrintedRule) {
    std::ifstream in(std::string(KADEXA_SOURCE_DIR) + "/packaging/60-kadexa.rules");
    ASSERT_TRUE(in);
    std::string line, rule;
    // The last line that is neither empty nor a comment wins, so the template has to keep its rule
    // on one line.
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#') rule = line;
    for (const auto& [placeholder, value] :
         {std::pair{"@VENDOR@", "1a86"}, std::pair{"@PRODUCT@", "55d3"}}) {
        const auto at = rule.find(placeholder);
        ASSERT_NE(at, std::string::npos) << rule;
        rule.replace(at, std::string(placeholder).size(), value);
    }
    EXPECT_EQ(rule, udev_rule_line("1a86", "55d3").value());
}

TEST(DoctorChecks, LockFileContentGivesAPidOrNothing) {
    struct LockCase {
        const char* why;
        std::string content;
        std::optional<int> pid;
    };
    // Both text and a raw four-byte int are accepted. The bytes 92 10 00 00 read little-endian are
    // 0x1092 = 4096 + 146 = 4242, and the explicit length 4 keeps their zero bytes in the string.
    // The text "4242" is four bytes long too, so size alone cannot tell the two forms apart.
    const LockCase cases[] = {
        {"HDB style, padded", "      4242\n", 4242},
        {"plain digits", "4242", 4242},
        {"binary int", std::string("\x92\x10\x00\x00", 4), 4242},
        {"empty", "", std::nullopt},
        {"text", "minicom\n", std::nullopt},
        {"digits then text", "42 x\n", std::nullopt},
        {"too many digits", "123456789012\n", std::nullopt},
        {"pid zero", "0\n", std::nullopt},
        {"negative", "-5\n", std::nullopt},
        {"binary beyond pid range", std::string("\xff\xff\xff\xff", 4), std::nullopt},
    };
    for (const LockCase& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(parse_lock_pid(c.content), c.pid);
    }
}

TEST(DoctorChecks, ModeTextReadsLikeLs) {
    EXPECT_EQ(mode_text(0660), "crw-rw----");
    // The digits 6, 2 and 0 become rw-, -w- and ---. The leading c is expected although the
    // argument holds permission bits alone.
    EXPECT_EQ(mode_text(0620), "crw--w----");
    EXPECT_EQ(mode_text(0777), "crwxrwxrwx");
}

}  // namespace
}  // namespace kadexa
