// The logo writer: the start-up set for the tool's serial lands in the reserved sectors of
// generation V or the system space of VI, and the card's catalogue and mapping stay as they were.
#include <gtest/gtest.h>

#include <fstream>

#include "core/catalogue/mapping_allocation.h"
#include "core/factory/logo_read_back.h"
#include "core/factory/startup_set.h"
#include "core/link/protocol_constants.h"
#include "run_fixture.h"
#include "sim/gen6_commands.h"

namespace kadexa {
namespace {

using test::Bytes;

class LogoFixture : public test::RunFixture {
public:
    // A card of generation gen with serial, units and the given blocks, detected through the
    // relay; the flash writes are recorded from then on, and both sets lie beside the program.
    TForm_MAIN& detect_card(int gen, std::array<std::uint8_t, 4> serial, std::uint32_t units,
                            const test::CardBlocks& blocks = {}) {
        sim::Config c;
        c.serial = serial;
        c.units = units;
        test::SimPeer& peer = card("CARD", gen, c);
        sim = &peer;
        // The image has to be in the flash before detection, which reads the card's catalogue and
        // mapping from it.
        if (!blocks.empty()) test::load_card_image(peer.cartridge().flash(), blocks);
        relay = std::make_unique<test::Relay>(peer);
        bus.attach("COM1", relay.get());
        TForm_MAIN& f = detected("COM1");
        // Attached after the image is loaded and the card detected, so writes.blocks holds what
        // the test itself causes and can be compared with an exact list.
        sim->cartridge().flash().set_backing(&writes);
        // Both sets are present, so choosing the wrong one shows up as wrong bytes on the card
        // instead of a missing file.
        for (int n = 1; n <= 2; ++n) {
            std::ofstream out(f.Program_Dir + factory::startup_set_file(n), std::ios::binary);
            const Bytes set = factory::make_startup_set(n);
            out.write(reinterpret_cast<const char*>(set.data()),
                      static_cast<std::streamsize>(set.size()));
        }
        return f;
    }
    // The key is the physical sector for generation V, and kSystemSpaceKey plus the unit for the
    // system space of VI.
    Bytes flash_block(std::uint64_t key) const { return sim->cartridge().flash().read_block(key); }
};

TEST(StartupSet, SerialRangesPickTheirSetBoundsIncluded) {
    struct Case {
        const char* serial;
        std::optional<int> set;
        const char* why;
    };
    // Bounds are probed from both sides: 00 01 7F FF is out and 00 01 80 00 is in. The third and
    // fourth ranges share the prefix 00 03 F4 and split at 80, so F4 7F gives set 2 and F4 80
    // gives set 1.
    constexpr Case kCases[] = {
        {"00 01 80 00", 1, "first range, low bound"},
        {"00 01 9F FF", 1, "first range, high bound"},
        {"00 01 7F FF", std::nullopt, "just below the first range"},
        {"00 01 A0 00", std::nullopt, "just above the first range"},
        {"00 03 00 00", 2, "second range, low bound"},
        {"00 03 0F FF", 2, "second range, high bound"},
        {"00 03 F4 80", 1, "third range, low bound"},
        {"00 03 F4 FF", 1, "third range, high bound"},
        {"00 03 F4 00", 2, "fourth range, low bound"},
        {"00 03 F4 7F", 2, "fourth range, high bound"},
        {"00 03 10 00", 2, "fifth range, low bound"},
        {"00 03 1F FF", 2, "fifth range, high bound"},
        {"00 03 20 00", std::nullopt, "between the fifth and the third range"},
        {"00 03 F5 00", std::nullopt, "above the third range"},
        {"", std::nullopt, "no serial read"},
        {"00 01 80", std::nullopt, "a cut serial sorts below its range"},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.why);
        EXPECT_EQ(factory::startup_set_for_serial(k.serial), k.set) << k.serial;
    }
}

TEST(StartupSet, PictureFillAndSoundSitWhereTheToolLooks) {
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        const Bytes set = factory::make_startup_set(n);
        // The layout adds up as 800 * 480 pixels of 2 bytes = 768,000, then 18,432 bytes of 0xFF
        // up to 786,432 (12 sectors), then a sound of 123,744 bytes.
        ASSERT_EQ(set.size(), 910176u);
        EXPECT_TRUE(std::all_of(set.begin() + 768000, set.begin() + 786432,
                                [](std::uint8_t b) { return b == 0xFF; }));
        // The corner is background, the name's first letter has a white stroke on the left.
        EXPECT_NE(factory::picture_pixel(set, 0, 0), 0xFFFF);
        EXPECT_EQ(factory::picture_pixel(set, 0, 0), factory::picture_pixel(set, 799, 479));
        // x is 400 - 280 + 8 = 128, on the middle row.
        EXPECT_EQ(factory::picture_pixel(set, 400 - 280 + 8, 240), 0xFFFF);
        // Offsets in text and u32 count from the start of the sound at 786,432, so they match the
        // positions in a WAV header.
        const auto text = [&](std::size_t at) {
            return std::string(set.begin() + 786432 + at, set.begin() + 786432 + at + 4);
        };
        // WAV numbers are little-endian. For the 16-bit fields the callers mask with 0xFFFF, since
        // this reads four bytes and the upper two belong to the next field.
        const auto u32 = [&](std::size_t at) {
            const std::size_t o = 786432 + at;
            return std::uint32_t{set[o]} | set[o + 1] << 8 | set[o + 2] << 16 |
                   std::uint32_t{set[o + 3]} << 24;
        };
        EXPECT_EQ(text(0), "RIFF");
        // The RIFF length leaves out the 8 bytes of its own tag and length, which gives 123,736.
        // The data length further down leaves out the 44-byte header, which gives 123,700.
        EXPECT_EQ(u32(4), 123744u - 8);
        EXPECT_EQ(text(8), "WAVE");
        EXPECT_EQ(u32(20) & 0xFFFF, 1u) << "PCM";
        EXPECT_EQ(u32(22) & 0xFFFF, 1u) << "mono";
        EXPECT_EQ(u32(24), 22050u);
        EXPECT_EQ(u32(34) & 0xFFFF, 16u);
        EXPECT_EQ(text(36), "data");
        EXPECT_EQ(u32(40), 123744u - 44);
    }
    EXPECT_NE(factory::make_startup_set(1), factory::make_startup_set(2));
    // A number without a set yields an empty result, not an error.
    EXPECT_TRUE(factory::make_startup_set(3).empty());
}

