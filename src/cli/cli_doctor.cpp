// kadexa-cli doctor: the facts of every port the program would probe, what is wrong with
// them and what to do, as text or JSON; --udev-rule prints the rule for the cartridge's port.
#include "cli/cli_doctor.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>

#include "cli/cli_session.h"
#include "cli/cli_texts.h"
#include "core/device/detect_state.h"
#include "core/device/doctor_checks.h"
#include "core/device/doctor_facts.h"

namespace kadexa::cli {

namespace {

// Collects facts about the ports and the system, has check_doctor_facts judge them, and prints
// both as text or JSON. Facts and report travel side by side: findings and usable ports are
// matched to a port by its path, and a finding with an empty port concerns the system as a whole.
// The udev rule takes another way: a cartridge is looked for first, and the facts of its port, or
// of the named port, become the rule. Reports and rules go to stdout and refusals to stderr, so a
// rule can be redirected into a file.
constexpr std::size_t kWidth = 78;

// text broken into lines of at most kWidth, the first after first_prefix, the others after
// as many spaces.
std::string wrapped(const std::string& first_prefix, const std::string& text) {
    const std::string indent(first_prefix.size(), ' ');
    std::string out = first_prefix, line;
    std::size_t column = first_prefix.size();
    std::size_t start = 0;
    bool line_empty = true;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        start = end + 1;
        // Two spaces in a row give an empty word; skipping it folds them into one.
        if (word.empty()) continue;
        // The 1 is the space before the word: at column 70 a word of 7 characters ends at 78 and
        // stays, one of 8 moves down. The first word of a line is not tested, so a long path runs
        // over the width in one piece and leaves no empty line before it.
        if (!line_empty && column + 1 + word.size() > kWidth) {
            out += "\n" + indent;
            column = indent.size();
            line_empty = true;
        }
        if (!line_empty) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        line_empty = false;
    }
    return out + "\n";
}

// The separator is left out as long as text is empty, so empty items at the front add none: "" and
// "a" give "a".
std::string join(const std::vector<std::string>& items, const char* separator) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : separator) + item;
    return text;
}

// The result points into report.findings, so the report must outlive it and its findings must not
// change meanwhile. An empty port picks the findings that belong to no port.
std::vector<const Finding*> findings_for(const DoctorReport& report, const std::string& port) {
    std::vector<const Finding*> out;
    for (const Finding& f : report.findings)
        if (f.port == port) out.push_back(&f);
    return out;
}

bool usable(const DoctorReport& report, const std::string& port) {
    return std::find(report.usable_ports.begin(), report.usable_ports.end(), port) !=
           report.usable_ports.end();
}

void print_findings(const std::vector<const Finding*>& findings, const char* indent) {
    for (const Finding* f : findings) {
        // The prefix sets the indent of the wrapped lines: two spaces and "problem: " make 11
        // columns. Both labels have 9 characters, so problems and warnings line up.
        std::fputs(wrapped(std::string(indent) +
                               (f->severity == Severity::Blocking ? "problem: " : "warning: "),
                           f->text)
                       .c_str(),
                   stdout);
        std::fputs(wrapped(std::string(indent) + "  fix: ", f->advice).c_str(), stdout);
    }
}

void print_text(const DoctorFacts& facts, const DoctorReport& report) {
    std::printf(tr("User: %s (groups: %s)%s\n"), facts.user.name.c_str(),
                join(facts.user.process_groups, ", ").c_str(),
                facts.user.root ? ", may open every port" : "");
    std::printf(tr("ModemManager: %s\n"), facts.modem_manager_running ? "running" : "not running");
    std::printf(tr("brltty: %s\n"), !facts.brltty_installed ? "not installed"
                                    : facts.brltty_running  ? "installed, running"
                                                            : "installed");
    print_findings(findings_for(report, ""), "");
    for (const DoctorPort& p : facts.ports) {
        const bool cartridge = p.usb || !p.from_system;
        std::printf("\n%s: %s\n", p.path.c_str(),
                    usable(report, p.path) ? "usable"
                    : !cartridge           ? "not a USB port"
                                           : "not usable");
        if (p.exists) {
            if (p.node != p.path) std::printf(tr("  device: %s\n"), p.node.c_str());
            if (!p.driver.empty()) std::printf(tr("  driver: %s\n"), p.driver.c_str());
            if (p.usb)
                std::printf(tr("  USB: %s:%s%s%s%s%s\n"), p.usb_vendor.c_str(),
                            p.usb_product.c_str(), p.usb_name.empty() ? "" : " ",
                            p.usb_name.c_str(), p.usb_serial.empty() ? "" : ", serial ",
                            p.usb_serial.c_str());
            if (!p.by_id.empty()) std::printf(tr("  by-id: %s\n"), p.by_id.c_str());
            std::printf(tr("  access: owner %s, group %s, %s\n"), p.owner.c_str(), p.group.c_str(),
                        mode_text(p.mode).c_str());
        }
        print_findings(findings_for(report, p.path), "  ");
    }
    std::printf("\n%s\n", report.usable ? ("Usable: " + join(report.usable_ports, ", ")).c_str()
                                        : "No cartridge port is usable yet: see the fixes above.");
}

nlohmann::json findings_json(const DoctorReport& report, const std::string& port) {
    // Made an array from the start, so that a port without findings prints [] and not null.
    nlohmann::json list = nlohmann::json::array();
    for (const Finding* f : findings_for(report, port))
        list.push_back({{"severity", f->severity == Severity::Blocking ? "problem" : "warning"},
                        {"code", f->code},
                        {"text", f->text},
                        {"advice", f->advice}});
    return list;
}

