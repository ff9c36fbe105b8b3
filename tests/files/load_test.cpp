// Loading software files on the main window: the dialog, each reader's path, what reaches
// Load_Image, Card_Image and FatData_IN, and what the person sees when a file fails.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "core/device/gen6_source_state.h"
#include "core/files/bn2_bundle.h"
#include "core/files/bn_encode.h"
#include "core/files/load_chosen.h"
#include "core/files/sector.h"
#include "support/bn2_builder.h"
#include "support/bn_builder.h"
#include "support/form_fixture.h"

namespace kadexa {
namespace {

using files::kSectorSize;

// An image whose sector j holds j + seed, with the entries as its catalogue in sector 1.
Stream software_image(std::size_t sectors, std::uint8_t seed, std::vector<KDX_FatData> entries) {
    Stream image(sectors * kSectorSize);
    for (std::size_t j = 0; j < sectors; ++j) {
        std::fill_n(image.begin() + j * kSectorSize, kSectorSize,
                    static_cast<std::uint8_t>(seed + j));
    }
    // Laid over the start of sector 1 after the fill, so the image needs at least two sectors.
    // Sectors other than 1 keep a single repeated byte, which makes it easy to tell where data
    // ended up.
    const auto block = test::catalogue_block(entries);
    std::copy(block.begin(), block.end(), image.begin() + kSectorSize);
    return image;
}

Stream bn_of(const Stream& image,
             std::array<std::uint8_t, 8> id = {0, 0, 0, 0, 0xA1, 0xB2, 0xC3, 0xD4}) {
    // A counter times an odd constant stands in for the random source: the first draw is 0, later
    // ones differ from each other, and the same image always gives the same file.
    auto r = files::encode_bn(image, id, [n = 0u]() mutable { return n++ * 2654435761u; });
    EXPECT_TRUE(r.ok());
    return std::move(r).value();
}

// Copies the sector out. The image must reach to the end of sector j; nothing checks that here.
std::vector<std::uint8_t> sector_of(const Stream& image, std::size_t j) {
    return {image.begin() + j * kSectorSize, image.begin() + (j + 1) * kSectorSize};
}

// The fixture holds the test folder and the scripted dialogs, and both outlast a single window. A
// test that calls form() several times therefore finds the dialog records of earlier windows still
// there, which is why many checks look at the last text.
class LoadTest : public ::testing::Test {
protected:
    test::FormFixture f;

    // Makes a window with a card of 2,048 sectors, 128 MiB. The generation is given as its stored
    // number, which counts from 0: the 2 used by default is what the tests' texts call generation
    // III, and 5 is generation 6.
    TForm_MAIN& form(std::uint8_t edition = kEditionCustomer, std::uint8_t generation = 2,
                     std::uint8_t language = kEnglish) {
        auto& w = f.make({.Edition = edition, .Language = language});
        w.Device_Generation = Generation{generation};
        w.Device_SectorCount = 2048;
        return w;
    }

