// device::SectorIO with no window: a link over the in-process port to the simulated card,
// identified as the scan does it; blocks come back as values, the link's faults as events.
#include "core/device/sector_io.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/build_settings.h"
#include "core/app/clock.h"
#include "core/app/event_loop.h"
#include "core/device/identification.h"
#include "core/device/sector_frames.h"
#include "core/link/in_process_port.h"
#include "core/link/link.h"
#include "support/scripted_peer.h"
#include "support/sim_peer.h"

namespace kadexa::test {
namespace {

using device::Block;

// Steps of 7 run through all 256 byte values before repeating, and the seed shifts the whole run:
// pattern(5) starts 5, 12, 19.
Block pattern(std::uint8_t seed) {
    Block b(protocol::kSectorSize);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7);
    return b;
}

// One simulated card behind a link, identified and at its own line settings.
class CardOnLink {
public:
    // Follows the scan: open at the probing settings, send the identify byte, work out the card
    // from the answer, then reopen at the card's own settings. Nothing else may use the link
    // before this has finished.
    explicit CardOnLink(Generation g) : card_(config_of(g)) {
        bus_.attach("COM3", &card_);
        if (!port_
                 .open("COM3",
                       {.baud = protocol::kProbeBaud, .parity = Parity::Mark, .stop_bits = 1})
                 .ok())
            return;
        // Done before the write so that the answer read below can hold nothing but the reply to
        // this identify byte.
        link_.forget_answer();
        const std::uint8_t identify = protocol::kIdentify;
        link_.write({&identify, 1});
        // The wait takes a point in time, not a duration, so the length of one try is added to the
        // current virtual time.
        link_.wait_for_reply(clock_.now_ms() + protocol::kStandardTryMs);
        id_ = identify_cartridge(link_.answer(), kEditionCustomer);
        // The link asks for this value through its framed event, so setting it here changes the
        // later exchanges; the identify exchange itself ran with framing off.
        framed_ = is_framed(id_.generation);
        // A failed reopen is stored as a fault, so identified() reports it just as it reports an
        // answer that was not recognised.
        if (!port_.open("COM3", id_.line).ok()) id_.fault = "reopen";
    }

    bool identified() const { return id_.fault.empty(); }
    // Built from the link and from the generation and sector count found by the constructor, so
    // the tests check identified() before they ask for it.
    device::SectorIO io() { return {link_, {id_.generation, id_.sector_count}}; }
    sim::Cartridge& cartridge() { return card_.cartridge(); }
    link::Link& link() { return link_; }
    const std::vector<std::string>& faults() const { return faults_; }

private:
    // Called while link_ is being constructed. The handlers capture this and look at the members
    // when they run, not now; the fault handler keeps the code and drops the text.
    link::Events events() {
        link::Events e;
        e.fault = [this](std::string_view code, std::string_view) { faults_.emplace_back(code); };
        e.framed = [this] { return framed_; };
        return e;
    }
    static sim::Config config_of(Generation g) {
        sim::Config c;
        // The simulator numbers generations from one, the enumeration from zero: KDX3 has to
        // become 3.
        c.generation = static_cast<int>(g) + 1;
        return c;
    }

