// The directory table's formatted contents and its codec.
#include "core/fs6/dir_table.h"

#include <gtest/gtest.h>

#include "fs6/fs6_fixture.h"

namespace kadexa::fs6 {
namespace {

// Checks the directory table as formatted in memory and its conversion to and from unit images.
// The tables come from test::formatted or make_tables; encode_dir_table turns them into bytes and
// returns the numbers of the units it wrote, and decode_dir_unit reads those bytes back one unit
// at a time. Dirty marks in the entries decide what gets written, and encoding uses them up, so a
// second encode of unchanged tables returns nothing. Entry numbers serve as links, and 0, the
// root's own number, ends a list.
TEST(Fs6DirTable, FormatBuildsRootSystemAndTheFreeEntryList) {
    Tables t = test::formatted(32768);
    const KDX6_DirTable& r = t.root();
    EXPECT_EQ(r.Attr, 7);
    EXPECT_EQ(r.ParentID, 0xFFFF);
    EXPECT_EQ(r.DirSectors, 12);
    EXPECT_EQ(r.UsedNodes, 2);
    EXPECT_EQ(r.FreeNodeHead, 2);
    EXPECT_EQ(r.FreeUnitHead, 12u);
    EXPECT_EQ(r.FreeUnitCount, 32753u);
    EXPECT_EQ(t.Dir[1].Attr, 5);
    EXPECT_EQ(node_name(t.Dir[1]), "SYSTEM");
    std::uint32_t id = r.FreeNodeHead, last = 0, count = 0;
    // The bound on count stops the walk if the links form a loop. M is 12 × 256 = 3,072 here, and
    // the root and SYSTEM are taken, so the walk goes from entry 2 to 3,071 and counts 3,070.
    for (; id != 0 && count <= t.M(); id = t.Dir[id].NextID, ++count) last = id;
    EXPECT_EQ(last, t.M() - 1) << "the free-entry list ends with entry M − 1";
    EXPECT_EQ(count, t.M() - 2);
}

TEST(Fs6DirTable, WrittenAndReadBackGivesTheSameRootAndEntries) {
    Tables t = test::formatted(15000);
    std::vector<std::uint8_t> image;
    const auto changed = encode_dir_table(t, image);
    EXPECT_EQ(changed.size(), 4u) << "a format writes every directory unit";
    EXPECT_EQ(image.size() / kEntryBytes, t.M()) << "exactly M entries";
    Tables back = make_tables(15000);
    for (std::uint32_t u = 0; u < back.D(); ++u)
        ASSERT_EQ(decode_dir_unit(std::span(image).subspan(std::size_t{u} * kUnitBytes, kUnitBytes),
                                  u, back.Dir),
                  DirUnitRead::ok);
    const KDX6_DirTable& r = back.root();
    EXPECT_EQ(r.FreeUnitHead, 4u);
    EXPECT_EQ(r.FreeUnitCount, 14995u);
    EXPECT_EQ(r.UsedNodes, 2);
    EXPECT_EQ(r.FreeNodeHead, 2);
    EXPECT_EQ(back.Dir[1].Attr, 5);
    EXPECT_EQ(node_name(back.Dir[1]), "SYSTEM");
    EXPECT_EQ(back.Dir[500].PrevID, 499);
    EXPECT_EQ(back.Dir[500].NextID, 501);
    EXPECT_EQ(back.Dir[1023].NextID, 0);
}

TEST(Fs6DirTable, EachKindKeepsWhatItCarries) {
    KDX6_DirTable f;
    f.Attr = kFile | kHiddenBit;
    f.TypeByte = 0x42;
    f.ParentID = 9;
    f.PrevID = 3;
    f.NextID = 4;
    f.VersionNo = 0x01020304;
    f.FirstUnit = 0x00012345;
    f.UnitCount = 17;
    f.SpareWord = 0xAABBCCDD;
    f.SpareByte = 0x5A;
    f.FirstChild = 99;  // files do not carry children
    set_name(f.Name, "BMW\nV1.0\nx");
    f.Note[0] = 'n';
    std::array<std::uint8_t, kEntryBytes> bytes{};
    encode_entry(f, bytes);
    // FirstUnit is stored high byte first: 0x00012345 fills bytes 12 to 15 as 00 01 23 45.
    EXPECT_EQ(bytes[12], 0x00);
    EXPECT_EQ(bytes[13], 0x01);
    EXPECT_EQ(bytes[15], 0x45);
    EXPECT_EQ(bytes[255], 0x5A);
    const KDX6_DirTable g = decode_entry(bytes, false);
    EXPECT_EQ(g.Attr, f.Attr);
    EXPECT_EQ(g.TypeByte, 0x42);
    EXPECT_EQ(g.ParentID, 9);
    EXPECT_EQ(g.FirstUnit, f.FirstUnit);
    EXPECT_EQ(g.UnitCount, 17);
    EXPECT_EQ(g.SpareByte, 0x5A);
    EXPECT_EQ(g.SpareWord, 0u) << "not read back";
    EXPECT_EQ(g.FirstChild, 0);
    EXPECT_EQ(node_name(g), "BMW\nV1.0\nx");
    EXPECT_EQ(g.Note[0], 'n');

    KDX6_DirTable free;
    free.PrevID = 7;
    free.NextID = 8;
    set_name(free.Name, "stale");
    encode_entry(free, bytes);
    const KDX6_DirTable h = decode_entry(bytes, false);
    EXPECT_EQ(h.PrevID, 7);
    EXPECT_EQ(h.NextID, 8);
    EXPECT_EQ(node_name(h), "") << "a free entry's name is ignored";

    // Attr 3 differs from the free entry above only in what decoding makes of it: the entry comes
    // back with Attr 0.
    KDX6_DirTable stray;
    stray.Attr = 3;
    stray.PrevID = 1;
    encode_entry(stray, bytes);
    EXPECT_EQ(decode_entry(bytes, false).Attr, 0) << "a second root is ignored";
}

TEST(Fs6DirTable, RootNeedsAttrSevenAndTheMarker) {
    Tables t = test::formatted();
    std::vector<std::uint8_t> image;
    encode_dir_table(t, image);
    std::vector<std::uint8_t> unit(image.begin(), image.begin() + kUnitBytes);
    EXPECT_EQ(decode_dir_unit(unit, 0, t.Dir), DirUnitRead::ok);
    unit[7] = '5';
    EXPECT_EQ(decode_dir_unit(unit, 0, t.Dir), DirUnitRead::bad_root);
    // The marker is put back so that the wrong Attr alone causes the next refusal.
    unit[7] = '6';
    unit[0] = 3;
    EXPECT_EQ(decode_dir_unit(unit, 0, t.Dir), DirUnitRead::bad_root);
    EXPECT_EQ(decode_dir_unit(std::span(unit).first(300), 1, t.Dir), DirUnitRead::bad_size);
    // Byte 0 still holds 3, yet the read passes, because the root check does not apply to this
    // unit. Unit 40 would begin at entry 10,240, past M = 1,024.
    EXPECT_EQ(decode_dir_unit(unit, 40, t.Dir), DirUnitRead::ok) << "a unit past M adds nothing";
}

TEST(Fs6DirTable, OnlyTheUnitOfAChangedEntryIsWritten) {
    Tables t = test::formatted();
    std::vector<std::uint8_t> image;
    encode_dir_table(t, image);
    EXPECT_TRUE(encode_dir_table(t, image).empty()) << "nothing changed";
    t.Dir[600].EntryDirty = 1;
    // A unit holds 256 entries, so entry 600 lies in unit 600 / 256 = 2.
    EXPECT_EQ(encode_dir_table(t, image), std::vector<std::uint32_t>{2});
    t.Dir[255].DataDirty = 1;
    t.Dir[256].EntryDirty = 1;
    // Either mark is enough, and entries 255 and 256 lie on the two sides of a unit border. Unit 2
    // is absent because the encode before this one cleared its mark.
    EXPECT_EQ(encode_dir_table(t, image), (std::vector<std::uint32_t>{0, 1}));
}

TEST(Fs6DirTable, TheFreeEntryListStopsWhereSixteenBitLinksEnd) {
    // This gives 65 allocation units and 65 × 4 × 256 entries, 1,024 more than a 16-bit link can
    // number.
    Tables t = make_tables(65 * kUatEntriesPerUnit - 2);  // M = 66,560
    ASSERT_EQ(t.M(), 66560u);
    initialize_directory(t);
    EXPECT_EQ(t.Dir[kMaxLinkableID].NextID, 0) << "entry 65,535 ends the list";
    EXPECT_EQ(t.Dir[kMaxLinkableID].PrevID, kMaxLinkableID - 1);
    EXPECT_EQ(t.Dir[kMaxLinkableID + 1].NextID, 0) << "entries past it are never linked";
    EXPECT_EQ(t.Dir[kMaxLinkableID + 1].PrevID, 0);
}

}  // namespace
}  // namespace kadexa::fs6
