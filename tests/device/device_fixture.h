// DeviceFixture: a window on virtual time whose ports are in-process, each carrying a
// simulated cartridge or a scripted peer; the traffic log shows every exchange.
#pragma once

#include <algorithm>
#include <memory>
#include <string>

#include "core/link/in_process_port.h"
#include "support/form_fixture.h"
#include "support/gen6_card.h"
#include "support/scripted_peer.h"
#include "support/sim_peer.h"

namespace kadexa::test {

// Faults to arm on a detected card, counted from then on.
inline sim::Faults drop_unit(std::uint64_t n) {
    sim::Faults f;
    f.drop_unit = n;
    return f;
}
inline sim::Faults unplug_after(std::uint64_t n) {
    sim::Faults f;
    f.unplug_after = n;
    return f;
}
inline sim::Faults bad_sums(std::uint64_t n) {
    sim::Faults f;
    f.bad_sums = n;
    return f;
}

class DeviceFixture : public FormFixture {
public:
    InProcessBus bus;
    InProcessPort port{loop, bus};
    std::vector<std::unique_ptr<SimPeer>> cards;
    std::vector<std::unique_ptr<ScriptedPeer>> scripted;

    DeviceFixture() {
        make_port = [this] { return std::make_unique<InProcessPort>(loop, bus); };
    }
    ~DeviceFixture() { form.reset(); }

    // A generation-VI card carries a formatted file system unless blank is asked for.
    SimPeer& card(const std::string& name, int generation, sim::Config config = {},
                  bool blank = false) {
        config.generation = generation;
        cards.push_back(std::make_unique<SimPeer>(config));
        bus.attach(name, cards.back().get());
        if (generation == 6 && !blank) format_gen6(cards.back()->cartridge());
        return *cards.back();
    }
    ScriptedPeer& silent(const std::string& name) {
        scripted.push_back(std::make_unique<ScriptedPeer>());
        bus.attach(name, scripted.back().get());
        return *scripted.back();
    }
    // The window with ports (colon-separated, probed last first) and the traffic log on.
    TForm_MAIN& window(const std::string& ports, BuildSettings build = {}) {
        comm = &port;
        TForm_MAIN& f = make(build);
        f.Settings_List.Set_Value("ports", ports);
        f.CheckBox_Debug_fillter.checked = false;
        return f;
    }
    TForm_MAIN& detected(const std::string& ports, BuildSettings build = {}) {
        TForm_MAIN& f = window(ports, build);
        f.Function_Detect();
        return f;
    }
    // Traffic lines of sent bytes that contain hex ("A7 00 01 ").
    std::size_t sent(const std::string& hex) const {
        return static_cast<std::size_t>(std::count_if(
            form->Memo2.lines.begin(), form->Memo2.lines.end(), [&](const std::string& l) {
                return l.rfind("< ", 0) == 0 && l.find(hex) != std::string::npos;
            }));
    }
    bool memo1_has(const std::string& line) const {
        const auto& lines = form->Memo1.lines;
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

}  // namespace kadexa::test
