// The port doctor's checks: each looks at the facts of one port (or the whole system) and
// says what is wrong and what to do.
#include "core/device/doctor_checks.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace kadexa {

namespace {

bool contains(const std::vector<unsigned>& ids, unsigned id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The same judgement as the operation log's advice: joining is suggested only for the
// serial-port group.
bool serial_group(const DoctorPort& p) {
    // Terminal is passed whatever p.kind says, because ports known to be something else never
    // reach check_access.
    return is_serial_port_group({PortKind::Terminal, p.owner, p.group, p.mode, ""});
}

// A port the system listed that is not USB, such as a built-in one, still gets its findings, but
// it is never reported as usable and does not suppress "no-port".
bool cartridge_port(const DoctorPort& p) {
    return p.usb || !p.from_system;
}

std::string base_name(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The lambda takes unsigned char because isxdigit is undefined for negative char values.
bool four_hex(const std::string& text) {
    return text.size() == 4 && std::all_of(text.begin(), text.end(),
                                           [](unsigned char c) { return std::isxdigit(c) != 0; });
}

// Named with the port: the rule can be made before the port may be opened.
std::string rule_advice(const DoctorPort& p) {
    return "kadexa-cli doctor --udev-rule --port " + p.path +
           " prints a udev rule that lets whoever is logged in open it (see the README)";
}

// Adds at most one finding, trying the specific causes first: membership not yet active in this
// session, then membership missing, then any other refusal. The early returns keep the general
// text from following a specific one.
void check_access(const DoctorFacts& facts, const DoctorPort& p, std::vector<Finding>& out) {
    if (p.can_open) return;
    // Both group bits are needed: 0660 leaves 0060 and passes, while 0640 leaves 0040, where
    // joining the group would still not allow writing.
    const bool group_rw = (p.mode & 0060) == 0060;
    // A process keeps the groups it was given at login, while the group database changes at once.
    // Comparing the two tells a membership that waits for a new login from one that does not
    // exist.
    const bool in_session = contains(facts.user.process_gids, p.gid);
    const bool in_database = contains(facts.user.member_gids, p.gid);
    const std::string who = facts.user.name.empty() ? "$USER" : facts.user.name;
    // Offered for USB ports only, since udev_rule_for refuses the others.
    const std::string rule = p.usb ? " Or: " + rule_advice(p) + "." : std::string();
    if (group_rw && serial_group(p) && in_database && !in_session) {
        out.push_back({Severity::Blocking, p.path, "group-pending",
                       "You are in the group \"" + p.group +
                           "\" that may open it, but this login session started before you "
                           "were added.",
                       "Log out and in again (or restart). In this terminal alone, \"newgrp " +
                           p.group + "\" works at once."});
        return;
    }
    if (group_rw && serial_group(p) && !in_database) {
        out.push_back(
            {Severity::Blocking, p.path, "not-in-group",
             "Only the group \"" + p.group + "\" may open it (" + mode_text(p.mode) + "), and " +
                 who + " is not in it.",
             "sudo usermod -aG " + p.group + " " + who + ", then log out and in again." + rule});
        return;
    }
    // Also reached when the group is already active in this session and the port still cannot be
    // opened, so advice to join it would not help.
    out.push_back({Severity::Blocking, p.path, "no-access",
                   "It belongs to " + (p.owner.empty() ? std::string("another user") : p.owner) +
                       ", group \"" + p.group + "\", mode " + mode_text(p.mode) + ": " + who +
                       " may not read and write it.",
                   p.usb ? rule_advice(p) + "."
                         : "Run the program as a user who may open it, or change the device's "
                           "permissions."});
}

void check_holder(const DoctorPort& p, std::vector<Finding>& out) {
    if (p.holder.empty()) return;
    // rfind with position 0 matches only at the start, so a holder text with more after the name,
    // such as a pid, still counts.
    if (p.holder.rfind("ModemManager", 0) == 0) {
        out.push_back({Severity::Blocking, p.path, "held",
                       "It is in use by " + p.holder + ", which probes it as a modem.",
                       "Wait a few seconds and run the doctor again. To keep ModemManager "
                       "away for good: " +
                           rule_advice(p) + "."});
        return;
    }
    out.push_back({Severity::Blocking, p.path, "held", "It is in use by " + p.holder + ".",
                   "Close that program, then detect again."});
}

// Every lock that matches the port is looked at, so one port can get several findings here.
void check_locks(const DoctorFacts& facts, const DoctorPort& p, std::vector<Finding>& out) {
    // Locks carry the bare device name, so the directory is cut off: "/dev/ttyUSB0" is compared as
    // "ttyUSB0". The path serves only when no node is known.
    const std::string name = base_name(p.node.empty() ? p.path : p.node);
    for (const DoctorLock& lock : facts.locks) {
        if (lock.port_name != name) continue;
        if (lock.pid && lock.pid_alive) {
            if (!p.holder.empty()) continue;  // already named as its holder
            out.push_back({Severity::Blocking, p.path, "locked",
                           "It is locked by " +
                               (lock.program.empty() ? std::string("a program") : lock.program) +
                               " (pid " + std::to_string(*lock.pid) + ") through " + lock.path +
                               ".",
                           "Close that program, then detect again."});
            continue;
        }
        // Reached when the process has ended or the lock names none. A warning does not block, so
        // the port can still be listed as usable.
        out.push_back({Severity::Warning, p.path, "stale-lock",
                       lock.path + " is left over from " +
                           (lock.pid ? "pid " + std::to_string(*lock.pid) + ", which has ended"
                                     : std::string("a program; it names no process")) +
                           ". Programs that honour lock files will not open the port.",
                       "sudo rm " + lock.path});
    }
}

void check_modem_manager(const DoctorFacts& facts, const DoctorPort& p, std::vector<Finding>& out) {
    // A port already marked to be ignored needs no advice; the rule from udev_rule_line sets that
    // mark through ID_MM_DEVICE_IGNORE.
    if (!facts.modem_manager_running || p.driver != "cdc_acm" || p.modem_manager_ignores) return;
    out.push_back({Severity::Warning, p.path, "modem-manager",
                   "ModemManager is running. It probes cdc_acm ports with AT commands for "
                   "seconds after plug-in, and that disturbs a cartridge.",
                   rule_advice(p) +
                       ", and ModemManager leaves the port alone. Without a mobile modem you "
                       "may also stop it: sudo systemctl disable --now ModemManager"});
}

// The finding has an empty path because it concerns the whole system, not one port.
void check_brltty(const DoctorFacts& facts, std::vector<Finding>& out) {
    if (!facts.brltty_installed) return;
    out.push_back(
        {Severity::Warning, "", "brltty",
         std::string("brltty (the braille display driver) is installed") +
             (facts.brltty_running ? " and running" : "") +
             (facts.brltty_claims_usb_serial
                  ? ". Its udev rules claim common USB-serial adapters, so the cartridge's "
                    "port can vanish a moment after plug-in."
                  : ". It can claim USB-serial adapters, so the cartridge's port may vanish "
                    "after plug-in."),
         "If you use no braille display: sudo apt remove brltty, then plug the cartridge in "
         "again."});
}

}  // namespace

// Collects the findings in the order they are to be read and lists the ports without a blocking
// one. The facts are gathered beforehand; nothing here opens a port.
DoctorReport check_doctor_facts(const DoctorFacts& facts) {
    DoctorReport report;
    // Runs first so that its finding stands before the "no-port" advice, which refers to it with
    // "see above".
    check_brltty(facts, report.findings);
    bool any_cartridge_port = false;
    for (const DoctorPort& p : facts.ports) {
        // Marks where this port's findings begin. Only those from here on decide whether it is
        // blocked, so an earlier port's trouble does not count against it.
        const std::size_t first = report.findings.size();
        // A missing port or a known non-terminal gets one finding and skips the other checks,
        // whose advice would mean nothing for it.
        if (!p.exists) {
            report.findings.push_back({Severity::Blocking, p.path, "missing", "It does not exist.",
                                       p.from_system ? "Plug the cartridge in again."
                                                     : "Start the simulator or correct the "
                                                       "name (--port, KADEXA_PORTS or the "
                                                       "ports setting)."});
        } else if (is_known_non_terminal({p.kind, p.owner, p.group, p.mode, ""})) {
            report.findings.push_back(
                {Severity::Blocking, p.path, "not-terminal",
                 port_open_advice(p.path, OpenError::Other, {p.kind, p.owner, p.group, p.mode, ""}),
                 "Name the cartridge's serial port with --port, KADEXA_PORTS or the ports "
                 "setting."});
        } else {
            check_access(facts, p, report.findings);
            check_holder(p, report.findings);
            check_locks(facts, p, report.findings);
            check_modem_manager(facts, p, report.findings);
        }
        if (!cartridge_port(p)) continue;
        // Set even for a missing or blocked port: the report is then unusable for that port's own
        // reason, without a misleading "no-port" finding.
        any_cartridge_port = true;
        const bool blocked = std::any_of(
            report.findings.begin() + static_cast<std::ptrdiff_t>(first), report.findings.end(),
            [](const Finding& f) { return f.severity == Severity::Blocking; });
        if (!blocked) report.usable_ports.push_back(p.path);
    }
    if (!any_cartridge_port)
        report.findings.push_back(
            {Severity::Blocking, "", "no-port", "No USB serial port is present.",
             std::string("Plug the cartridge in and run the doctor again.") +
                 (facts.brltty_installed ? " If it still does not appear, brltty may have "
                                           "taken it (see above)."
                                         : " If it still does not appear, \"sudo dmesg\" "
                                           "shows whether the USB-serial driver saw it.")});
    report.usable = !report.usable_ports.empty();
    return report;
}

std::optional<std::string> udev_rule_line(const std::string& vendor, const std::string& product) {
    // Exactly four hex digits are required, so no quote or line break can get into the rule:
    // "1a2b" passes, "1a2" and "0x1a" do not.
    if (!four_hex(vendor) || !four_hex(product)) return std::nullopt;
    return "SUBSYSTEM==\"tty\", ATTRS{idVendor}==\"" + vendor + "\", ATTRS{idProduct}==\"" +
           product + "\", TAG+=\"uaccess\", ENV{ID_MM_DEVICE_IGNORE}=\"1\"";
}

std::optional<std::string> udev_rule_for(const DoctorPort& port, std::string& error) {
    // Only a device with both identifiers empty is refused here; with one of them empty it fails
    // in udev_rule_line and gets the other error text.
    if (!port.usb || (port.usb_vendor.empty() && port.usb_product.empty())) {
        error = port.path +
                " is not a USB device (a pseudo-terminal or a built-in serial port): it has no "
                "USB vendor and product for a udev rule to match.";
        return std::nullopt;
    }
    auto line = udev_rule_line(port.usb_vendor, port.usb_product);
    if (!line) {
        error = "the USB identifiers of " + port.path + " cannot be read.";
        return std::nullopt;
    }
    std::string comment = port.path;
    if (!port.usb_name.empty()) comment += " (" + port.usb_name + ")";
    // The name comes from the device: a line break in it must not become a rule of its own.
    for (char& c : comment)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return "# " + comment +
           ": the logged-in user may open it, and ModemManager leaves it alone.\n" + *line + "\n";
}

// Reads a lock file's content as decimal text, with spaces before it and spaces or newlines after
// it, or else as four raw bytes. Text is tried first, so the four characters "1234" mean pid 1234
// and not a binary value.
std::optional<int> parse_lock_pid(std::string_view content) {
    std::size_t i = 0;
    while (i < content.size() && content[i] == ' ') ++i;
    long long value = 0;
    std::size_t digits = 0;
    for (; i < content.size() && std::isdigit(static_cast<unsigned char>(content[i])); ++i) {
        // Ten digits are enough for 2147483647 and cannot overflow value; an eleventh, leading
        // zeros included, rejects the content.
        if (++digits > 10) return std::nullopt;
        value = value * 10 + (content[i] - '0');
    }
    std::size_t rest = i;
    while (rest < content.size() && (content[rest] == '\n' || content[rest] == ' ')) ++rest;
    // Content that is wholly a number is settled here: "0000" is rejected as out of range and not
    // tried again as four raw bytes.
    if (digits > 0 && rest == content.size()) {
        if (value <= 0 || value > 0x7FFFFFFF) return std::nullopt;
        return static_cast<int>(value);
    }
    if (content.size() == 4) {
        const auto byte = [&](std::size_t k) {
            return static_cast<std::uint32_t>(static_cast<unsigned char>(content[k]));
        };
        // The lowest byte comes first: D2 04 00 00 gives 210 + 4 * 256 = 1234.
        const std::uint32_t v = byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
        if (v > 0 && v <= 0x7FFFFFFF) return static_cast<int>(v);
    }
    return std::nullopt;
}

// Formats the nine permission bits as a directory listing does, behind a fixed "c" for a character
// device: 0660 gives "crw-rw----". Higher mode bits are not shown.
std::string mode_text(unsigned mode) {
    std::string text = "c";
    constexpr char kLetters[] = {'r', 'w', 'x'};
    // Runs from the owner's read bit down to the others' execute bit; (8 - bit) % 3 picks the
    // letter, so bit 7 gives index 1, "w".
    for (int bit = 8; bit >= 0; --bit) text += (mode >> bit) & 1u ? kLetters[(8 - bit) % 3] : '-';
    return text;
}

}  // namespace kadexa
