// The help text for a port that cannot be used, from what is known about its path.
#include "core/link/port_advice.h"

#include <cstdio>

namespace kadexa {

namespace {

const char* kind_name(PortKind kind) {
    switch (kind) {
        case PortKind::Regular:
            return "a regular file";
        case PortKind::Directory:
            return "a directory";
        case PortKind::Fifo:
            return "a FIFO";
        default:
            return "not a character device";
    }
}

std::string octal_mode(unsigned mode) {
    // The mask leaves at most four octal digits, so the text and its terminator fit; mode 0660
    // prints as "0660".
    char text[8];
    std::snprintf(text, sizeof text, "%04o", mode & 07777u);
    return text;
}

}  // namespace

bool is_serial_port_group(const PortFacts& facts) {
    // With the path unread there is no valid mode to test, so only the name decides, and an empty
    // one counts as dialout.
    if (facts.kind == PortKind::Unknown) return facts.group.empty() || facts.group == "dialout";
    if (facts.group.empty() || facts.group == "root") return false;
    // Both group bits are needed: 0660 & 060 is 060 and passes, 0620 & 060 is 020 and fails.
    // dialout passes whatever the mode.
    return facts.group == "dialout" || (facts.mode & 060u) == 060u;
}

bool is_known_non_terminal(const PortFacts& facts) {
    // Unknown, Missing and Terminal stay out, so those kinds fall through to the advice chosen by
    // the open error.
    return facts.kind == PortKind::Regular || facts.kind == PortKind::Directory ||
           facts.kind == PortKind::Fifo || facts.kind == PortKind::Other;
}

std::string port_open_advice(const std::string& device, OpenError error, const PortFacts& facts) {
    // Tested before the error, so a regular file gets this text even if opening it was denied.
    if (is_known_non_terminal(facts))
        return "Cannot use " + device + ": it is " + kind_name(facts.kind) +
               ", not a terminal. Name the cartridge's serial port (such as /dev/ttyUSB0).";
    switch (error) {
        case OpenError::PermissionDenied: {
            const std::string start = "Cannot open " + device + ": permission denied. ";
            if (is_serial_port_group(facts)) {
                // The group can be empty here only for kind Unknown; is_serial_port_group turns
                // down an empty group for other kinds.
                const std::string group = facts.group.empty() ? "dialout" : facts.group;
                return start + "Add your user to the group \"" + group + "\" (sudo usermod -aG " +
                       group + " $USER), then log in again.";
            }
            return start + "It belongs to " + facts.owner + ":" + facts.group + " with mode " +
                   octal_mode(facts.mode) +
                   "; run the program as its owner or give your user access to it.";
        }
        case OpenError::Busy:
            return "Cannot open " + device + ": it is in use by " +
                   (facts.holder.empty() ? std::string("another program") : facts.holder) +
                   ". Close that program, then detect again.";
        // None, NotFound and Other give an empty string, which means there is no advice to show.
        default:
            return {};
    }
}

}  // namespace kadexa
