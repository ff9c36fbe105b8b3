// TestPlatform: the one place tests assemble a Platform. The world is replaced by doubles: an
// environment of the test's own variables, a recorded priority switch and port facts by path.
// Example: TestPlatform w; TForm_MAIN form({}, w.make(clock, loop, dialogs, &port, dir, keys));
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/window/platform.h"

namespace kadexa::test {

class TestPlatform {
public:
    std::map<std::string, std::string> environment;  // every other variable is unset
    std::vector<int> priorities;                     // each nice value the window set
    std::map<std::string, PortFacts> ports;          // facts by path; others: nothing known

    // The doubles refer to this object: it must outlive the window.
    Platform make(Clock& clock, EventLoop& loop, Dialogs& dialogs, SerialPort* comm,
                  const std::string& program_dir, const std::string& config_dir) {
        Platform p;
        p.clock = &clock;
        p.loop = &loop;
        p.dialogs = &dialogs;
        p.comm = comm;
        p.program_dir = program_dir;
        p.config_dir = config_dir;
        p.env = [this](const char* name) -> std::optional<std::string> {
            const auto it = environment.find(name);
            if (it == environment.end()) return std::nullopt;
            return it->second;
        };
        p.set_priority = [this](int nice) { priorities.push_back(nice); };
        p.port_facts = [this](const std::string& device) {
            const auto it = ports.find(device);
            return it == ports.end() ? PortFacts{} : it->second;
        };
        return p;
    }
};

}  // namespace kadexa::test
