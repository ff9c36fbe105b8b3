// The port doctor's judgement: what stands between this user and the cartridge, found from
// facts gathered beforehand, each finding with what to do about it. No system calls here.
// Example: const DoctorReport r = check_doctor_facts(facts); if (!r.usable) print(r.findings);
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/link/port_advice.h"

namespace kadexa {

// One serial port as the system describes it; empty strings where a fact is unknown.
struct DoctorPort {
    std::string path;  // as listed ("/tmp/kadexa-card")
    std::string node;  // the device node it resolves to ("/dev/pts/4")
    bool exists = false;
    PortKind kind = PortKind::Terminal;  // of the node, once it exists
    bool from_system = true;             // found by the system's port list, not named by the user
    std::string driver;                  // "cdc_acm", "ftdi_sio", "ch341"
    bool usb = false;                    // below a USB device
    std::string usb_vendor;              // idVendor, four hex digits
    std::string usb_product;             // idProduct
    std::string usb_serial;
    std::string usb_name;                // manufacturer and product strings
    std::string by_id;                   // "/dev/serial/by-id/usb-..."
    bool modem_manager_ignores = false;  // ID_MM_DEVICE_IGNORE set by a udev rule
    std::string owner;
    std::string group;
    unsigned gid = 0;
    unsigned mode = 0;      // permission bits of the node
    bool can_open = false;  // read and write access for this process
    std::string holder;     // "minicom (pid 1234)" holding it open, or empty
};

// A UUCP-style lock file for a port ("/run/lock/LCK..ttyUSB0").
struct DoctorLock {
    std::string path;
    std::string port_name;   // the device's name in the file name ("ttyUSB0")
    std::optional<int> pid;  // nullopt when the content is not a pid
    bool pid_alive = false;
    std::string program;  // of a live pid, when it can be read
};

struct UserFacts {
    std::string name;
    bool root = false;
    std::vector<unsigned> process_gids;       // what this process runs with
    std::vector<std::string> process_groups;  // their names
    std::vector<unsigned> member_gids;        // what the group database gives at the next login
};

struct DoctorFacts {
    UserFacts user;
    std::vector<DoctorPort> ports;
    std::vector<DoctorLock> locks;
    bool modem_manager_running = false;
    bool brltty_installed = false;
    bool brltty_running = false;
    bool brltty_claims_usb_serial = false;  // its udev rules take common USB-serial adapters
};

enum class Severity { Blocking, Warning };

struct Finding {
    Severity severity = Severity::Blocking;
    std::string port;    // the port's path, or empty for the whole system
    std::string code;    // short stable name: "not-in-group", "group-pending", "held", ...
    std::string text;    // what is wrong
    std::string advice;  // what to do
};

struct DoctorReport {
    std::vector<Finding> findings;
    std::vector<std::string> usable_ports;  // cartridge ports nothing blocks
    bool usable = false;
};

// A cartridge port is a USB port or one the user named; built-in serial ports are listed but
// do not make the system usable.
DoctorReport check_doctor_facts(const DoctorFacts& facts);

// The udev rule for a USB device; nullopt unless both identifiers are four hex digits.
std::optional<std::string> udev_rule_line(const std::string& vendor, const std::string& product);

// The rule for the port a cartridge was found on; error says why there is none.
std::optional<std::string> udev_rule_for(const DoctorPort& port, std::string& error);

// The pid a lock file names: ASCII decimal (HDB style, padded) or a 4-byte binary int (old
// style); nullopt for anything else.
std::optional<int> parse_lock_pid(std::string_view content);

// "crw-rw----" for a character device with the given permission bits.
std::string mode_text(unsigned mode);

}  // namespace kadexa
