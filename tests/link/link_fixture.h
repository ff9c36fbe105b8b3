// LinkFixture: a window on virtual time whose Comm1 is an in-process port to a scripted peer.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "core/link/in_process_port.h"
#include "core/link/link.h"
#include "support/form_fixture.h"
#include "support/scripted_peer.h"

namespace kadexa::test {

class LinkFixture : public ::testing::Test {
protected:
    FormFixture f;
    InProcessBus bus;
    ScriptedPeer peer;
    InProcessPort port{f.loop, bus};
    TForm_MAIN* form = nullptr;
    // The command a test sends, as callers build theirs.
    std::array<std::uint8_t, protocol::kBufferSize> tx{};

    void SetUp() override {
        bus.attach("COM3", &peer);
        f.comm = &port;
        form = &f.make({.Edition = kEditionCustomer});
        // Keeps the timer from firing while an exchange pumps the loop.
        form->Timer_download.set_enabled(false);
        ASSERT_TRUE(port.open("COM3", {}).ok());
    }

    void set_tx(std::initializer_list<std::uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), tx.begin());
    }
    // The busy indicator brought round to its first step.
    void busy_at_first_step() {
        while (form->link().busy_step() != 0) form->link().advance_busy();
    }
    std::uint64_t now() const { return f.clock.now_ms(); }
    std::string fault_line() const { return form->Message_Cache[63] + "0000"; }
    bool reported_fault() const {
        return form->StaticText_Status2.caption == fault_line() && !form->Memo1.lines.empty() &&
               form->Memo1.lines.back() == fault_line();
    }
};

}  // namespace kadexa::test
