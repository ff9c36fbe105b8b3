// The FAT read and the FAT image build against simulated cartridges of generation III: what
// detection reads into the two catalogues, the layout edges, the system-version check, and
// the sector image the programming run takes.
#include <gtest/gtest.h>

#include "core/app/check_values.h"
#include "core/catalogue/fat_sector.h"
#include "device/device_fixture.h"
#include "support/card_image_builder.h"

namespace kadexa {
namespace {

using test::CardImageBuilder;
using test::DeviceFixture;
using test::fat_entry;

// Runs detection against a simulated card, then checks the form's two catalogues, its log and,
// after Function_FATRefresh, the sector image built from the working one. FatData_CARD and
// FatHeader_CARD hold what the card delivered; FatData_OUT and FatHeader_OUT are the working copy
// that a refresh compacts, cuts to size and writes. Both count entries from 1, so FatData_OUT[2]
// matches entries[1] of the vector that built the card. The flash has to be loaded before
// detection, since that is when the FAT is read.
constexpr std::uint32_t kGen3Sectors = 1024;  // the simulator's default generation-III card

// Detection of a generation-III card holding these blocks.
TForm_MAIN& detect_card(DeviceFixture& f, const test::CardBlocks& blocks) {
    auto& card = f.card("COM1", 3);
    test::load_card_image(card.cartridge().flash(), blocks);
    return f.detected("COM1");
}

// Gives n entries that do not overlap, for n of at least 1: OBDII on sectors 0 and 1, then
// one-sector entries with Start i + 2. Entry 2 starts at 4 and entry 160 at 162, well inside the
// 1024 sectors of the card. With n of 0 the OBDII entry is still returned.
std::vector<KDX_FatData> many_entries(std::size_t n) {
    std::vector<KDX_FatData> out{fat_entry(2, "OBDII", 0, 2)};
    for (std::size_t i = 2; i <= n; ++i)
        out.push_back(fat_entry(2, "BRAND" + std::to_string(i), static_cast<std::uint32_t>(i + 2),
                                1, "Folder\\Sub"));
    return out;
}

TEST(FatRead, DetectionFillsBothCataloguesAndLogsEveryEntry) {
    DeviceFixture f;
    const std::vector<KDX_FatData> entries{fat_entry(2, "OBDII", 0, 4, "", "91V4.00"),
                                           fat_entry(2, "BMW", 10, 3, "Europe\\BMW")};
    CardImageBuilder b(kGen3Sectors);
    for (const auto& e : entries) b.entry(e);
    auto& form = detect_card(f, b.build());
    ASSERT_TRUE(form.Device_Connected);
    EXPECT_TRUE(form.FatLoaded);
    EXPECT_FALSE(form.SystemTooOld);
    EXPECT_EQ(form.FatHeader_CARD.Signature, 0xA11E);
    EXPECT_EQ(form.FatHeader_CARD.FormatWord, 512);
    EXPECT_EQ(form.FatHeader_CARD.SectorTotal, kGen3Sectors);
    EXPECT_EQ(form.FatHeader_CARD.EntryCount, 2);
    EXPECT_EQ(form.FatHeader_OUT.EntryCount, 2);
    EXPECT_EQ(form.FatData_CARD.first(2), entries);
    EXPECT_EQ(form.FatData_OUT.first(2), entries);
    EXPECT_TRUE(f.memo1_has("Getting Kadexa file allocation table....."));
    EXPECT_TRUE(f.memo1_has("BMW"));
    // The BMW entry in hex: Start 10 is 0A, 3 sectors are 03, and the end is 10 + 3 = 13, or 0D,
    // the first sector after the entry.
    EXPECT_TRUE(f.memo1_has("L:0A   s:03   N:0D"));
    EXPECT_TRUE(f.memo1_has("Getting Kadexa file allocation table OK!!"));
    // A finished read has to release the form again: the busy flag is down and the wait window is
    // hidden.
    EXPECT_EQ(form.Operation_Busy, false);
    EXPECT_FALSE(form.Form_Wait.Window.visible);
}

TEST(FatRead, Entry152LiesAtByte32768WhenReadAndWhenWritten) {
    DeviceFixture f;
    // 160 entries are enough to cross the jump. Entries 1 to 151 follow the 108-byte header at 212
    // bytes each and end at 108 + 151 * 212 = 32120; entry 152 does not continue there but at
    // 32768.
    const std::vector<KDX_FatData> entries = many_entries(160);
    CardImageBuilder b(kGen3Sectors);
    for (const auto& e : entries) b.entry(e);
    const test::CardBlocks blocks = b.build();
    const auto& fat = blocks.at(1);
    // The builder's layout is pinned to the byte offset first. Without this, a builder and a
    // reader that both missed the jump would still agree with each other.
    ASSERT_EQ(catalogue::decode_fat_entry(std::span(fat).subspan(32768).first<kFatEntrySize>()),
              entries[151]);
    auto& form = detect_card(f, blocks);
    ASSERT_EQ(form.FatHeader_OUT.EntryCount, 160);
    // The neighbours on either side of the jump: [151] is the last entry before it and [152] the
    // first after it. A reader that ran straight on would take entry 152 from the gap at 32120.
    EXPECT_EQ(form.FatData_CARD[151], entries[150]);
    EXPECT_EQ(form.FatData_CARD[152], entries[151]);
    EXPECT_EQ(form.FatData_OUT[160], entries[159]);

    // The stream starts empty and must grow to exactly two sectors, because the FAT is sector 1
    // and sector 0 lies in front of it.
    Stream image;
    form.Function_FATRefresh(image, false);
    ASSERT_EQ(image.size(), 2u * 65536);
    const std::span<const std::uint8_t> written(image.data() + 65536, 65536);
    EXPECT_EQ(catalogue::decode_fat_entry(written.subspan(32768).first<kFatEntrySize>()),
              entries[151]);
    // Entry 151 begins at 108 + 150 * 212 = 31908, still counted from the header.
    EXPECT_EQ(catalogue::decode_fat_entry(
                  written.subspan(108 + 150 * kFatEntrySize).first<kFatEntrySize>()),
              entries[150]);
}

TEST(FatRead, OldSignatureIsReadAndTheImageIsWrittenWithTheCurrentOne) {
    DeviceFixture f;
    CardImageBuilder b(kGen3Sectors);
    b.entry(fat_entry(2, "OBDII", 0, 2)).entry(fat_entry(2, "FORD", 5, 2, "US"));
    b.shape({.sig0 = 0x55, .sig1 = 0xAA});
    auto& form = detect_card(f, b.build());
    ASSERT_EQ(form.FatHeader_OUT.EntryCount, 2);
    EXPECT_EQ(form.FatHeader_CARD.Signature, 0xA11E);

    // Four sectors filled with 0x33, so that a write outside sector 1 would show in the bytes on
    // either side of it.
    Stream image(4 * 65536, 0x33);
    form.Function_FATRefresh(image, false);
    EXPECT_EQ(image[65536], 0xA1);
    EXPECT_EQ(image[65537], 0x1E);
    EXPECT_EQ(image[0], 0x33) << "only sector 1 is replaced";
    EXPECT_EQ(image[2 * 65536], 0x33);
    const CheckPair pair = check_pair(std::span(image).subspan(65536, 65536));
    // The refresh also records the sector's check pair. Computing it again over the written 65536
    // bytes shows that the recorded pair includes the new signature, not the one the card had.
    EXPECT_EQ(form.Sector_Table[1].Sum, pair.sum);
    EXPECT_EQ(form.Sector_Table[1].Xor, pair.xr);
}

TEST(FatRead, NoSignatureIsAnEmptyCatalogueAndASuccessfulRead) {
    DeviceFixture f;
    CardImageBuilder b(kGen3Sectors);
    // The sector still holds a complete OBDII entry. Only its signature is gone, and that alone
    // must make the reader ignore the entry and fill in the header itself.
    b.entry(fat_entry(2, "OBDII", 0, 2)).shape({.sig0 = 0x00, .sig1 = 0x00});
    auto& form = detect_card(f, b.build());
    ASSERT_TRUE(form.Device_Connected);
    EXPECT_TRUE(form.FatLoaded);
    EXPECT_EQ(form.FatHeader_OUT.EntryCount, 0);
    EXPECT_EQ(form.FatHeader_OUT.Signature, 0xA11E);
    EXPECT_EQ(form.FatHeader_OUT.SectorTotal, kGen3Sectors);
    EXPECT_TRUE(f.memo1_has("Kadexa file allocation table not EXIST!!"));
    EXPECT_TRUE(f.memo1_has("Getting Kadexa file allocation table OK!!"));
}

TEST(FatRead, AReadThatDeliversNothingFailsAndKeepsTheWorkingCatalogue) {
    DeviceFixture f;
    CardImageBuilder b(kGen3Sectors);
    b.entry(fat_entry(2, "OBDII", 0, 2)).entry(fat_entry(2, "FORD", 5, 2, "US"));
    auto& card = f.card("COM1", 3);
    test::load_card_image(card.cartridge().flash(), b.build());
    auto& form = f.detected("COM1");
    ASSERT_EQ(form.FatHeader_OUT.EntryCount, 2);
    // The fault is armed only after a good detection, so there is a working catalogue of two
    // entries that the failing read could damage.
    card.cartridge().arm_faults(test::unplug_after(1));
    EXPECT_FALSE(form.Function_ReadFAT());
    EXPECT_TRUE(f.memo1_has("Getting Kadexa file allocation table fail!!"));
    EXPECT_EQ(form.StaticText_Status2.caption, "Getting Kadexa file allocation table fail!!");
    // The failed read leaves the working copy alone, down to FORD's Start of 5, while the card's
    // side is emptied. The two therefore differ after a failure.
    EXPECT_EQ(form.FatHeader_OUT.EntryCount, 2);
    EXPECT_EQ(form.FatData_OUT[2].Start, 5u);
    EXPECT_EQ(form.FatHeader_CARD.EntryCount, 0);
    EXPECT_FALSE(form.Form_Wait.Window.visible);
}

TEST(FatRead, DetectionFailsWhenTheFatCannotBeRead) {
    DeviceFixture f;
    auto& card = f.card("COM1", 3);
    // The identify and the FAT read's header are answered, then the card is gone.
    card.cartridge().arm_faults(test::unplug_after(2));
    // Here the fault is armed before detection, so the FAT read inside it breaks off. The card did
    // identify itself, but without a FAT it still counts as not connected.
    auto& form = f.detected("COM1");
    EXPECT_FALSE(form.Device_Connected);
    EXPECT_TRUE(f.memo1_has("Getting Kadexa file allocation table fail!!"));
    EXPECT_EQ(form.StaticText_Status1.caption, "Device not EXIST");
}

TEST(FatRead, SystemVersionCheck) {
    struct Case {
        const char* name;
        const char* version;
        bool too_old;
        const char* why;
    };
    // The cases that raise no warning each break one condition: the name, the series, the V, the
    // dot two places after it, or the limit. 91V3-40 and 9134.0 therefore pass although their
    // digits look old.
    constexpr Case cases[] = {
        {"OBDII", "91V3.40", true, "below 3.5 in the 91 series"},
        {"OBDII", "51v2.90", true, "a lower-case v counts"},
        {"OBDII", "91V3.50", false, "3.50 is new enough"},
        {"OBDII", "91V4.00", false, "4.00 is new enough"},
        {"OBDII", "91V3-40", false, "no . two places after the V"},
        {"OBDII", "9134.0", false, "no V at all"},
        {"OBDII", "71V3.40", false, "another series"},
        {"OBDI", "91V3.40", false, "another name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case needs its own fixture, because the dialog boxes are counted and one left by an
        // earlier case would spoil the count.
        DeviceFixture f;
        CardImageBuilder b(kGen3Sectors);
        b.entry(fat_entry(2, c.name, 0, 2, "", c.version));
        auto& form = detect_card(f, b.build());
        ASSERT_TRUE(form.Device_Connected) << "an old system does not stop the read";
        EXPECT_EQ(form.SystemTooOld, c.too_old);
        if (c.too_old) {
            ASSERT_EQ(f.dialogs.boxes.size(), 1u);
            EXPECT_EQ(f.dialogs.boxes[0].kind, BoxKind::Warning);
            EXPECT_EQ(f.dialogs.boxes[0].text,
                      "OBDII Version is too old, please update OBDII version to R47(v4.00) or "
                      "VortaII(v1.00) Fault code:0021");
        } else {
            EXPECT_TRUE(f.dialogs.boxes.empty());
        }
    }
}

TEST(FatRefresh, FreeSlotsVanishAndTheOrderStays) {
    DeviceFixture f;
    CardImageBuilder b(kGen3Sectors);
    b.entry(fat_entry(2, "OBDII", 0, 2))
        .entry(fat_entry(2, "BMW", 5, 2))
        .entry(fat_entry(2, "FORD", 8, 2));
    auto& form = detect_card(f, b.build());
    // Kind 0 marks a slot as free. The change is made in the working catalogue only, and the
    // refresh then closes the gap there too: FORD moves from slot 3 to slot 2 and the count drops
    // from 3 to 2.
    form.FatData_OUT[2].Kind = 0;
    Stream image;
    form.Function_FATRefresh(image, false);
    EXPECT_EQ(form.FatHeader_OUT.EntryCount, 2);
    EXPECT_EQ(catalogue::fat_text(form.FatData_OUT[2].Name), "FORD");
    const auto read = catalogue::read_fat_sector(std::span(image).subspan(65536), kGen3Sectors);
    ASSERT_EQ(read.entries.size(), 2u);
    EXPECT_EQ(catalogue::fat_text(read.entries[1].Name), "FORD");
}

TEST(FatRefresh, MoreThan256EntriesKeepTheFirst256AndSaySo) {
    DeviceFixture f;
    CardImageBuilder b(kGen3Sectors);
    b.entry(fat_entry(2, "OBDII", 0, 2));
    auto& form = detect_card(f, b.build());
    const std::vector<KDX_FatData> entries = many_entries(260);
    // The oversized catalogue is put straight into the form, past the card read. The header's
    // count is a separate field and has to be set along with the entries.
    form.FatData_OUT.assign(entries);
    form.FatHeader_OUT.EntryCount = 260;
    Stream image;
    form.Function_FATRefresh(image, false);
    EXPECT_EQ(form.FatHeader_OUT.EntryCount, 256);
    // The cut is made in the working catalogue as well as in the image, so the form and the card
    // agree afterwards: 260 - 256 = 4 entries are gone from both.
    EXPECT_EQ(form.FatData_OUT[256], entries[255]);
    EXPECT_EQ(form.FatData_OUT.allocated(), 256u);
    EXPECT_TRUE(f.memo1_has(
        "The catalogue holds 260 entries; the card takes 256, so the last 4 are left out."));
    const auto read = catalogue::read_fat_sector(std::span(image).subspan(65536), kGen3Sectors);
    EXPECT_EQ(read.declared_count, 256u);
}

TEST(FatRefresh, AnOldLayoutEntryIsUpgradedAndUtf8IsKept) {
    DeviceFixture f;
    CardImageBuilder b(kGen3Sectors);
    // Entry 2 is of the old Kind 1 with the u umlaut as the single byte FC; entry 3 is of Kind 2
    // and has the same folder in UTF-8, where that letter is C3 BC.
    b.entry(fat_entry(2, "OBDII", 0, 2))
        .entry(fat_entry(1, "BMW", 5, 2, "Europa\\M\xfcnchen", "V1.00", "", 0x42))
        .entry(fat_entry(2, "VW", 8, 2, "Europa\\M\xc3\xbcnchen"));
    auto& form = detect_card(f, b.build());
    Stream image;
    form.Function_FATRefresh(image, false);
    const auto read = catalogue::read_fat_sector(std::span(image).subspan(65536), kGen3Sectors);
    ASSERT_EQ(read.entries.size(), 3u);
    const KDX_FatData& old = read.entries[1];
    EXPECT_EQ(old.Kind, 2);
    // After the upgrade the byte given as 0x42 stands at Info[127] and Info[29] is zero. The
    // folder text starts at Info[1] and is one byte longer than before, as FC became C3 BC.
    EXPECT_EQ(old.Info[127], 0x42);
    EXPECT_EQ(old.Info[29], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&old.Info[1])), "Europa\\M\xc3\xbcnchen");
    EXPECT_EQ(read.entries[2].Info, form.FatData_CARD[3].Info) << "UTF-8 is written unchanged";
}

}  // namespace
}  // namespace kadexa