    // Writes to the test folder and replaces an older file of the same name. The stream closes on
    // return, so the path handed back is ready to load.
    std::string write(const std::string& name, std::span<const std::uint8_t> bytes) {
        const std::string path = f.data.path() + name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::string write(const std::string& name, std::string_view text) {
        return write(name,
                     std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }

    // Queues one answer for the file dialog. A load that finds no answer waiting is treated as
    // cancelled, and some tests count on that. The index counts from 1 in the order of the filter:
    // .bn, .bn2, .hx, .bin.
    void choose(std::vector<std::string> files, int filter_index) {
        f.dialogs.files.push_back(OpenFileResult{std::move(files), filter_index});
    }

    // Looks for the whole line; part of a line is no match.
    static bool logged(const TForm_MAIN& w, const std::string& line) {
        return std::find(w.Memo1.lines.begin(), w.Memo1.lines.end(), line) != w.Memo1.lines.end();
    }
};

TEST_F(LoadTest, TwoBnFilesAppendAndTheSecondsStartsAreShifted) {
    auto& w = form();
    const Stream a = software_image(3, 0x10, {test::entry(2, "SYSTEM", 0, 3)});
    const Stream b =
        software_image(4, 0x40, {test::entry(2, "BMW", 0, 2), test::entry(2, "FORD", 2, 2)});
    choose({write("a.bn", bn_of(a)), write("b.bn", bn_of(b))}, 1);
    w.Function_Load();

    // The catalogue counts from 1. The first file fills blocks 0 to 2, so the second one's starts
    // move up by 3: BMW from 0 to 3 and FORD from 2 to 5.
    ASSERT_EQ(w.FatCount_IN, 3);
    EXPECT_EQ(w.FatData_IN[1].Start, 0u);
    EXPECT_EQ(w.FatData_IN[2].Start, 3u);
    EXPECT_EQ(w.FatData_IN[3].Start, 5u);
    ASSERT_EQ(w.Load_Image.size(), 7 * kSectorSize);
    // The shifted start has to point at FORD's own data, sector 2 of the second file, filled with
    // 0x42.
    EXPECT_EQ(sector_of(w.Load_Image, w.FatData_IN[3].Start), sector_of(b, 2));
    EXPECT_EQ(w.StaticText_Status1.caption, "Load OK!");
    EXPECT_TRUE(logged(w, "2 files load ok!!"));
    // The last four bytes of the eight-byte ID are the ones shown.
    EXPECT_TRUE(logged(w, "Software ID : A1 B2 C3 D4"));
    EXPECT_TRUE(w.Software_Loaded);
    EXPECT_TRUE(w.Panel_STEP3.visible);
    EXPECT_FALSE(w.Image_Is_Plain);
    EXPECT_TRUE(w.Button_Copy2Card.enabled);
    EXPECT_TRUE(w.Button_LoadFile.enabled);
    EXPECT_EQ(f.dialogs.file_requests.back().filter, w.OpenDialog1.filter);
    EXPECT_EQ(f.dialogs.texts().back(), "Load OK!");
}

// Files given from outside the dialog load as the dialog's choice of them does, one load per
// type; a file of no software type is named and left out.
TEST_F(LoadTest, FilesFromOutsideLoadAsTheDialogsChoiceDoes) {
    auto& w = form();
    const Stream a = software_image(3, 0x10, {test::entry(2, "SYSTEM", 0, 3)});
    const Stream b = software_image(4, 0x40, {test::entry(2, "BMW", 0, 2)});
    const std::string notes = write("notes.txt", "not software");
    files::Load_Outside_Files(w, {write("a.bn", bn_of(a)), notes, write("b.BN", bn_of(b))});
    EXPECT_TRUE(f.dialogs.file_requests.empty()) << "no dialog";
    ASSERT_EQ(w.FatCount_IN, 2);
    EXPECT_EQ(w.FatData_IN[2].Start, 3u);
    EXPECT_EQ(w.OpenDialog1.filter_index, 1);
    EXPECT_EQ(w.StaticText_Status1.caption, "Load OK!");
    EXPECT_TRUE(logged(w, "2 files load ok!!"));
    EXPECT_TRUE(logged(w, notes + ": not a software file (.bn, .bn2, .hx or .bin)"));
    EXPECT_TRUE(w.Panel_STEP3.visible);
    EXPECT_EQ(f.dialogs.texts(), (std::vector<std::string>{"Load OK!"}));
}

TEST(FilterIndexFor, NamesTheReaderOfEachType) {
    struct Case {
        const char* path;
        int index;
    };
    constexpr Case cases[] = {{"/a/x.bn", 1},   {"X.BN2", 2},        {"s.hx", 3}, {"raw.Bin", 4},
                              {"notes.txt", 0}, {"/dir.bn/file", 0}, {"bn", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(files::filter_index_for(c.path), c.index);
    }
}

TEST_F(LoadTest, StartsFollowTheImageEvenWhenTheLastEntryEndsBeforeIt) {
    // The first file's image runs to sector 5 but its only entry ends at sector 2: the second
    // file's data start at block 6 of Load_Image, and so must its entries.
    auto& w = form();
    const Stream a = software_image(6, 0x10, {test::entry(2, "SYSTEM", 0, 2)});
    const Stream b = software_image(2, 0x80, {test::entry(2, "BMW", 0, 2)});
    choose({write("a.bn", bn_of(a)), write("b.bn", bn_of(b))}, 1);
    w.Function_Load();
    ASSERT_EQ(w.FatCount_IN, 2);
    EXPECT_EQ(w.FatData_IN[2].Start, 6u);
    EXPECT_EQ(sector_of(w.Load_Image, w.FatData_IN[2].Start), sector_of(b, 0));
}

TEST_F(LoadTest, TheDialogOffersTheFourKindsAndKeepsTheChosenIndex) {
    auto& w = form();
    // The checksum byte 00 is not the right one for this record; the load takes it all the same.
    choose({write("card.hx", "S1040000AA00\n")}, 3);
    w.Function_Load();
    w.Function_Load();  // cancelled
    ASSERT_EQ(f.dialogs.file_requests.size(), 2u);
    const OpenFileRequest& first = f.dialogs.file_requests[0];
    EXPECT_EQ(
        first.filter,
        "Korvelin binary |*.bn|Korvelin binary2 |*.bn2|Motorala S-Record |*.hx|Binary |*.bin");
    EXPECT_EQ(first.filter_index, 1);
    EXPECT_TRUE(first.multi_select);
    // The first answer's index 3 is kept and offered again in the next request, and the cancelled
    // dialog doesn't put it back to 1.
    EXPECT_EQ(w.OpenDialog1.filter_index, 3);
    EXPECT_EQ(f.dialogs.file_requests[1].filter_index, 3);
    EXPECT_EQ(w.StaticText_Status1.caption, "Load Cancel!");
}

TEST_F(LoadTest, AFailingLoadChangesNeitherLoadImageNorTheInCatalogue) {
    std::vector<std::uint8_t> s0(kSectorSize, 0x33);
    test::BnBuilder wrong_check;  // every record sound, but the image check value is off
    // The header announces one sector, as the file has, so the length is right and the load gets
    // as far as comparing the check value.
    wrong_check.record({.type = 0}, test::BnBuilder::header_data(kSectorSize, 0x1234));
    wrong_check.record({.type = 1}, s0);
    wrong_check.record({.type = 9}, test::catalogue_block(std::vector{test::entry(2, "X", 0, 1)}));
    const auto bundle = test::make_bn2({{.path = "BMW\\a.dat", .data = {1, 2, 3}}});
    auto as_bytes = [](std::string_view t) {
        return std::vector<std::uint8_t>(t.begin(), t.end());
    };
    struct Case {
        const char* why;
        std::string name;
        std::vector<std::uint8_t> bytes;
        int filter_index;
        const char* status2;
    };
    // An empty name stands for a file that is never written. The bundle on this generation and the
    // empty binary image fail without a fault code, so Status2 has to stay empty for them.
    const Case cases[] = {
        {"a wrong image check value", "check.bn", wrong_check.bytes, 1, "Fault code:0014"},
        {"eight junk bytes and no record", "junk.bn", std::vector<std::uint8_t>(8, 0), 1,
         "Fault code:0011"},
        {"an S-record file without data", "empty.hx", as_bytes("S9030000FC\n"), 3,
         "Fault code:0019"},
        {"a bundle on generation III", "set.bn2", bundle, 2, ""},
        {"an empty binary image", "empty.bin", {}, 4, ""},
        {"a file that is not there", "", {}, 1, "Fault code:0010"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case starts from a new window with a good load of one entry, so there is something
        // to lose.
        auto& w = form();
        choose({write("good.bn", bn_of(software_image(3, 0x10, {test::entry(2, "SYSTEM", 0, 3)})))},
               1);
        w.Function_Load();
        ASSERT_EQ(w.FatCount_IN, 1);
        // Copies, not references: the second load may touch the originals.
        const Stream load_before = w.Load_Image, card_before = w.Card_Image;
        const KDX_FatData entry_before = w.FatData_IN[1];

        choose({c.name.empty() ? f.data.path() + "missing.bn" : write(c.name, c.bytes)},
               c.filter_index);
        w.Function_Load();
        EXPECT_EQ(w.StaticText_Status2.caption, c.status2);
        EXPECT_EQ(w.StaticText_Status1.caption, "Load Fail!");
        EXPECT_TRUE(logged(w, "0 files load ok!!"));
        EXPECT_EQ(w.FatCount_IN, 1);
        EXPECT_EQ(w.FatData_IN[1], entry_before);
        // Not only the count but the storage stays at one entry, so a failed load leaves no extra
        // entries behind the count.
        EXPECT_EQ(w.FatData_IN.allocated(), 1u);
        EXPECT_TRUE(w.Load_Image == load_before);
        EXPECT_TRUE(w.Card_Image == card_before);
        EXPECT_EQ(f.dialogs.texts().back(), "Load Fail!");
    }
}

TEST_F(LoadTest, EachBnFaultIsReportedWithItsCode) {
    auto& w = form();
    // Twenty zeros hold no tag pair, so no record is found.
    EXPECT_TRUE(w.BNtoBIN(Stream(20, 0x00)).empty());
    EXPECT_EQ(w.StaticText_Status2.caption, "Fault code:0011");

    // Header of two sectors, one sector record: the image ends at sector 1 instead of 2.
    test::BnBuilder b;
    b.record({.type = 0}, test::BnBuilder::header_data(2 * kSectorSize, 0));
    b.record({.type = 1}, std::vector<std::uint8_t>(kSectorSize, 0x01));
    b.record({.type = 9}, test::catalogue_block({}));
    EXPECT_TRUE(w.BNtoBIN(b.bytes).empty());
    EXPECT_EQ(w.StaticText_Status2.caption, "Fault code:0013");
    const auto& log = w.Memo1.lines;
    ASSERT_GE(log.size(), 3u);
    // The two lengths are logged before the code: first where the image ended, 0x10000 after one
    // sector, then what the header announced, 0x20000.
    EXPECT_EQ(log[log.size() - 3], "00010000");
    EXPECT_EQ(log[log.size() - 2], "00020000");
    EXPECT_EQ(log.back(), "Fault code:0013");
    // The file's catalogue record is sound, but the failed length check keeps the catalogue as it
    // was.
    EXPECT_EQ(w.FatCount_IN, 0);
}

TEST_F(LoadTest, WriterAndReaderOnTheWindowRoundTripWithTheCartridgeId) {
    auto& w = form();
    // The writer puts the cartridge's ID in the file, and the reader hands it back as Software_ID.
    w.Device_ID = {1, 2, 3, 4, 5, 6, 7, 8};
    const Stream image = software_image(4, 0x20, {test::entry(2, "SYSTEM", 0, 4)});
    const Stream bn = w.BINtoBN(image);
    ASSERT_FALSE(bn.empty());
    const Stream back = w.BNtoBIN(bn);
    ASSERT_EQ(back.size(), image.size());
    // Sector 3 is compared rather than the whole image, because sector 1 comes back blank after a
    // round trip.
    EXPECT_EQ(sector_of(back, 3), sector_of(image, 3));
    EXPECT_EQ(w.Software_ID, w.Device_ID);
    EXPECT_EQ(w.StaticText_Checksum.caption.size(), 4u);
    EXPECT_EQ(w.FatCount_IN, 1);

    // One sector leaves no place for the catalogue, so the writer returns an empty stream and a
    // fault code.
    EXPECT_TRUE(w.BINtoBN(Stream(kSectorSize, 0)).empty());
    EXPECT_EQ(w.StaticText_Status2.caption, "Fault code:0013");
}

TEST_F(LoadTest, DescriptionsAreUpgradedFromTheLanguagesCodePageOrTheSetting) {
    KDX_FatData e = test::entry(2, "BMW", 0, 2);
    // Two characters in code page 950. The second byte, 0x5F, is an underscore in ASCII, so the
    // text converts properly only when bytes are taken in pairs.
    const std::string big5 = "\xC4\x5F\xB0\xA8";
    // The text starts at the second byte of Info; the lambda below reads from the same place, up
    // to the terminating zero.
    std::copy(big5.begin(), big5.end(), e.Info.begin() + 1);
    const Stream bn = bn_of(software_image(2, 0, {e}));
    auto description = [](const KDX_FatData& d) {
        return std::string(reinterpret_cast<const char*>(d.Info.data() + 1));
    };

    // No setting has been written yet, so the code page has to follow from the window's language.
    auto& chinese = form(kEditionCustomer, 2, kTraditionalChinese);
    ASSERT_FALSE(chinese.BNtoBIN(bn).empty());
    EXPECT_EQ(description(chinese.FatData_IN[1]), "\xE5\xAF\xB6\xE9\xA6\xAC");

    std::filesystem::create_directories(f.data.path() + "info");
    // Must be written before the next form() call, since the new window is expected to have read
    // it. English gives no hint of this code page, so a right result comes from the setting.
    std::ofstream(f.data.path() + "info/KDX.ini") << "user_id=7\nsystem_code_page=CP950\n";
    auto& english = form(kEditionCustomer, 2, kEnglish);
    ASSERT_EQ(english.System_Code_Page, "CP950");
    ASSERT_FALSE(english.BNtoBIN(bn).empty());
    EXPECT_EQ(description(english.FatData_IN[1]), "\xE5\xAF\xB6\xE9\xA6\xAC");
}

TEST_F(LoadTest, ABundleOnGenerationsZeroToFourGivesLoadFail) {
    const auto bundle = test::make_bn2({{.path = "BMW\\a.dat", .data = {1, 2, 3}}});
    // The bundle itself is sound, the generation alone decides. A refused bundle must leave the
    // window as it was before the load: no entries, no image, step 2 still showing and a size of
    // zero.
    for (std::uint8_t generation = 0; generation <= 4; ++generation) {
        SCOPED_TRACE(int(generation));
        auto& w = form(kEditionCustomer, generation);
        choose({write("set.bn2", bundle)}, 2);
        w.Function_Load();
        EXPECT_EQ(w.StaticText_Status1.caption, "Load Fail!");
        EXPECT_EQ(w.FatCount_IN, 0);
        EXPECT_TRUE(w.Load_Image.empty());
        EXPECT_FALSE(w.Software_Loaded);
        EXPECT_TRUE(w.Panel_STEP2.visible);
        EXPECT_EQ(w.StaticText_PROG_Size.caption, "00000000");
    }
}

TEST_F(LoadTest, ABundleOnGenerationFiveBecomesKindFourEntries) {
    auto& w = form(kEditionCustomer, 5);
    const auto bundle = test::make_bn2(
        {{.path = "BMW\\E90\\BMW\nV2\nX", .data = std::vector<std::uint8_t>(65537, 7)},
         {.path = "root.dat", .data = {1}}});
    const std::string path = write("set.bn2", bundle);
    for (const int index : {1, 2}) {
        SCOPED_TRACE(index);
        w.FatCount_IN = 0;
        w.FatData_IN.clear();
        choose({path}, index);
        w.Function_Load();
        EXPECT_EQ(w.StaticText_Status1.caption, "Load OK!");
        ASSERT_EQ(w.FatCount_IN, 2);
        EXPECT_EQ(w.FatData_IN[1].Kind, 4);
        EXPECT_EQ(w.FatData_IN[1].Sectors, 2u);
        EXPECT_EQ(w.FatData_IN[1].BundleFile, path);
        EXPECT_EQ(catalogue::fat_text(w.FatData_IN[1].Version), "V2");
        EXPECT_TRUE(w.Image_From_Bundle);
        EXPECT_TRUE(w.Load_Image.empty());
        EXPECT_FALSE(w.gen6_source().Bundle_Stream.is_open());
        ASSERT_EQ(w.BN2_Data.size(), 2u);
        EXPECT_EQ(w.BN2_Data[0].EntryDir, "BMW\\E90");
        EXPECT_TRUE(logged(w, "Software ID : DEADBEEF"));
        EXPECT_EQ(w.Software_ID[4], 0xDE);
    }
}

TEST_F(LoadTest, ABnFileOnGenerationFiveIsCheckedForABundleSilentlyThenDecoded) {
    auto& w = form(kEditionCustomer, 5);
    const Stream image = software_image(2, 0x10, {test::entry(2, "SYSTEM", 0, 2)});
    choose({write("sys.bn", bn_of(image))}, 1);
    w.Function_Load();
    EXPECT_EQ(w.StaticText_Status1.caption, "Load OK!");
    EXPECT_EQ(w.FatCount_IN, 1);
    EXPECT_EQ(w.Load_Image.size(), 2 * kSectorSize);
    EXPECT_FALSE(w.Image_From_Bundle);
    // The file is tried as a bundle first. That it is none must not bring up a box, so the closing
    // text is the one text shown.
    EXPECT_EQ(f.dialogs.texts(), std::vector<std::string>{"Load OK!"});
}

TEST_F(LoadTest, ABundleWithoutEntriesIsAnError) {
    auto& w = form(kEditionCustomer, 5);
    choose({write("empty.bn2", test::make_bn2({}))}, 2);
    w.Function_Load();
    // The bundle's own message comes first, ahead of the general failure text.
    EXPECT_EQ(f.dialogs.texts().front(), "BN2 file error!!!");
    EXPECT_EQ(w.StaticText_Status1.caption, "Load Fail!");
    EXPECT_EQ(w.FatCount_IN, 0);
}

TEST_F(LoadTest, OnlyTheFirstOfSeveralSrecordFilesIsLoaded) {
    auto& w = form(kEditionRD);
    const std::string a = write("a.hx", "S1040000AA00\n");
    // Had this file been read too, its byte at 0x1FFFF would make the image two sectors long and
    // 0xBB would replace the first byte.
    const std::string b = write("b.hx", "S1040000BB00\nS3060001FFFF5A00\n");
    choose({a, b}, 3);
    w.Function_Load();
    EXPECT_TRUE(logged(w, "1 files load ok!!"));
    ASSERT_EQ(w.Card_Image.size(), kSectorSize);
    EXPECT_EQ(w.Card_Image[0], 0xAA);
    EXPECT_TRUE(w.Image_Is_Plain);
    EXPECT_TRUE(w.Button_Program.enabled);
    EXPECT_TRUE(w.Button_Auto.enabled);
}

TEST_F(LoadTest, SrecordEndingAt0x1FFFFGivesTwoSectorsAndTheirTableEntries) {
    auto& w = form(kEditionDebug);
    // Source is set to 77 as a marker: the load sets Data and Rewrite for the sectors of the image
    // and must leave Source alone. Two of the four records lie beyond the image and have to stay
    // untouched.
    w.Sector_Table.assign(4,
                          SectorRecord{.Data = 0, .Rewrite = 0, .Sum = 0, .Xor = 0, .Source = 77});
    // An entry from an earlier load. A plain image brings no catalogue, so the count must go back
    // to 0.
    KDX_FatData stale = test::entry(2, "OLD", 0, 1);
    w.FatData_IN[1] = stale;
    w.FatCount_IN = 1;
    // The second record puts one byte at 0x0001FFFF, the last address of sector 1. The image is
    // rounded to whole sectors, and the size caption shows the last address, not the length.
    const std::string path = write("card.hx", "S1050010C0DE00\nS3060001FFFF5A00\n");
    choose({path}, 3);
    w.Function_Load();
    EXPECT_EQ(w.StaticText_Status1.caption, "Load OK!");
    EXPECT_EQ(w.Image_Sector_Count, 2);
    EXPECT_EQ(w.StaticText_PROG_Size.caption, "0001FFFF");
    EXPECT_EQ(w.Card_Image.size(), 2 * kSectorSize);
    EXPECT_TRUE(w.Load_Image == w.Card_Image);
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(w.Sector_Table[k].Data, 1);
        EXPECT_EQ(w.Sector_Table[k].Rewrite, 1);
        EXPECT_EQ(w.Sector_Table[k].Source, 77);
    }
    EXPECT_EQ(w.Sector_Table[2].Rewrite, 0);
    EXPECT_EQ(w.FatCount_IN, 0);
    // In this edition the converted image is also written next to the source, under the same name
    // with .DBG added.
    EXPECT_EQ(TForm_MAIN::GetFileSize(path + ".DBG"), static_cast<std::int64_t>(2 * kSectorSize));
}

TEST_F(LoadTest, SrecordDataBeyondTheCardIsSkipped) {
    // Unbounded, one record far out would grow the image to gigabytes.
    struct Case {
        const char* why;
        std::uint32_t card_sectors;
        const char* record;
    };
    // Each record starts at or past the first address the card lacks: 2,048 sectors end at
    // 0x08000000 and 3,000 at 0x0BB80000. Without a card, the limit falls back to 2,048 sectors.
    constexpr Case cases[] = {
        {"no card: 2,048 sectors", 0, "S30608000000AAFF"},
        {"a card of 3,000 sectors", 3000, "S3060BB80000AAFF"},
        {"the last address of the 32-bit space", 3000, "S306FFFFFFFFAAFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto& w = form(kEditionRD);
        w.Device_SectorCount = c.card_sectors;
        const std::string text = std::string("S1040000BB00\n") + c.record + "\n";
        const Stream image = w.HexToBin_Conv(Stream(text.begin(), text.end()));
        // The far record is dropped without failing the load, and the record at address 0 still
        // gives its one sector.
        ASSERT_EQ(image.size(), kSectorSize);
        EXPECT_EQ(image[0], 0xBB);
        EXPECT_EQ(w.Image_Sector_Count, 1);
        // With the far record alone, nothing is left, which counts the same as a file without
        // data.
        const std::string only(std::string(c.record) + "\n");
        EXPECT_TRUE(w.HexToBin_Conv(Stream(only.begin(), only.end())).empty());
        EXPECT_EQ(w.StaticText_Status2.caption, "Fault code:0019");
    }
}

TEST_F(LoadTest, SrecordWithoutDataGivesFault0019) {
    auto& w = form();
    // The file has a header record and an end record, both valid, but no record that carries image
    // bytes.
    choose({write("empty.hx", "S00600004844521B\nS9030000FC\n")}, 3);
    w.Function_Load();
    EXPECT_EQ(w.StaticText_Status2.caption, "Fault code:0019");
    EXPECT_EQ(w.StaticText_Status1.caption, "Load Fail!");
    EXPECT_TRUE(w.Card_Image.empty());
}

TEST_F(LoadTest, BinaryImagesArePaddedOnOldGenerationsAndTakenAsTheyAreOnGenerationFive) {
    // 65,546 bytes, ten into the second sector. Generation 3 fills up to two sectors with 0xFF and
    // shows 0x1FFFF as the last address. Generation 5 keeps the length and shows 0x10009, which is
    // 65,545, while the sector count is still rounded up to 2.
    const Stream file(kSectorSize + 10, 0x00);
    {
        auto& w = form(kEditionRD, 3);
        choose({write("card.bin", file)}, 4);
        w.Function_Load();
        EXPECT_EQ(w.Card_Image.size(), 2 * kSectorSize);
        EXPECT_EQ(w.Card_Image.back(), 0xFF);
        EXPECT_EQ(w.Image_Sector_Count, 2);
        EXPECT_EQ(w.StaticText_PROG_Size.caption, "0001FFFF");
        EXPECT_TRUE(w.Image_Is_Plain);
    }
    {
        auto& w = form(kEditionRD, 5);
        choose({write("card.bin", file)}, 4);
        w.Function_Load();
        EXPECT_EQ(w.Card_Image.size(), file.size());
        EXPECT_EQ(w.Image_Sector_Count, 2);
        EXPECT_EQ(w.StaticText_PROG_Size.caption, "00010009");
    }
}

TEST_F(LoadTest, AnUnreadableFileGivesFault0010) {
    auto& w = form();
    choose({f.data.path() + "missing.bn"}, 1);
    w.Function_Load();
    EXPECT_EQ(w.StaticText_Status2.caption, "Fault code:0010");
    EXPECT_EQ(w.StaticText_Status1.caption, "Load Fail!");
    EXPECT_EQ(f.dialogs.boxes.front().kind, BoxKind::Error);
    // The box and the log name the file and say why.
    const std::string why = f.data.path() + "missing.bn: No such file or directory";
    EXPECT_TRUE(logged(w, why));
    EXPECT_EQ(f.dialogs.boxes.front().text,
              f.data.path() + "missing.bn Load Fail!\nNo such file or directory");
}

// 8 GB files (sparse: nothing big is written) are judged by their first bytes and their size
// before anything is read: zeros are no .bn file, and a .bn start is far too large.
TEST_F(LoadTest, AHugeFileIsRefusedUnreadFromItsStartOrItsSize) {
    struct Case {
        const char* start;
        std::uint8_t generation;
        const char* fault;
        const char* why;
    };
    constexpr Case kCases[] = {
        {"", 2, "Fault code:0011", "zeros have no tag pair"},
        {"\xD0\x2F", 2, "Fault code:0010", "a tag pair, then more than the card can take"},
        {"\xD0\x2F", 5, "Fault code:0010", "on generation 6, after the bundle check"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        auto& w = form(kEditionCustomer, c.generation);
        const std::string path = write("huge.bn", std::string_view(c.start));
        // Stretches the file to 8 GiB with a hole that reads as zeros, so the first case, with no
        // start bytes, begins with zeros.
        ASSERT_EQ(::truncate(path.c_str(), std::int64_t{8} << 30), 0);
        choose({path}, 1);
        w.Function_Load();
        EXPECT_EQ(w.StaticText_Status2.caption, c.fault);
        EXPECT_EQ(w.StaticText_Status1.caption, "Load Fail!");
        EXPECT_TRUE(w.Load_Image.empty());
    }
}

TEST_F(LoadTest, CancellingTheDialogShowsLoadCancel) {
    auto& w = form();
    // No answer was queued, so the dialog comes back cancelled. The button must be enabled again
    // afterwards, and the time shown stays at 0 ms.
    w.Button_LoadFileClick();
    EXPECT_EQ(w.StaticText_Status1.caption, "Load Cancel!");
    EXPECT_TRUE(logged(w, "Load Cancel!"));
    EXPECT_EQ(f.dialogs.texts(), std::vector<std::string>{"Load Cancel!"});
    EXPECT_TRUE(w.Panel_STEP2.visible);
    EXPECT_TRUE(w.Button_LoadFile.enabled);
    EXPECT_EQ(w.StaticText_ProgramTime.caption, "0 ms");
}

TEST_F(LoadTest, OtherEditionsShowNoBoxes) {
    auto& w = form(kEditionRD);
    // The first load is cancelled and the second fails on a missing file; neither may show a box
    // in this edition, where the customer edition shows one for both.
    w.Function_Load();
    choose({f.data.path() + "missing.bn"}, 1);
    w.Function_Load();
    EXPECT_TRUE(f.dialogs.boxes.empty());
}

TEST(GetFileSize, MissingFileIsMinusOne) {
    test::TempDir dir;
    EXPECT_EQ(TForm_MAIN::GetFileSize(dir.path() + "nothing.bin"), -1);
    std::ofstream(dir.path() + "five.bin") << "12345";
    EXPECT_EQ(TForm_MAIN::GetFileSize(dir.path() + "five.bin"), 5);
    // A folder exists but has no size of its own to report, so it gives 0 and not the -1 of a
    // missing path.
    EXPECT_EQ(TForm_MAIN::GetFileSize(dir.path()), 0);
}

}  // namespace
}  // namespace kadexa
