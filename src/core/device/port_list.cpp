// Choosing and ordering the ports to probe.
#include "core/device/port_list.h"

#include <string.h>

#include <algorithm>
#include <set>

namespace kadexa {

// Turns the tty devices the system reports and the port names people type into ordered name lists.
// Candidates are filtered and sorted, then joined with names split from two colon-separated
// strings, and duplicates are dropped. No function here opens a port or keeps state between calls.
std::vector<std::string> select_system_ports(std::vector<TtyCandidate> candidates) {
    std::erase_if(candidates, [](const TtyCandidate& c) {
        return c.devnode.empty() || !c.has_parent || c.console ||
               (c.uart_type && *c.uart_type == 0);
    });
    std::sort(candidates.begin(), candidates.end(),
              [](const TtyCandidate& a, const TtyCandidate& b) {
                  if (a.usb != b.usb) return !a.usb;
                  // Version order compares digit runs as numbers, so ttyUSB2 comes before
                  // ttyUSB10, where plain text order would reverse them.
                  return strverscmp(a.devnode.c_str(), b.devnode.c_str()) < 0;
              });
    std::vector<std::string> names;
    for (auto& c : candidates) names.push_back(std::move(c.devnode));
    return names;
}

std::vector<std::string> split_port_names(std::string_view text) {
    std::vector<std::string> names;
    while (!text.empty()) {
        const std::size_t colon = text.find(':');
        const std::string_view name = text.substr(0, colon);
        if (!name.empty()) names.emplace_back(name);
        // Without this exit, npos + 1 would wrap to 0, remove nothing and loop forever on the last
        // name.
        if (colon == std::string_view::npos) break;
        text.remove_prefix(colon + 1);
    }
    return names;
}

std::vector<std::string> combine_port_list(const std::vector<std::string>& system_ports,
                                           std::string_view setting_ports,
                                           std::string_view env_ports) {
    std::vector<std::string> all = system_ports;
    for (auto& n : split_port_names(setting_ports)) all.push_back(std::move(n));
    for (auto& n : split_port_names(env_ports)) all.push_back(std::move(n));
    std::vector<std::string> kept;
    std::set<std::string> seen;
    // Walking backwards meets the latest copy first: a, b, a is kept as a, b and then reversed to
    // b, a.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (seen.insert(*it).second) kept.push_back(*it);
    std::reverse(kept.begin(), kept.end());
    return kept;
}

}  // namespace kadexa