    // Members are constructed in the order they are declared, and these depend on it: the loop
    // takes the clock, the port takes the loop and the bus, and the link takes the port, the loop
    // and the handlers that use framed_ and faults_.
    VirtualClock clock_;
    EventLoop loop_{clock_};
    InProcessBus bus_;
    SimPeer card_;
    InProcessPort port_{loop_, bus_};
    bool framed_ = false;
    std::vector<std::string> faults_;
    link::Link link_{&port_, loop_, events()};
    Identification id_;
};

TEST(SectorIO, EachGenerationGivesItsSectorBackAsABlock) {
    struct Case {
        Generation generation;
        std::uint32_t sector;
        const char* why;
    };
    constexpr Case cases[] = {
        {Generation::KDX1, 5, "generation I: select, both chip halves"},
        {Generation::KDX2, 127, "generation II: the last sector"},
        {Generation::KDX3, 1, "generation III: the system sector's own command"},
        {Generation::KDX3, 700, "generation III"},
        {Generation::KDX4, 9, "generation IV: a physical sector"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        CardOnLink card(c.generation);
        ASSERT_TRUE(card.identified());
        // The seed is the low byte of the sector number, so 700 gives 188 and the five cases all
        // hold different data.
        const Block data = pattern(static_cast<std::uint8_t>(c.sector));
        // Put straight into the flash without using the line, so the test depends on the read path
        // alone.
        card.cartridge().flash().replace(c.sector, 0, data);
        const std::optional<Block> got = card.io().read(c.sector);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, data);
        EXPECT_TRUE(card.faults().empty());
    }
}

TEST(SectorIO, ABlockSentAsItsPacketsReadsBackTheSame) {
    CardOnLink card(Generation::KDX3);
    ASSERT_TRUE(card.identified());
    const Block data = pattern(0x5C);
    const link::Wait wait{protocol::kStandardTotalMs, protocol::kStandardTryMs};
    // The header names sector 40 and must be accepted first; send_block carries data packets and
    // does not say where they belong.
    ASSERT_TRUE(card.link().send_raw(sector::header7(protocol::kProgramSector, 40), wait));
    // An empty result means that the whole block went out; a value means that it did not, as the 0
    // for the 100-byte block below shows.
    EXPECT_EQ(device::send_block(card.link(), data, wait), std::nullopt);
    EXPECT_EQ(card.io().read(40), data);
    EXPECT_EQ(device::send_block(card.link(), Block(100), wait), 0u) << "a short block is refused";
}

TEST(SectorIO, ASectorTheCardCannotAddressIsNotAsked) {
    struct Case {
        Generation generation;
        std::uint32_t sector;
        const char* why;
    };
    // Each number is the first one past a limit. Cut to the width of its field, 256 in a byte or
    // 0x10000 in 16 bits would become 0, so sending it would read the wrong sector instead of
    // failing.
    constexpr Case cases[] = {
        {Generation::KDX1, 128, "generation I: past the card"},
        {Generation::KDX2, 256, "generation II: past the select byte"},
        {Generation::KDX3, 1024, "generation III: past the card"},
        {Generation::KDX4, 0x10000, "generation IV: past the 16-bit number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        CardOnLink card(c.generation);
        ASSERT_TRUE(card.identified());
        // Both checks are needed: a refusal by the card or a missing answer would also give no
        // block, but it would leave a fault behind.
        EXPECT_FALSE(card.io().read(c.sector).has_value());
        EXPECT_TRUE(card.faults().empty()) << "nothing was sent, nothing failed";
    }
}

TEST(SectorIO, ACardThatGoesSilentGivesNoBlockAndSaysWhy) {
    VirtualClock clock;
    EventLoop loop{clock};
    InProcessBus bus;
    // The parts are put together by hand because CardOnLink identifies its card while it is
    // constructed, which a silent peer would not allow.
    ScriptedPeer silent;
    InProcessPort port{loop, bus};
    bus.attach("COM3", &silent);
    ASSERT_TRUE(port.open("COM3", {}).ok());
    std::vector<std::string> faults;
    link::Events events;
    events.fault = [&](std::string_view c, std::string_view) { faults.emplace_back(c); };
    link::Link l{&port, loop, events};
    // The generation and the sector count are supplied here, as no identify answer exists to take
    // them from.
    device::SectorIO io{l, {Generation::KDX3, 1024}};
    EXPECT_FALSE(io.read(3).has_value());
    // Exactly one fault: once the header has failed, the read stops and does not go on to ask for
    // data.
    EXPECT_EQ(faults, std::vector<std::string>{"0000"}) << "the header was not answered";
    EXPECT_TRUE(l.bulk().empty());
}

}  // namespace
}  // namespace kadexa::test