// Software whose logical sectors 10 and 11 sit on physical 2 and 3: a table rewritten as the
// identity for entries 0..127 would lose it.
test::CardBlocks card_with_software(std::uint32_t units) {
    // With 4096 units the builder gets 4064 as its count and the table pair goes to 4094 and 4095.
    // Both lie in the reserved top 32 but above the logo's 4064 to 4077, so a correct logo write
    // leaves them alone.
    return test::CardImageBuilder(units - 32, true)
        .entry(test::fat_entry(2, "OBDII", 0, 2))
        .entry(test::fat_entry(2, "BMW", 10, 2))
        .table_at(static_cast<std::uint16_t>(units - 2), static_cast<std::uint16_t>(units - 1))
        .build();
}

TEST(LogoWrite, GenerationVWithFourThousandUnitsWritesPhysicalSectors4064To4077Only) {
    LogoFixture fx;
    TForm_MAIN& f = fx.detect_card(5, {0x00, 0x01, 0x80, 0x00}, 4096, card_with_software(4096));
    ASSERT_EQ(f.Device_Generation, Generation::KDX5);
    // A precondition: the mapping must not be the identity here, or the comparison after the write
    // could not reveal a table that was reset.
    ASSERT_EQ(f.Mapping_Table[10], 2);
    const catalogue::MappingTable table_before = f.Mapping_Table;
    const Stream card_before = f.Card_Image;
    const std::vector<SectorRecord> marks_before = f.Sector_Table;
    const std::uint16_t image_sectors_before = f.Image_Sector_Count;
    // A catalogue owed from before must not be written into the logo's second sector.
    f.FatDirty = true;
    // Set beforehand because the writer restores the state it found; another test starts from
    // false.
    f.Main_Window.enabled = true;
    f.write_LOGOClick();

    // Padded to 14 whole sectors, 917,504 bytes, the form in which the card receives it.
    const Bytes set = factory::in_whole_sectors(factory::make_startup_set(1));
    for (std::uint32_t s = 0; s < 14; ++s)
        EXPECT_EQ(fx.flash_block(4064 + s),
                  Bytes(set.begin() + s * 65536, set.begin() + (s + 1) * 65536))
            << "physical " << 4064 + s;
    std::vector<std::uint64_t> expected;
    for (std::uint64_t p = 4064; p <= 4077; ++p) expected.push_back(p);
    // An exact comparison: ascending order and one write for each sector. A repeated, missing or
    // extra block fails it.
    EXPECT_EQ(fx.writes.blocks, expected) << "no catalogue, no table, nothing else";
    EXPECT_EQ(f.Mapping_Table, table_before);
    EXPECT_EQ(f.Mapping_Table[10], 2);
    EXPECT_FALSE(f.Image_Is_Plain) << "a later BURN takes the loaded software";
    EXPECT_TRUE(f.FatDirty) << "the catalogue is still owed";
    EXPECT_FALSE(f.CheckBox_write_to_here.checked);
    EXPECT_EQ(f.Card_Image, card_before);
    EXPECT_EQ(f.Sector_Table.size(), marks_before.size());
    // Compares just the two fields that mark a sector for writing. Passing both ends also makes a
    // difference in length fail instead of reading past the end.
    EXPECT_TRUE(std::equal(marks_before.begin(), marks_before.end(), f.Sector_Table.begin(),
                           f.Sector_Table.end(),
                           [](const SectorRecord& a, const SectorRecord& b) {
                               return a.Data == b.Data && a.Rewrite == b.Rewrite;
                           }))
        << "no logo marks left for a later BURN";
    EXPECT_EQ(f.Image_Sector_Count, image_sectors_before);
    EXPECT_TRUE(f.Main_Window.enabled);
    EXPECT_FALSE(f.Form_Wait.Window.visible);

    // Reads through the program's own commands, whereas the loop above looked straight into the
    // simulated flash.
    const auto back = factory::read_startup_area(f, factory::kStartupSetSectors);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, set);
}

