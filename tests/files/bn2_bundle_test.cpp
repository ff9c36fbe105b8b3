// The BN2 bundle reader: header, entries with both paths, faults, and the IN-catalogue entry.
#include "core/files/bn2_bundle.h"

#include <gtest/gtest.h>

#include "support/bn2_builder.h"

namespace kadexa::files {
namespace {

using test::Bn2Entry;
using test::make_bn2;

// Each path is split at its last backslash, and line breaks stay part of the name. The two folders
// are kept differently: EntryDir loses its closing backslash, EntryDir2 keeps it.
TEST(Bn2Parse, ReadsEntriesWithBothPaths) {
    const std::vector<Bn2Entry> entries{
        {.path = "BMW\\E90\\BMW\nV12.5\nEXT",
         .second_path = "src\\x\\file.bin",
         .data = std::vector<std::uint8_t>(10, 0xAB),
         .kind = 1,
         .type_a = 0x11,
         .version = 7,
         .type_b = 0x22},
        {.path = "root.dat", .second_path = "", .data = {1, 2, 3}},
    };
    const auto bytes = make_bn2(entries);
    const auto r = parse_bn2(bytes, "/data/set.bn2");
    ASSERT_TRUE(r.ok()) << r.fault();
    EXPECT_EQ(r->identification, (std::array<std::uint8_t, 4>{0xDE, 0xAD, 0xBE, 0xEF}));
    ASSERT_EQ(r->entries.size(), 2u);
    const BN2DATA& a = r->entries[0];
    EXPECT_EQ(a.EntryName, "BMW\nV12.5\nEXT");
    EXPECT_EQ(a.EntryDir, "BMW\\E90");
    EXPECT_EQ(a.EntryName2, "file.bin");
    EXPECT_EQ(a.EntryDir2, "src\\x\\");
    EXPECT_EQ(a.EntryKind, 1);
    EXPECT_EQ(a.EntryTypeA, 0x11);
    EXPECT_EQ(a.EntryVersion, 7);
    EXPECT_EQ(a.EntryTypeB, 0x22);
    EXPECT_EQ(a.DataLength, 10u);
    EXPECT_EQ(a.BundleFile, "/data/set.bn2");
    // DataPos counts from the start of the bundle, so it indexes the file's bytes directly.
    EXPECT_EQ(bytes[a.DataPos], 0xAB);
    const BN2DATA& b = r->entries[1];
    EXPECT_EQ(b.EntryName, "root.dat");
    EXPECT_EQ(b.EntryDir, "");
    EXPECT_EQ(b.EntryDir2, "");
    // The last entry's three data bytes end the file, which fixes their position without counting
    // the headers before them.
    EXPECT_EQ(b.DataPos, bytes.size() - 3);
}

// Two faults are told apart: a wrong magic or a version other than 4 means the file is no bundle,
// while a right start followed by too few bytes means it is truncated. A file of no bytes counts
// as the first kind.
TEST(Bn2Parse, RejectsWhatIsNotAWholeBundle) {
    const std::vector<Bn2Entry> one{{.path = "a", .data = {1, 2, 3, 4}}};
    const auto good = make_bn2(one);
    struct Case {
        const char* why;
        std::vector<std::uint8_t> bytes;
        std::string_view fault;
    };
    auto wrong_magic = good;
    wrong_magic[0] = 'k';
    // The truncated cases each stop the reader at a different point: in an entry's data, in its
    // path, and where a second entry is declared but the file has ended.
    const Case cases[] = {
        {"a .bn file", {0xD0, 0x2F, 0x00, 0x35}, kBn2NotABundle},
        {"wrong magic", wrong_magic, kBn2NotABundle},
        {"version 3", make_bn2(one, 3), kBn2NotABundle},
        {"version 5", make_bn2(one, 5), kBn2NotABundle},
        {"empty file", {}, kBn2NotABundle},
        {"data cut short", std::vector(good.begin(), good.end() - 1), kBn2Truncated},
        {"path without its NUL", std::vector(good.begin(), good.begin() + 25), kBn2Truncated},
        {"more entries declared than present", make_bn2(one, 4, 2), kBn2Truncated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const auto r = parse_bn2(c.bytes, "x.bn2");
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.fault(), c.fault);
    }
}

// A count of zero is valid, unlike a file of zero bytes, and the identification must still be
// filled in.
TEST(Bn2Parse, ABundleOfNoEntriesIsReadEmptyWithItsIdentification) {
    const auto r = parse_bn2(make_bn2({}), "x.bn2");
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r->entries.empty());
    EXPECT_EQ(r->identification, (std::array<std::uint8_t, 4>{0xDE, 0xAD, 0xBE, 0xEF}));
}

TEST(Bn2Parse, EmptyLevelsLeaveNoStrayBackslashes) {
    const auto r = parse_bn2(make_bn2({{.path = "\\A\\\\B\\name", .second_path = "\\x\\y"}}), "b");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->entries[0].EntryDir, "A\\B");
    EXPECT_EQ(r->entries[0].EntryName, "name");
    EXPECT_EQ(r->entries[0].EntryDir2, "x\\");
}

