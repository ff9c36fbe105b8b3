// The generation-6 commands on a simulated card, on virtual time: installs through the
// install command, the catalogue view, read-back, delete, bundles and the old-layout
// conversion.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "core/device/gen6_source_state.h"
#include "core/factory/read_back.h"
#include "core/fs6/fs6_install_state.h"
#include "core/fs6/nodes.h"
#include "core/fs6/table_check.h"
#include "core/fs6/uat_table.h"
#include "device/device_fixture.h"
#include "sim/gen6_commands.h"
#include "support/bn2_builder.h"
#include "support/card_image_builder.h"

namespace kadexa {
namespace {

// Drives the main form against a simulated generation-VI card and compares the flash contents, the
// in-memory tables and the catalogue view with what was installed. A test usually starts with
// formatted(), fills the IN list with load() or a bundle file with write_bundle(), runs a form
// command, and then looks through listed() for the catalogue or units_of() for the stored bytes.
// The catalogue view is a separate copy of the tables, so it is rebuilt before a check where the
// command has not done so. WriteRecorder shows which blocks a command touched, and Gen6Conversion
// starts from a card in the old layout instead.
constexpr std::size_t kUnit = 65536;

// Every block the card writes or erases from the moment it is attached.
struct WriteRecorder : sim::StoreBacking {
    std::set<sim::BlockKey> touched;
    // Offset and data are ignored: a block counts as touched however few bytes are written to it.
    void write(sim::BlockKey key, std::uint32_t, std::span<const std::uint8_t>) override {
        touched.insert(key);
    }
    void erase(sim::BlockKey key) override { touched.insert(key); }
    // A whole-card erase has no single block, so it is recorded under the highest key. That keeps
    // the set from looking empty, and the key lies outside the table ranges that the bundle test
    // accepts.
    void erase_all() override { touched.insert(~sim::BlockKey{0}); }
};

// The i / kUnit term tells units apart. 65,536 × 7 is a multiple of 256, so without it every unit
// would hold the same bytes and a swapped or repeated unit would go unnoticed. With seed 0x10,
// byte 0 is 0x10, byte 1 is 0x17 and byte 65,536 is 0x11.
std::vector<std::uint8_t> pattern(std::size_t bytes, std::uint8_t seed) {
    std::vector<std::uint8_t> v(bytes);
    for (std::size_t i = 0; i < bytes; ++i)
        v[i] = static_cast<std::uint8_t>(seed + i * 7 + i / kUnit);
    return v;
}

// A missing file reads as empty, so the comparison with the expected bytes fails instead of the
// read.
std::vector<std::uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class Gen6 : public ::testing::Test {
protected:
    test::DeviceFixture f;
    WriteRecorder recorder;

    // A detected generation-VI card with a fresh file system.
    TForm_MAIN& formatted(BuildSettings build = {}) {
        f.card("COM1", 6);
        // A card without a file system is offered one at detection.
        f.dialogs.answers = {BoxAnswer::Yes, BoxAnswer::Yes};
        TForm_MAIN& form = f.detected("COM1", build);
        // Unused answers must not reply to a question that the test itself brings up later.
        f.dialogs.answers.clear();
        // If detection left no tables, they are made here: allocation table first, then the
        // directory, then both written to the card.
        if (form.KDX6_Tables.Dir.empty()) {
            form.Format_KDX6FS();
            form.KDX6_Initialize_central_directory_table();
            form.KDX6_Write_FAT_Central_Directory_Table();
        }
        form.KDX6_Build_FAT_OUT_UI();
        form.ItemFAT_OUT();
        // Tests look at the last box shown, so boxes from the setup are dropped.
        f.dialogs.boxes.clear();
        return form;
    }
    // Needs a card in place, so formatted() or old_card() has to run first.
    sim::SparseStore& flash() { return f.cards.front()->cartridge().flash(); }
    // Recording starts with this call; what the setup wrote earlier is not in the set.
    void record_writes() { flash().set_backing(&recorder); }

    // An IN item whose data follow in Load_Image: sectors of a pattern from seed.
    std::uint16_t load(TForm_MAIN& form, const char* name, const char* version,
                       std::uint32_t sectors, std::uint8_t seed, std::string_view folder = {}) {
        // The start sector is the length of Load_Image before this item's data are added, so items
        // lie one after another. After a 2-sector BMW at sector 0, FORD starts at sector 2.
        KDX_FatData e =
            test::fat_entry(2, name, static_cast<std::uint32_t>(form.Load_Image.size() / kUnit),
                            sectors, folder, version);
        const auto data = pattern(sectors * kUnit, seed);
        form.Load_Image.insert(form.Load_Image.end(), data.begin(), data.end());
        // The count is raised before it is used as an index: the first item goes to slot 1, and
        // the returned slot is what KDX6_Function_FATADD takes.
        form.FatData_IN[static_cast<std::size_t>(++form.FatCount_IN)] = e;
        return static_cast<std::uint16_t>(form.FatCount_IN);
    }
    // Rows are numbered from 1. The result is null when no row has the name, and otherwise points
    // into FatData_OUT, so it should be fetched again after the view is rebuilt.
    const KDX_FatData* listed(const TForm_MAIN& form, const std::string& name) const {
        for (std::int32_t s = 1; s <= form.FatHeader_OUT.EntryCount; ++s)
            if (catalogue::fat_text(form.FatData_OUT[static_cast<std::size_t>(s)].Name) == name)
                return &form.FatData_OUT[static_cast<std::size_t>(s)];
        return nullptr;
    }
    // Reads whole units from the flash, including whatever follows the data in the last one. The
    // loop is bounded by UnitCount and not by the end of the chain, so a looping chain cannot hang
    // it.
    std::vector<std::uint8_t> units_of(const TForm_MAIN& form, std::uint32_t node) {
        const fs6::Tables& t = form.KDX6_Tables;
        std::vector<std::uint8_t> out;
        std::uint32_t u = t.Dir[node].FirstUnit;
        for (std::uint32_t i = 0; i < t.Dir[node].UnitCount; ++i, u = t.UnitAllocTable[u]) {
            const auto b = flash().read_block(u);
            out.insert(out.end(), b.begin(), b.end());
        }
        return out;
    }
    std::string write_bundle(const std::vector<test::Bn2Entry>& entries, const char* name) {
        const std::string path = f.data.path() + name;
        const auto bytes = test::make_bn2(entries);
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before its path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }
};

TEST_F(Gen6, TheSystemSoftwareReplacesNodeOneInPlace) {
    TForm_MAIN& form = formatted();
    ASSERT_FALSE(form.SystemFileName.empty());
    const std::uint16_t slot = load(form, form.SystemFileName.c_str(), "V7", 2, 0x30);
    // Taken before the add, so that the later comparison shows whether a node was added.
    const std::uint16_t used = form.KDX6_Tables.root().UsedNodes;
    const std::uint16_t slots[] = {slot};
    // The add changes the tables in memory; the data reach the flash in KDX6_Function_Program, and
    // the tables are written last.
    ASSERT_TRUE(form.KDX6_Function_FATADD(slots));
    // Name and version share one field, separated by a line break.
    EXPECT_EQ(fs6::node_name(form.KDX6_Tables.Dir[1]), form.SystemFileName + "\nV7");
    EXPECT_EQ(form.KDX6_Tables.root().UsedNodes, used) << "no node was added";
    ASSERT_TRUE(form.KDX6_Function_Program());
    ASSERT_TRUE(form.KDX6_Write_Both_Tables());
    EXPECT_EQ(units_of(form, 1), pattern(2 * kUnit, 0x30));
    form.KDX6_Build_FAT_OUT_UI();
    EXPECT_EQ(form.FatData_OUT[1].NodeId, 1);
    EXPECT_EQ(catalogue::fat_text(form.FatData_OUT[1].Version), "V7");
}

TEST_F(Gen6, TheInstallCommandProgramsListsAndReadsBackByteExact) {
    TForm_MAIN& form = formatted();
    load(form, "BMW", "V1", 2, 0x10, "Europe\\Germany");
    load(form, "FORD", "", 1, 0x50);
    form.ItemFAT_IN();
    form.Button_InstallClick();
    ASSERT_EQ(form.StaticText_Status1.caption, form.Message_Cache[35]) << form.Memo1.lines.back();
    const KDX_FatData* bmw = listed(form, "BMW");
    const KDX_FatData* ford = listed(form, "FORD");
    ASSERT_TRUE(bmw && ford);
    EXPECT_EQ(form.FatCount_IN, 0) << "installed items leave the IN list";
    EXPECT_EQ(form.Function_FreeSpace(), 32753u - 3u);

    // A file in the root gets ".bin"; one in a folder keeps its name lines, joined.
    const std::string dir = f.data.path() + "back";
    ASSERT_TRUE(
        form.KDX6_Read_File_from_CardMemory(static_cast<std::uint32_t>(ford->NodeId), dir, 0, ""));
    ASSERT_TRUE(
        form.KDX6_Read_File_from_CardMemory(static_cast<std::uint32_t>(bmw->NodeId), dir, 0, ""));
    EXPECT_EQ(read_file(dir + "/FORD.bin"), pattern(kUnit, 0x50));
    EXPECT_EQ(read_file(dir + "/BMWV1"), pattern(2 * kUnit, 0x10));
    EXPECT_NE(form.fs6_install().Read_Log.find(",file_name=BMWV1******"), std::string::npos)
        << form.fs6_install().Read_Log;
}

// The read-back after an install covers every unit the run wrote: each file's chain and the
// tables written after the data, each as last written; a byte changed in one is found.
TEST_F(Gen6, AnInstallRecordsEveryUnitItWroteAndTheReadBackFindsAChangedOne) {
    TForm_MAIN& form = formatted();
    load(form, "BMW", "V1", 2, 0x10, "Europe\\Germany");
    load(form, "FORD", "", 1, 0x50);
    form.ItemFAT_IN();
    form.Button_InstallClick();
    ASSERT_EQ(form.StaticText_Status1.caption, form.Message_Cache[35]) << form.Memo1.lines.back();
    const KDX_FatData* bmw = listed(form, "BMW");
    ASSERT_NE(bmw, nullptr);
    const fs6::Tables& t = form.KDX6_Tables;
    std::set<std::uint32_t> recorded;
    for (const WrittenSector& w : form.read_back().Written_Sectors) {
        EXPECT_FALSE(w.raw);
        EXPECT_TRUE(recorded.insert(w.sector).second) << "unit " << w.sector << " recorded twice";
    }
    std::uint32_t u = t.Dir[static_cast<std::size_t>(bmw->NodeId)].FirstUnit;
    for (int i = 0; i < 2; ++i, u = t.UnitAllocTable[u])
        EXPECT_TRUE(recorded.count(u)) << "data unit " << u;
    EXPECT_TRUE(recorded.count(0)) << "the directory table's first unit";
    EXPECT_TRUE(form.Function_ReadBack());

    const std::uint32_t first = t.Dir[static_cast<std::size_t>(bmw->NodeId)].FirstUnit;
    auto block = flash().read_block(first);
    block[100] ^= 0x01;
    flash().replace(first, 0, block);
    EXPECT_FALSE(form.Function_ReadBack());
    ASSERT_EQ(form.read_back().Read_Back_Differs.size(), 1u);
    EXPECT_EQ(form.read_back().Read_Back_Differs[0].sector, first);
}

TEST_F(Gen6, AScreenshotIsFlaggedForPrintingAndARaw4ReadsBackWidened) {
    TForm_MAIN& form = formatted();
    const std::uint16_t slot = load(form, "shot.raw4", "", 3, 0x21, "Tool\\PrintScreen");
    const std::uint16_t slots[] = {slot};
    ASSERT_TRUE(form.KDX6_Function_FATADD(slots));
    ASSERT_TRUE(form.KDX6_Function_Program());
    form.KDX6_Build_FAT_OUT_UI();
    const KDX_FatData* shot = listed(form, "shot.raw4");
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->PrintFlag, 1);
    const std::string dir = f.data.path() + "print";
    ASSERT_TRUE(
        form.KDX6_Read_File_from_CardMemory(static_cast<std::uint32_t>(shot->NodeId), dir, 0, ""));
    const auto saved = read_file(dir + "/shot.raw4");
    const auto stored = pattern(3 * kUnit, 0x21);
    // The 3 stored units hold 196,608 bytes, but only the first 192,000 are widened, each to two
    // bytes.
    ASSERT_EQ(saved.size(), 384000u);
    // The first, one inner and the last widened byte are checked. The high half of a stored byte
    // comes first and the low half is moved up: 0x21 at index 0 becomes 0x20 and 0x10.
    for (std::size_t i : {std::size_t{0}, std::size_t{1234}, std::size_t{191999}}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(saved[2 * i], stored[i] & 0xF0);
        EXPECT_EQ(saved[2 * i + 1], static_cast<std::uint8_t>(stored[i] << 4));
    }
    // Node 0 is the root.
    EXPECT_FALSE(form.KDX6_Read_File_from_CardMemory(0, dir, 0, "")) << "the root is no file";
}

TEST_F(Gen6, ABundleOfTheSameOrHigherVersionsProgramsNothingButWritesTheTables) {
    TForm_MAIN& form = formatted();
    const std::string v3 = write_bundle(
        {{.path = "Set\\A", .data = pattern(100, 1), .version = 3},
         {.path = "Set\\B", .data = pattern(kUnit + 1, 2), .version = 3},
         {.path = "Set\\C", .data = std::vector<std::uint8_t>(10, 0x77), .version = 3}},
        "v3.bn2");
    ASSERT_TRUE(form.Program_BN2(v3, 1));
    EXPECT_EQ(form.fs6_install().Bundle_Units_Done, 4u) << "A 1, B 2, C 1";
    const std::uint32_t b = fs6::KDX6_find_FileDirectory(
        form.KDX6_Tables, fs6::KDX6_find_FileDirectory(form.KDX6_Tables, 0, "Set", fs6::kDirectory),
        "B", fs6::kFile);
    ASSERT_NE(b, 0u);
    const auto units = units_of(form, b);
    ASSERT_EQ(units.size(), 2 * kUnit);
    EXPECT_EQ(units[kUnit], pattern(kUnit + 1, 2)[kUnit]);
    EXPECT_TRUE(std::all_of(units.begin() + kUnit + 1, units.end(), [](std::uint8_t v) {
        return v == 0xFF;
    })) << "the last unit is erased flash past the data, not the next entry's bytes";

    struct Case {
        std::uint8_t version;
        const char* why;
    };
    for (const Case& c :
         {Case{3, "the same versions"}, Case{2, "older versions than the card's"}}) {
        SCOPED_TRACE(c.why);
        const std::string again =
            write_bundle({{.path = "Set\\A", .data = pattern(100, 9), .version = c.version},
                          {.path = "Set\\B", .data = pattern(200, 9), .version = c.version}},
                         "again.bn2");
        record_writes();
        recorder.touched.clear();
        ASSERT_TRUE(form.Program_BN2(again, 1));
        EXPECT_EQ(form.fs6_install().Bundle_Units_Done, 0u);
        for (const sim::BlockKey k : recorder.touched) {
            const bool table =
                k < form.KDX6_N_dirTable ||
                (k >= form.KDX6_N_max - form.KDX6_N_AllocationTable && k < form.KDX6_N_max);
            EXPECT_TRUE(table) << "data unit " << k << " was written";
        }
        EXPECT_EQ(units_of(form, b), units);
    }
}

TEST_F(Gen6, ALoadedBundleInstallsFromItsFileWithErasedFlashPastEachEntry) {
    TForm_MAIN& form = formatted();
    const auto first = pattern(kUnit + 3, 0x11);
    const std::string path = write_bundle(
        {{.path = "Set\\ONE", .data = first}, {.path = "Set\\TWO", .data = pattern(50, 0x99)}},
        "load.bn2");
    // Has to be set before the load, as the old value could make the form treat the file as
    // another type.
    form.OpenDialog1.filter_index = 2;
    ASSERT_TRUE(form.Function_LoadFromFile(path));
    ASSERT_EQ(form.FatCount_IN, 2);
    // Both entries are in the IN list, but only ONE is installed. TWO follows it in the bundle, so
    // a copy of two full units from the file would pick up bytes beyond ONE's data.
    const std::uint16_t slots[] = {1};
    ASSERT_TRUE(form.KDX6_Function_FATADD(slots));
    ASSERT_TRUE(form.KDX6_Function_Program());
    form.KDX6_Build_FAT_OUT_UI();
    const KDX_FatData* one = listed(form, "ONE");
    ASSERT_NE(one, nullptr);
    std::vector<std::uint8_t> want = first;
    // 65,539 bytes need two units; the remaining 65,533 bytes must read 0xFF.
    want.resize(2 * kUnit, 0xFF);
    EXPECT_EQ(units_of(form, static_cast<std::uint32_t>(one->NodeId)), want);
}

TEST_F(Gen6, ADeleteListFirstDeletesBeforeTheRestAndElsewhereIsAFile) {
    TForm_MAIN& form = formatted();
    ASSERT_TRUE(form.Program_BN2(write_bundle({{.path = "X\\A", .data = {1}},
                                               {.path = "X\\B", .data = {2}},
                                               {.path = "Y\\K", .data = {3}}},
                                              "first.bn2"),
                                 1));
    // The list holds paths that each end in a zero byte, and an empty path closes it. The zeros
    // are added as characters because a string literal would be cut at the first one. The second
    // and third paths do not exist, in the folder or at all, and must not make the install fail.
    const std::string list =
        std::string("X\\A") + '\0' + "X\\NOSUCH" + '\0' + "NOFOLDER\\K" + '\0' + '\0';
    ASSERT_TRUE(form.Program_BN2(
        write_bundle(
            {{.path = "delete_list", .data = std::vector<std::uint8_t>(list.begin(), list.end())},
             {.path = "X\\C", .data = {4}},
             {.path = "Z\\delete_list", .data = {5}}},
            "second.bn2"),
        1));
    fs6::Tables& t = form.KDX6_Tables;
    // X outlives the deletion of A because B is still in it.
    const std::uint32_t x = fs6::KDX6_find_FileDirectory(t, 0, "X", fs6::kDirectory);
    ASSERT_NE(x, 0u);
    EXPECT_EQ(fs6::KDX6_find_FileDirectory(t, x, "A", fs6::kFile), 0u) << "deleted";
    EXPECT_NE(fs6::KDX6_find_FileDirectory(t, x, "B", fs6::kFile), 0u);
    EXPECT_NE(fs6::KDX6_find_FileDirectory(t, x, "C", fs6::kFile), 0u);
    // Looked up in the root, where the entry's path would have put it had it been installed.
    EXPECT_EQ(fs6::KDX6_find_FileDirectory(t, 0, "delete_list", fs6::kFile), 0u)
        << "the first entry is no file";
    const std::uint32_t z = fs6::KDX6_find_FileDirectory(t, 0, "Z", fs6::kDirectory);
    EXPECT_NE(fs6::KDX6_find_FileDirectory(t, z, "delete_list", fs6::kFile), 0u)
        << "a delete_list entry past the first is installed as a file";
}

// A write that fails part way is a failure, and the update is not reported complete.
TEST_F(Gen6, ABundleWhoseWriteFailsIsNotReportedComplete) {
    TForm_MAIN& form = formatted();
    // Armed after the format, so the fault strikes the bundle's writes and not the setup.
    f.cards.front()->cartridge().arm_faults(test::unplug_after(3));
    EXPECT_FALSE(form.Program_BN2(write_bundle({{.path = "U\\ONE", .data = pattern(3 * kUnit, 1)},
                                                {.path = "U\\TWO", .data = pattern(kUnit, 2)}},
                                               "u.bn2"),
                                  1));
    EXPECT_NE(form.BMWP_note2.caption, form.Msg_B(42)) << "Software update is complete";
}

TEST_F(Gen6, ModeOneMakesVisibleNodesAndTheOthersHiddenOnes) {
    TForm_MAIN& form = formatted();
    ASSERT_TRUE(form.Program_BN2(write_bundle({{.path = "V\\SEEN", .data = {1}}}, "v.bn2"), 1));
    // The last argument is 0 here and 1 above; that alone makes these nodes hidden.
    ASSERT_TRUE(form.Program_BN2(
        write_bundle({{.path = "H\\HID", .data = {1}}, {.path = "H\\Start", .data = {1}}}, "h.bn2"),
        0));
    // One rebuild after both installs brings all three files into the view's choice.
    form.KDX6_Build_FAT_OUT_UI();
    EXPECT_NE(listed(form, "SEEN"), nullptr);
    EXPECT_EQ(listed(form, "HID"), nullptr)
        << "hidden and not beginning with S: not listed in edition 2";
    EXPECT_NE(listed(form, "Start"), nullptr);
}

TEST_F(Gen6, ABadBundleIsRefusedWithItsBoxAndLeavesTheFileClosed) {
    TForm_MAIN& form = formatted();
    struct Case {
        std::vector<std::uint8_t> bytes;
        const char* box;
        const char* why;
    };
    auto cut = test::make_bn2({{.path = "A", .data = pattern(500, 1)}});
    cut.resize(cut.size() - 10);
    const Case cases[] = {
        {{'K', 'o', 'r', 'v', 'X', 'X', 'X', 4}, "BN2 file data error!!!", "wrong magic"},
        {test::make_bn2({{.path = "A", .data = {1}}}, 3), "BN2 file format is too old",
         "version 3"},
        {test::make_bn2({{.path = "A", .data = {1}}}, 5),
         "Please update new installation software!!", "version 5"},
        {cut, "BN2 file data error!!!", "an entry cut short installs nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string path = f.data.path() + "bad.bn2";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.bytes.data()),
                   static_cast<std::streamsize>(c.bytes.size()));
        f.dialogs.boxes.clear();
        EXPECT_FALSE(form.Program_BN2(path, 1));
        ASSERT_FALSE(f.dialogs.boxes.empty());
        EXPECT_EQ(f.dialogs.boxes.back().text, c.box);
        EXPECT_FALSE(form.Operation_Busy);
        EXPECT_FALSE(form.gen6_source().Bundle_Stream.is_open());
    }
    EXPECT_EQ(form.KDX6_Tables.root().UsedNodes, 2);
}

TEST_F(Gen6, DeletingTheLastFileOfAFolderTakesTheFolderAndNeverTheSystemSoftware) {
    TForm_MAIN& form = formatted();
    load(form, "BMW", "V1", 2, 0x10, "Europe\\Germany");
    form.ItemFAT_IN();
    form.Button_InstallClick();
    // Read after the install, so the difference at the end is just what the deletion gave back.
    const std::uint32_t free_before = form.Function_FreeSpace();
    ASSERT_NE(listed(form, "BMW"), nullptr);
    // Nothing selected: all rows are asked about; the system software stays.
    f.dialogs.answers = {BoxAnswer::Yes};
    form.function_KDX6_DELETE("by_all");
    EXPECT_EQ(form.StaticText_Status1.caption, form.Message_Cache[48]);
    EXPECT_EQ(listed(form, "BMW"), nullptr);
    EXPECT_NE(listed(form, "SYSTEM"), nullptr);
    // BMW was alone in Germany and Germany alone in Europe, so the removal has to climb both
    // levels.
    EXPECT_EQ(fs6::KDX6_find_FileDirectory(form.KDX6_Tables, 0, "Europe", fs6::kDirectory), 0u);
    // BMW's 2 units return; removing the folders frees no data units.
    EXPECT_EQ(form.Function_FreeSpace(), free_before + 2);
}

// A file installed into freed units has a chain that is no run of units: its Start and
// Sectors span other files' units, and only a unit in two chains is an overlap.
TEST_F(Gen6, AFileInFreedUnitsIsNoOverlapAndTheNextInstallGoesOn) {
    TForm_MAIN& form = formatted();
    load(form, "A", "", 2, 0x10);
    load(form, "C", "", 8, 0x20);
    form.ItemFAT_IN();
    form.Button_InstallClick();
    ASSERT_NE(listed(form, "A"), nullptr);
    for (ListItem& row : form.ListView_FAT_OUT.items) row.selected = row.caption == "A";
    f.dialogs.answers = {BoxAnswer::Yes};
    form.function_KDX6_DELETE("by_all");
    ASSERT_EQ(listed(form, "A"), nullptr);
    ASSERT_NE(listed(form, "C"), nullptr);

    load(form, "F", "", 4, 0x30);
    form.ItemFAT_IN();
    form.Button_InstallClick();
    const KDX_FatData* file_f = listed(form, "F");
    const KDX_FatData* file_c = listed(form, "C");
    ASSERT_TRUE(file_f && file_c);
    ASSERT_LT(file_f->Start, file_c->Start);
    ASSERT_GT(file_f->Start + file_f->Sectors, file_c->Start) << "F's chain jumps over C";
    load(form, "B", "", 1, 0x40);
    form.ItemFAT_IN();
    f.dialogs.boxes.clear();
    form.Button_InstallClick();
    EXPECT_NE(listed(form, "B"), nullptr) << form.Memo1.lines.back();
    for (const auto& b : f.dialogs.boxes)
        EXPECT_EQ(b.text.find("damaged"), std::string::npos) << b.text;
}

// One flipped byte anywhere in the tables' read (the marker unit, the allocation table, the
// directory) is read again before it is judged, so the install after it writes back the
// card's own tables: a clean read then finds them sound with every file installed.
TEST_F(Gen6, AFlippedByteInTheTableReadIsNeverWrittenBack) {
    TForm_MAIN& form = formatted();
    const fs6::Tables& t = form.KDX6_Tables;
    const std::uint64_t blocks = (1 + t.T() + t.D()) * 16;
    std::vector<std::string> names;
    for (std::uint64_t block = 1; block <= blocks; block += 5) {
        SCOPED_TRACE(block);
        sim::Faults spoil;
        spoil.corrupt_block = block;
        f.cards.front()->cartridge().arm_faults(spoil);
        ASSERT_TRUE(form.KDX6_Read_alloc_table() && form.KDX6_Function_ReadFAT())
            << form.Memo1.lines.back();
        f.cards.front()->cartridge().arm_faults({});
        names.push_back("F" + std::to_string(block));
        load(form, names.back().c_str(), "", 1 + block % 3, static_cast<std::uint8_t>(block));
        form.ItemFAT_IN();
        form.Button_InstallClick();
        ASSERT_TRUE(form.KDX6_Read_alloc_table() && form.KDX6_Function_ReadFAT());
        const fs6::TableCheck check = fs6::check_tables(t);
        ASSERT_TRUE(check.sound()) << check.findings.front().text;
        ASSERT_TRUE(fs6::uat_check_ok(t.UnitAllocTable));
        for (const std::string& name : names) ASSERT_NE(listed(form, name), nullptr) << name;
    }
}

// Tables that read differently every time are refused with a box that says so: the card is
// not mounted, no format is offered and nothing is written.
TEST_F(Gen6, TablesThatNeverReadAlikeAreRefusedAndNothingIsWritten) {
    struct Case {
        std::uint64_t from;
        const char* why;
    };
    constexpr Case cases[] = {
        {1, "from the marker unit on: no file system is never judged on one read"},
        {17, "from the allocation table on"},
        {70, "from the directory on"},
    };
    TForm_MAIN& form = formatted();
    record_writes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        f.dialogs.boxes.clear();
        form.KDX6_Mount_Refused = false;
        sim::Faults noise;
        noise.corrupt_blocks_from = c.from;
        f.cards.front()->cartridge().arm_faults(noise);
        EXPECT_FALSE(form.KDX6_Read_alloc_table() && form.KDX6_Function_ReadFAT());
        EXPECT_TRUE(form.KDX6_Mount_Refused);
        ASSERT_EQ(f.dialogs.boxes.size(), 1u);
        EXPECT_NE(f.dialogs.boxes[0].text.find("could not be read reliably"), std::string::npos)
            << f.dialogs.boxes[0].text;
    }
    EXPECT_TRUE(recorder.touched.empty());
}