// A card written elsewhere whose mapping puts a logical sector into the logo's physical
// sectors: the logo is refused before anything is written, naming what lies there.
TEST(LogoWrite, ALogicalSectorInTheLogoAreaIsRefusedNamingItsItem) {
    struct Case {
        std::uint32_t logical;
        std::uint16_t physical;
        const char* item;
        const char* why;
    };
    constexpr Case cases[] = {
        {11, 4070, "BMW", "the second sector of an item, inside the area"},
        {1, 4064, "the catalogue", "the catalogue at the area's first sector"},
        {10, 4077, "BMW", "the area's last sector"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        LogoFixture fx;
        test::CardImageBuilder b(4096 - 32, true);
        b.entry(test::fat_entry(2, "OBDII", 0, 2)).entry(test::fat_entry(2, "BMW", 10, 2));
        test::CardBlocks blocks = b.build();
        catalogue::MappingTable table = b.table();
        blocks[c.physical] = blocks[table[c.logical]];
        blocks.erase(table[c.logical]);
        table[c.logical] = c.physical;
        table[catalogue::kSumEntry] = catalogue::mapping_sum(table);
        const auto copy = test::mapping_copy(table);
        blocks[4094] = copy.a;
        blocks[4095] = copy.b;
        TForm_MAIN& f = fx.detect_card(5, {0x00, 0x01, 0x80, 0x00}, 4096, blocks);
        const Bytes held = fx.flash_block(c.physical);
        fx.dialogs.boxes.clear();
        f.write_LOGOClick();
        EXPECT_TRUE(fx.writes.blocks.empty()) << "nothing written";
        EXPECT_EQ(fx.flash_block(c.physical), held);
        ASSERT_EQ(fx.dialogs.boxes.size(), 1u);
        EXPECT_EQ(fx.dialogs.boxes[0].kind, BoxKind::Error);
        EXPECT_NE(fx.dialogs.boxes[0].text.find("logical sector " + std::to_string(c.logical) +
                                                " of " + c.item),
                  std::string::npos)
            << fx.dialogs.boxes[0].text;
        EXPECT_FALSE(f.Form_Wait.Window.visible);
    }
}

TEST(LogoWrite, ASecondTryOfAReservedSectorKeepsItsAddress) {
    LogoFixture fx;
    TForm_MAIN& f = fx.detect_card(5, {0x00, 0x01, 0x9F, 0xFF}, 4096, card_with_software(4096));
    const catalogue::MappingTable table_before = f.Mapping_Table;
    // Taken before the write. Had the second try gone through the mapping instead of the fixed
    // address, other sectors such as this one could have been hit.
    const Bytes system_sector = fx.flash_block(f.Mapping_Table[0]);
    // Both sends of the first program command for physical 4064 are lost: the sector's
    // first try fails and the second one starts.
    const Bytes first_header{0xA0, 0x0F, 0xE0, 0x00, 0x00, 0x00, 0x10};
    // In the header above, 0x0FE0 is 4064 and 0x10 is the 16 packets of a sector.
    int swallowed = 0;
    fx.relay->swallow = [&](const Bytes& write) {
        // Returning true loses the write. After two losses the same header is let through, so the
        // sector's second try can succeed.
        if (swallowed == 2 || write != first_header) return false;
        ++swallowed;
        return true;
    };
    f.write_LOGOClick();
    // Proves that the failure really was provoked; without it the test could pass on an
    // undisturbed write.
    ASSERT_EQ(swallowed, 2);
    const Bytes set = factory::in_whole_sectors(factory::make_startup_set(1));
    EXPECT_EQ(fx.flash_block(4064), Bytes(set.begin(), set.begin() + 65536));
    EXPECT_EQ(f.Mapping_Table, table_before);
    EXPECT_EQ(fx.flash_block(table_before[0]), system_sector) << "the system software is intact";
    EXPECT_TRUE(std::all_of(fx.writes.blocks.begin(), fx.writes.blocks.end(),
                            [](std::uint64_t p) { return p >= 4064 && p <= 4077; }));
}

TEST(LogoWrite, AnInstallOnAFullGenerationVStopsBelowTheLogo) {
    LogoFixture fx;
    TForm_MAIN& f = fx.detect_card(5, {0x00, 0x01, 0x80, 0x00}, 4096, card_with_software(4096));
    // Only physical 4063 is free below the reserved top: the data take it, and the catalogue,
    // with no other room, goes back to its own old sector rather than into the logo's.
    for (std::size_t p = 0; p < 4063; ++p) f.Sector_Used[p] = 1;
    // The catalogue is logical sector 1, and this is where it lives before the install.
    const std::uint16_t fat_place = f.Mapping_Table[1];
    fx.queue("NEW", 20, 1);
    EXPECT_TRUE(f.Function_Program());
    EXPECT_EQ(f.Mapping_Table[1], fat_place);
    EXPECT_TRUE(fx.writes.first(4063).has_value()) << "the data's sector";
    EXPECT_FALSE(fx.writes.first(4064).has_value()) << "the logo's first sector is untouched";
}

TEST(LogoWrite, GenerationVISendsOneSystemSpaceWriteOf224Packets) {
    LogoFixture fx;
    TForm_MAIN& f = fx.detect_card(6, {0x00, 0x03, 0xF4, 0x7F}, 8000);
    ASSERT_EQ(f.Device_Generation, Generation::KDX6);
    f.write_LOGOClick();
    // 0xE0 is 224 packets, and 224 * 4096 = 917,504 bytes, the whole padded set in a single
    // command. The header must be seen once: a second sighting would mean a retry or a write split
    // in parts.
    const Bytes header{0x04, protocol::kWriteSystemSpace, 0x00, 0x00, 0xE0};
    EXPECT_EQ(fx.relay->writes_of(header), 1u);
    // 224 packets are 917,504 bytes; past the set's 910,176 the tool gets erased flash.
    const Bytes set = factory::in_whole_sectors(factory::make_startup_set(2));
    // The set ends 7,328 bytes earlier, and the padding fills that rest.
    ASSERT_EQ(set.size(), 917504u);
    for (std::uint32_t u = 0; u < 14; ++u)
        EXPECT_EQ(fx.flash_block(sim::kSystemSpaceKey + u),
                  Bytes(set.begin() + u * 65536, set.begin() + (u + 1) * 65536))
            << "system unit " << u;
    EXPECT_FALSE(f.Image_Is_Plain);
    const auto back = factory::read_startup_area(f, factory::kStartupSetSectors);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, set);
}