void print_json(const DoctorFacts& facts, const DoctorReport& report) {
    nlohmann::json ports = nlohmann::json::array();
    for (const DoctorPort& p : facts.ports) {
        nlohmann::json port = {{"path", p.path},
                               {"device", p.node},
                               {"exists", p.exists},
                               {"named", !p.from_system},
                               {"driver", p.driver},
                               {"by_id", p.by_id},
                               {"owner", p.owner},
                               {"group", p.group},
                               {"mode", mode_text(p.mode)},
                               {"can_open", p.can_open},
                               {"holder", p.holder},
                               {"modem_manager_ignores", p.modem_manager_ignores},
                               {"usable", usable(report, p.path)},
                               {"findings", findings_json(report, p.path)}};
        // The key is present in both cases, with null for a port that is not on USB, so a reader
        // can test the value without first looking for the key.
        port["usb"] = p.usb ? nlohmann::json{{"vendor", p.usb_vendor},
                                             {"product", p.usb_product},
                                             {"serial", p.usb_serial},
                                             {"name", p.usb_name}}
                            : nlohmann::json();
        ports.push_back(std::move(port));
    }
    nlohmann::json locks = nlohmann::json::array();
    // A lock without a known process gets a null pid, which cannot be mistaken for a number.
    for (const DoctorLock& l : facts.locks)
        locks.push_back({{"path", l.path},
                         {"port", l.port_name},
                         {"pid", l.pid ? nlohmann::json(*l.pid) : nlohmann::json()},
                         {"alive", l.pid_alive},
                         {"program", l.program}});
    // The findings at this level are the system-wide ones; those of a port stand inside its own
    // entry.
    const nlohmann::json out = {{"usable", report.usable},
                                {"usable_ports", report.usable_ports},
                                {"user",
                                 {{"name", facts.user.name},
                                  {"root", facts.user.root},
                                  {"groups", facts.user.process_groups}}},
                                {"modem_manager_running", facts.modem_manager_running},
                                {"brltty",
                                 {{"installed", facts.brltty_installed},
                                  {"running", facts.brltty_running},
                                  {"claims_usb_serial", facts.brltty_claims_usb_serial}}},
                                {"lock_files", locks},
                                {"findings", findings_json(report, "")},
                                {"ports", ports}};
    // Replaced, not thrown: a device's name or serial need not be valid UTF-8.
    std::printf("%s\n", out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
}

// The port a cartridge answered on; or, when none answered, the port named with --port as
// long as it cannot be opened yet (a rule is what makes it open).
std::optional<DoctorPort> rule_port(const Options& options, CliSession& session) {
    const bool found = session.detect();
    session.end_progress();
    if (found) return gather_port_facts(session.form().detection().Comm1_Port_Name, !options.port);
    if (!options.port) {
        std::fprintf(
            stderr, tr("kadexa-cli: no cartridge found, so no udev rule: plug it in. When its port "
                       "cannot be opened yet, name it: kadexa-cli doctor --udev-rule --port "
                       "/dev/ttyACM0\n"));
        return std::nullopt;
    }
    DoctorPort port = gather_port_facts(*options.port, false);
    if (!port.exists || (port.can_open && port.holder.empty())) {
        std::fprintf(stderr, tr("kadexa-cli: no cartridge answered on %s, so no udev rule\n"),
                     options.port->c_str());
        return std::nullopt;
    }
    std::fprintf(stderr,
                 tr("kadexa-cli: %s cannot be opened yet, so no cartridge was asked; the rule is "
                    "for its USB device\n"),
                 options.port->c_str());
    return port;
}

int print_udev_rule(const Options& options, CliSession& session) {
    const std::optional<DoctorPort> port = rule_port(options, session);
    if (!port) return kExitNoCartridge;
    std::string error;
    const auto rule = udev_rule_for(*port, error);
    if (!rule) {
        std::fprintf(stderr, tr("kadexa-cli: no udev rule: %s\n"), error.c_str());
        return kExitFailed;
    }
    std::fputs(rule->c_str(), stdout);
    return kExitOk;
}

int run_doctor(const Options& options, bool json, bool rule) {
    if (json && rule) {
        std::fprintf(stderr, tr("kadexa-cli: --udev-rule prints a rule; it takes no --json\n"));
        return kExitUsage;
    }
    CliSession session(options);
    if (rule) return print_udev_rule(options, session);
    const std::vector<std::string> ports = session.form().Serial_Port_List();
    const std::vector<std::string> system =
        options.port ? std::vector<std::string>{} : UdevPortSource().system_ports();
    const DoctorFacts facts = gather_doctor_facts(ports, system);
    const DoctorReport report = check_doctor_facts(facts);
    if (json)
        print_json(facts, report);
    else
        print_text(facts, report);
    return report.usable ? kExitOk : kExitFailed;
}

}  // namespace

void add_doctor_commands(CommandSet& set) {
    const Options& options = set.options();
    // make_shared value-initialises the pair, so both flags start false; first is --json, second
    // --udev-rule. The action's copy of the pointer keeps it alive after this function returns.
    auto flags = std::make_shared<std::pair<bool, bool>>();
    CLI::App& doctor =
        set.add("doctor",
                "check the ports, their access and the programs in the way, and say what to do; "
                "--udev-rule prints the udev rule for the cartridge's USB port",
                [&options, flags] { return run_doctor(options, flags->first, flags->second); });
    doctor.add_flag("--json", flags->first, "print the report as JSON");
    doctor.add_flag("--udev-rule", flags->second, "print the udev rule for the cartridge's port");
}

}  // namespace kadexa::cli