TEST_F(Gen6, AFolderTreeIsWrittenFileByFileBelowBMWProgData) {
    TForm_MAIN& form = formatted();
    namespace fsys = std::filesystem;
    // The tree starts below disk, but the names on the card start at BMWProgData.
    const std::string root = f.data.path() + "disk/BMWProgData/E90/";
    fsys::create_directories(root + "sub");
    // 65,541 bytes make map.bin fill one unit and spill into a second, which tests the erased rest
    // as well.
    const auto one = pattern(kUnit + 5, 0x44), two = pattern(10, 0x55);
    std::ofstream(root + "map.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(one.data()), static_cast<std::streamsize>(one.size()));
    std::ofstream(root + "sub/data.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(two.data()), static_cast<std::streamsize>(two.size()));
    form.OpenDialog1.filter_index = 4;  // binary images
    const auto written = form.GetFilenamesEx(f.data.path() + "disk", "*.*");
    EXPECT_EQ(written.size(), 2u);
    // GetFilenamesEx is followed by an explicit write of the tables.
    ASSERT_TRUE(form.KDX6_Write_Both_Tables());
    fs6::Tables& t = form.KDX6_Tables;
    const std::uint32_t bmw = fs6::KDX6_find_FileDirectory(t, 0, "BMWProgData", fs6::kDirectory);
    const std::uint32_t e90 = fs6::KDX6_find_FileDirectory(t, bmw, "E90", fs6::kDirectory);
    const std::uint32_t map = fs6::KDX6_find_FileDirectory(t, e90, "map", fs6::kFile);
    ASSERT_NE(map, 0u) << "the name loses its first \".bin\"";
    std::vector<std::uint8_t> want = one;
    want.resize(2 * kUnit, 0xFF);
    EXPECT_EQ(units_of(form, map), want);
    const std::uint32_t sub = fs6::KDX6_find_FileDirectory(t, e90, "sub", fs6::kDirectory);
    // Unlike map.bin, this name keeps its extension.
    EXPECT_NE(fs6::KDX6_find_FileDirectory(t, sub, "data.dat", fs6::kFile), 0u);
    // A folder that does not exist gives an empty list.
    EXPECT_TRUE(form.GetFilenamesEx(f.data.path() + "nowhere", "*.*").empty());
}

// An old-layout card: the mapping table in the pair detection names (59998 and 59999 on a card
// this size), the FAT in the system space of logical sector 1's physical sector, the system
// software in mapped sectors.
class Gen6Conversion : public Gen6 {
protected:
    TForm_MAIN& old_card(std::uint32_t system_sectors, std::uint16_t sector3) {
        sim::Config config;
        config.units = 60000;
        f.card("COM1", 6, config);
        TForm_MAIN& form = f.detected("COM1");
        f.dialogs.boxes.clear();
        // The index is the logical sector and the value the physical one. Logical 0 to 3 go to
        // 300, 5, 302 and sector3, which the caller may set past the card's 60,000 units.
        catalogue::MappingTable table = catalogue::fresh_mapping_table();
        table[0] = 300;
        table[1] = 5;
        table[2] = 302;
        table[3] = sector3;
        // The sum covers the entries, so it is computed after the last of them is set.
        table[catalogue::kSumEntry] = catalogue::mapping_sum(table);
        const auto image = catalogue::encode_mapping_table(table);
        // The encoded table is two units long: the first goes to MapSector_A, the second to
        // MapSector_B.
        flash().replace(form.MapSector_A, 0, std::span(image).first(kUnit));
        flash().replace(form.MapSector_B, 0, std::span(image).subspan(kUnit));
        const KDX_FatData system = test::fat_entry(2, "SYSTEM", 0, system_sectors, {}, "V9");
        // Logical sector 1 is mapped to 5, hence the FAT in the system space of block 5.
        flash().replace(sim::kSystemSpaceKey + 5, 0, test::fat_sector(std::span(&system, 1)));
        // Only logical sectors 0 and 3 get data, at 300 and 303; 5 and 302 are given none.
        flash().replace(300, 0, pattern(kUnit, 0x60));
        flash().replace(303, 0, pattern(kUnit, 0x63));
        return form;
    }
};

TEST_F(Gen6Conversion, TheSystemSoftwareIsCarriedIntoNodeOne) {
    TForm_MAIN& form = old_card(4, 303);
    form.Backup_KDX5_System_file();
    ASSERT_FALSE(form.KDX6_Tables.Dir.empty());
    EXPECT_EQ(fs6::node_name(form.KDX6_Tables.Dir[1]), "SYSTEM\nV9");
    std::vector<std::uint8_t> want = pattern(kUnit, 0x60);
    // The two middle sectors, which old_card leaves without data, are expected as zeros. The
    // fourth follows at its own place, so 4 system sectors give 4 units.
    want.resize(3 * kUnit, 0x00);
    const auto last = pattern(kUnit, 0x63);
    want.insert(want.end(), last.begin(), last.end());
    EXPECT_EQ(units_of(form, 1), want);
    ASSERT_EQ(form.MapSector_B, 59999);
    EXPECT_FALSE(catalogue::has_marker(flash().read_block(59999)))
        << "the old table's marker is gone, so the old layout is not found again";
}

TEST_F(Gen6Conversion, WhatCannotBeCarriedOverStopsBeforeAnythingIsErased) {
    struct Case {
        std::uint32_t sectors;
        std::uint16_t sector3;
        const char* why;
    };
    constexpr Case cases[] = {
        {22, 303, "a system software over 21 sectors"},
        {4, 61000, "a sector past the card, which reads nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // flash() uses the first card, so the card of the case before has to go.
        f.cards.clear();
        TForm_MAIN& form = old_card(c.sectors, c.sector3);
        // Started after old_card, whose own setup would otherwise fill the set.
        record_writes();
        form.Backup_KDX5_System_file();
        EXPECT_TRUE(recorder.touched.empty()) << "the card is left as it was";
        ASSERT_FALSE(f.dialogs.boxes.empty());
        EXPECT_NE(f.dialogs.boxes.back().text.find("The file system was not updated"),
                  std::string::npos);
        // A refused conversion must also leave the main window usable again.
        EXPECT_TRUE(form.Main_Window.enabled);
    }
}

}  // namespace
}  // namespace kadexa