TEST(LogoWrite, NothingIsWrittenOutsideTheTableOrWithoutTheSet) {
    struct Case {
        int generation;
        std::array<std::uint8_t, 4> serial;
        bool remove_sets;
        const char* why;
    };
    // Each case breaks one condition. Generation III has a serial that would pick set 1, so the
    // generation alone must stop it, and the last case is valid except for its file.
    constexpr Case kCases[] = {
        {6, {0x00, 0x03, 0x20, 0x00}, false, "a serial outside every range"},
        {5, {0x00, 0x01, 0x2C, 0x5A}, false, "generation V, serial outside"},
        {3, {0x00, 0x01, 0x80, 0x00}, false, "generation III carries no logo"},
        {6, {0x00, 0x01, 0x80, 0x00}, true, "the set beside the program is missing"},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.why);
        LogoFixture fx;
        // Generation V gets a card with a catalogue and a mapping table; the others start from an
        // empty flash.
        TForm_MAIN& f =
            fx.detect_card(k.generation, k.serial, 8000,
                           k.generation == 5 ? card_with_software(8000) : test::CardBlocks{});
        // Removing set 1 is enough, because the one case that asks for it has a serial in the
        // first range.
        if (k.remove_sets) std::remove((f.Program_Dir + factory::startup_set_file(1)).c_str());
        // Starts disabled, so a writer that simply enabled the window at its end would be caught.
        f.Main_Window.enabled = false;
        f.write_LOGOClick();
        EXPECT_TRUE(fx.writes.blocks.empty());
        EXPECT_FALSE(f.Main_Window.enabled) << "the window's state is restored, not forced";
        EXPECT_FALSE(f.Form_Wait.Window.visible);
        EXPECT_FALSE(f.Image_Is_Plain);
    }
}