// Sectors is the data length in units of 65,536 bytes, rounded up: 65,536 fits one unit, 65,537
// needs a second, and an empty entry takes none.
TEST(Bn2Catalogue, EntryOf65537BytesNeedsTwoUnits) {
    struct Case {
        const char* why;
        std::uint32_t length;
        std::uint32_t units;
    };
    constexpr Case cases[] = {
        {"empty", 0, 0}, {"one byte", 1, 1}, {"one unit", 65536, 1}, {"one byte more", 65537, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        BN2DATA e;
        e.DataLength = c.length;
        EXPECT_EQ(bundle_catalogue_entry(e).Sectors, c.units);
    }
}

// The first three lines of the name go to Name, Version and VersionExt; a fourth is kept only in
// BundleText, which holds the whole text. EntryTypeB becomes the attribute and EntryTypeA the last
// byte of Info.
TEST(Bn2Catalogue, FillsTheBundleFieldsAndNameLines) {
    BN2DATA e;
    e.EntryName = "BMW\nV12.5\nEXTRA\nignored";
    e.EntryDir = std::string(100, 'd');
    e.EntryTypeA = 0x11;
    e.EntryTypeB = 0x22;
    e.EntryVersion = 9;
    e.DataPos = 1234;
    e.BundleFile = "/b.bn2";
    const KDX_FatData f = bundle_catalogue_entry(e);
    EXPECT_EQ(f.Kind, 4);
    EXPECT_EQ(f.Attribute, 0x22);
    EXPECT_EQ(f.Info[127], 0x11);
    EXPECT_EQ(catalogue::fat_text(f.Name), "BMW");
    EXPECT_EQ(catalogue::fat_text(f.Version), "V12.5");
    EXPECT_EQ(catalogue::fat_text(f.VersionExt), "EXTRA");
    EXPECT_EQ(std::string(f.BundleText.data()), e.EntryName);
    EXPECT_EQ(std::string(f.BundleDesc.data()), e.EntryDir);
    // Info has room for only part of the folder: of 100 characters, 96 are stored from Info[1] on
    // and a NUL follows them, so the text cannot run into the type byte at Info[127]. BundleDesc
    // keeps all 100.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.Info.data() + 1)), std::string(96, 'd'));
    EXPECT_EQ(f.BundleVersion, 9);
    EXPECT_EQ(f.BundlePos, 1234u);
    EXPECT_EQ(f.BundlePosHigh, 0u);
    // The entry has no place on a card yet, so Start is 0; its data is found through BundleFile
    // and BundlePos.
    EXPECT_EQ(f.Start, 0u);
    EXPECT_EQ(f.BundleFile, "/b.bn2");
}

}  // namespace
}  // namespace kadexa::files