TEST(LogoWrite, TheAllocationNeverTakesTheReservedSectors) {
    struct Case {
        Generation g;
        std::uint32_t count, last;
        const char* why;
    };
    // For V and old-layout VI the count is itself the first reserved sector, so the last usable
    // one is count - 1: 8000 units give 7968 and then 7967. For IV the count is still usable.
    constexpr Case kCases[] = {
        {Generation::KDX5, 4064, 4063, "V: U - 32 is the first logo sector"},
        {Generation::KDX6_Pre_Command, 7968, 7967, "old-layout VI has the same top"},
        {Generation::KDX4, 14999, 14999, "IV ends below its table pair"},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.why);
        EXPECT_EQ(catalogue::allocation_last(k.g, k.count), k.last);
    }
    // Every sector below the reserved top in use: the card is full, U - 32 is not taken.
    CatalogueState s;
    // Marks 0 to 4063 and leaves 4064 unmarked. An empty result therefore comes from the upper
    // limit, not from a lack of free sectors.
    for (std::size_t p = 0; p < 4064; ++p) s.Sector_Used[p] = 1;
    EXPECT_EQ(catalogue::take_lowest_free(s, 5, catalogue::allocation_last(Generation::KDX5, 4064)),
              std::nullopt);
}

}  // namespace
}  // namespace kadexa
