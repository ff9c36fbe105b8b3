// The Q.C. runs against simulated cards on virtual time: the progress of the self-test marks,
// the faults of a failing or silent self-test, a generation I/II sector that keeps failing,
// the full Q.C. of generations II and III with the generated image (from the data folder, the
// one installed with the program, or made on first use), generation VI refused,
// the sector range of the CF test, and Button3 blanking a card's catalogue.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/factory/qc_image.h"
#include "device/device_fixture.h"
#include "run_fixture.h"

namespace kadexa {
namespace {

using test::Bytes;

// The card's answers after its first n output chunks are lost: a self-test that goes quiet.
class Muted final : public SerialPeer {
public:
    // Only a reference to the card is kept, so the card must outlive this wrapper. The limit
    // counts chunks from the moment muting is switched on, not from construction.
    Muted(SerialPeer& card, std::size_t after) : card_(card), after_(after) {}
    // Off at first, so that detection gets its answers whole; a test sets it just before the
    // self-test.
    bool muting = false;
    void line_settings(const LineSettings& s) override { card_.line_settings(s); }
    void receive(const std::uint8_t* data, std::size_t length, std::uint64_t now_ms) override {
        card_.receive(data, length, now_ms);
    }
    std::uint64_t next_output_ms() const override { return card_.next_output_ms(); }
    Bytes take_output(std::uint64_t now_ms) override {
        Bytes out = card_.take_output(now_ms);
        // Empty polls return here without being counted, so the limit does not depend on how often
        // the port is asked.
        if (!muting || out.empty()) return out;
        // With a limit of 5 the counter reads 0 to 4 for the first five chunks, which pass; the
        // sixth sees 5 and is dropped, as is each one after it. The chunk has already been taken
        // from the card, so it is lost and not delayed.
        return passed_++ < after_ ? out : Bytes{};
    }

private:
    SerialPeer& card_;
    std::size_t after_, passed_ = 0;
};

class QcFixture : public test::DeviceFixture {
public:
    // A detected card of generation gen (1..6) with the given faults.
    TForm_MAIN& detect(int gen, sim::Faults faults = {}) {
        sim::Config c;
        c.faults = faults;
        card("COM1", gen, c);
        return detected("COM1");
    }
    // The card added last, which is the one detect has just made.
    sim::Cartridge& cartridge() { return cards.back()->cartridge(); }
    // The Q.C. image as the build makes it, in the program's folder.
    void place_image(const std::string& name) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the form opens it.
        std::ofstream(data.path() + name, std::ios::binary)
            << factory::qc_image_srecord(factory::qc_image_sectors(name));
    }
    std::vector<std::string> files_ending(const std::string& tail) const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(data.path())) {
            const std::string n = e.path().filename().string();
            if (n.ends_with(tail)) names.push_back(n);
        }
        return names;
    }
};

// Faults for a self-test that fails at one sector; in_write chooses whether it fails in the write
// stage or the one before it.
sim::Faults qc_fail(std::uint32_t sector, bool in_write) {
    sim::Faults f;
    f.qc_fail_sector = sector;
    f.qc_fail_in_write = in_write;
    return f;
}

TEST(QcMarks, PercentOfTheMarksSeen) {
    struct Case {
        int step;
        Generation g;
        std::uint32_t marks, sectors, percent;
        const char* why;
    };
    // Worked through: 128 * 3 = 384 marks fill STEP1 on generations IV and V whatever the card's
    // size, and 128 * 2 = 256 fill STEP2. Generation III uses its own count: 256 * 3 = 768, and
    // 1024 of 1024 * 2 is half. 500 of 384 would be 130 % and is held at 100.
    static constexpr Case kCases[] = {
        {0, Generation::KDX5, 384, 8000, 100, "STEP1 counts 128 sectors of three marks"},
        {0, Generation::KDX5, 192, 8000, 50, "half the marks, half the way"},
        {1, Generation::KDX4, 256, 16384, 100, "STEP2 counts two marks a sector"},
        {0, Generation::KDX3, 768, 256, 100, "generation III counts its own sectors"},
        {1, Generation::KDX3, 1024, 1024, 50, "STEP2 of a 1024-sector card half done"},
        {0, Generation::KDX5, 500, 8000, 100, "surplus marks never pass 100"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(factory::qc_mark_percent(c.step, c.g, c.marks, c.sectors), c.percent);
    }
}

TEST(QcImage, NamesAndPatternGiveEverySectorItsOwnSums) {
    EXPECT_EQ(factory::qc_image_name(Generation::KDX2, 256), "QC_16M.HX");
    EXPECT_EQ(factory::qc_image_name(Generation::KDX1, 128), "QC_8M.HX");
    EXPECT_EQ(factory::qc_image_name(Generation::KDX6_Pre_Command, 32768), "QC_8M_KDX3.HX");
    // Generation VI in its file-system mode has no Q.C. image, while the same card before that
    // mode takes the generation III one above.
    EXPECT_FALSE(factory::qc_image_name(Generation::KDX6, 32768));
    // Sums one sector of the pattern modulo 256. Neighbouring sectors need different sums, or data
    // programmed one sector off could still match by its sum.
    const auto sector_sum = [](std::uint32_t s) {
        unsigned sum = 0;
        for (std::uint32_t n = 0; n < 65536; ++n) sum += factory::qc_pattern_byte(s * 65536 + n);
        return sum % 256;
    };
    EXPECT_NE(sector_sum(0), sector_sum(1));
}

TEST(QcKdx3, Step1OnGenerationVEndsAtFullProgress) {
    QcFixture f;
    TForm_MAIN& form = f.detect(5);
    ASSERT_TRUE(form.KDX3_Function_QC(0));
    // 384 marks; one fewer would leave the bar at 99 %.
    EXPECT_EQ(form.ProgressBar1.position, form.ProgressBar1.max);
    EXPECT_TRUE(f.memo1_has("Blank data OK!!"));
    EXPECT_NE(form.StaticText_ProgramTime.caption.find(" ms"), std::string::npos);
    EXPECT_FALSE(form.Operation_Busy);
}

TEST(QcKdx3, AFailureReportsTheStageItCameIn) {
    struct Case {
        bool in_write;
        const char* code;
        const char* why;
    };
    // The last mark seen before the failure decides the code, so the same sector 7 gives two codes
    // depending on the stage.
    static constexpr Case kCases[] = {
        {false, "1001", "the failure follows a \\ mark"},
        {true, "1020", "the failure follows a [ mark"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        QcFixture f;
        TForm_MAIN& form = f.detect(4, qc_fail(7, c.in_write));
        EXPECT_FALSE(form.KDX3_Function_QC(1));
        EXPECT_EQ(form.Last_Fault, c.code);
        EXPECT_EQ(form.StaticText_Status2.caption, std::string("Fault code:") + c.code);
        EXPECT_TRUE(f.memo1_has("Loop data Fail!!"));
    }
}

TEST(QcKdx3, ACardThatFallsSilentEndsAfterTheListeningBound) {
    QcFixture f;
    // The card is built by hand and not through card(), because the wrapper has to sit between it
    // and the port. The fixture's list keeps it alive.
    f.cards.push_back(std::make_unique<test::SimPeer>([] {
        sim::Config c;
        c.generation = 4;
        return c;
    }()));
    Muted muted(*f.cards.back(), 5);
    f.bus.attach("COM1", &muted);
    TForm_MAIN& form = f.detected("COM1");
    // Only now, after detection, or the card would not have been recognised.
    muted.muting = true;
    const std::uint64_t start = f.clock.now_ms();
    EXPECT_FALSE(form.KDX3_Function_QC(0));
    EXPECT_EQ(form.Last_Fault, "1002");
    // The 45 minutes pass on the virtual clock. The lower limit guards against giving up on a slow
    // but working card, the upper one against waiting without end.
    const std::uint64_t took = f.clock.now_ms() - start;
    EXPECT_GE(took, 45u * 60 * 1000);
    EXPECT_LT(took, 46u * 60 * 1000);
}

TEST(QcKdx1_2, ASectorThatKeepsFailingIsSavedOnceAndTheRestAreTested) {
    QcFixture f;
    TForm_MAIN& form = f.detect(2, qc_fail(5, false));
    EXPECT_FALSE(form.KDX1_2_Function_QC(0));
    EXPECT_EQ(form.Last_Fault, "1001");
    EXPECT_TRUE(f.memo1_has("Error sector No. : 05"));
    const auto dbg = f.files_ending(".DBG");
    // One file although the sector fails on each try: the dump is made once for a sector, not once
    // for a try.
    ASSERT_EQ(dbg.size(), 1u);
    EXPECT_EQ(dbg[0], form.Device_SN_Hex + "_SEC05.DBG");
    // The dump holds the whole 64 KB sector.
    EXPECT_EQ(std::filesystem::file_size(f.data.path() + dbg[0]), 65536u);
    // Every sector after it was tested: the bar went the whole way.
    EXPECT_EQ(form.StaticText_PROG_FINISH.caption, "007FFFFF");
    // The progress line must be gone from the log by the end, replaced by the result.
    EXPECT_FALSE(f.memo1_has("Checking....."));
    EXPECT_TRUE(f.memo1_has("Blank data Fail!!"));
}

TEST(QcAuto, GenerationsIIAndIIIPassWithTheGeneratedImage) {
    for (int gen : {2, 3}) {
        SCOPED_TRACE(gen);
        QcFixture f;
        TForm_MAIN& form = f.detect(gen);
        // Each generation looks for its own file name, so the wrong one would end in a load
        // failure.
        f.place_image(gen == 2 ? "QC_8M.HX" : "QC_8M_KDX3.HX");
        form.Button_QCClick();
        EXPECT_TRUE(f.memo1_has("Q.C test OK!!")) << form.Last_Fault;
        // 128 sectors: 128 * 65536 - 1 = 0x7FFFFF, the last byte of an 8 MB image.
        EXPECT_EQ(form.StaticText_PROG_Size.caption, "007FFFFF");
        // The image is on the card.
        const Bytes s9 = f.cartridge().flash().read_block(9);
        for (std::uint32_t n = 0; n < 4; ++n)
            EXPECT_EQ(s9[n], factory::qc_pattern_byte(9 * 65536 + n));
    }
}

TEST(QcAuto, GenerationVIInItsFileSystemFailsAtOnce) {
    QcFixture f;
    TForm_MAIN& form = f.detect(6);
    ASSERT_EQ(form.Device_Generation, Generation::KDX6);
    const std::uint64_t start = f.clock.now_ms();
    form.Button_QCClick();
    EXPECT_TRUE(f.memo1_has("Q.C test fail!!"));
    EXPECT_EQ(form.Memo1.font_colour, kRed);
    // The virtual clock has not moved, so the refusal comes without waiting for the card.
    EXPECT_EQ(f.clock.now_ms(), start);
}

TEST(QcAuto, TheImageInstalledWithTheProgramServesWhenTheDataFolderHasNone) {
    QcFixture f;
    TForm_MAIN& form = f.detect(2);
    // The image goes into a second folder only, and the data folder stays empty of it. The folder
    // object has to live until the click has read the file.
    test::TempDir shared;
    form.Shared_Dir = shared.path();
    std::ofstream(shared.path() + "QC_8M.HX", std::ios::binary)
        << factory::qc_image_srecord(factory::qc_image_sectors("QC_8M.HX"));
    form.Button_QCClick();
    EXPECT_TRUE(f.memo1_has("Q.C test OK!!")) << form.StaticText_Status2.caption;
}

TEST(QcAuto, AnImageFoundNowhereIsMadeIntoTheDataFolderWithTheBytesTheBuildMakes) {
    QcFixture f;
    TForm_MAIN& form = f.detect(3);
    form.Button_QCClick();
    EXPECT_TRUE(f.memo1_has("Q.C test OK!!")) << form.StaticText_Status2.caption;
    std::ifstream made(f.data.path() + "QC_8M_KDX3.HX", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(made), {}};
    EXPECT_EQ(text, factory::qc_image_srecord(factory::qc_image_sectors("QC_8M_KDX3.HX")));
}

TEST(QcAuto, AnImageThatCannotBeReadEndsWithItsName) {
    QcFixture f;
    TForm_MAIN& form = f.detect(3);
    std::filesystem::create_directory(f.data.path() + "QC_8M_KDX3.HX");
    form.Button_QCClick();
    EXPECT_EQ(form.StaticText_Status2.caption, "QC_8M_KDX3.HX load fail!!");
    EXPECT_FALSE(f.memo1_has("Q.C test OK!!"));
}

TEST(CfTest, TheTypedRangeDecidesWhatIsProgrammed) {
    struct Case {
        const char* start;
        const char* stop;
        int sectors;
        const char* why;
    };
    // The range includes both ends: 20 to 22 gives 22 - 20 + 1 = 3 sectors, and 10 to 10 gives
    // one. 65536 is the first number that 16 bits cannot hold; wrapped to 0 it would be taken for
    // another sector.
    static constexpr Case kCases[] = {
        {"10", "9", 0, "a stop below the start only shows the time"},
        {"10", "10", 1, "one sector"},
        {"20", "22", 3, "three sectors"},
        {"x", "9", 0, "text that is no number"},
        {"10", "65536", 0, "beyond 16 bits"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        QcFixture f;
        TForm_MAIN& form = f.detect(5);
        form.kdx4_read_sector_start.caption = c.start;
        form.kdx4_read_sector_stop.caption = c.stop;
        // Detection may have left lines in the log; the count below must see only those of the
        // click.
        form.Memo1.clear();
        const std::uint64_t start = f.clock.now_ms();
        form.Button_CF_testClick();
        int ok = 0;
        // Each sector reports one line, so the number of matching lines is the number of sectors
        // programmed.
        for (const std::string& line : form.Memo1.lines) ok += line.starts_with("CF test ok!!!");
        EXPECT_EQ(ok, c.sectors);
        // The time is shown in every case, the refused ranges included, and equals the virtual
        // time spent.
        EXPECT_EQ(form.StaticText_ProgramTime.caption,
                  std::to_string(f.clock.now_ms() - start) + " ms");
        if (c.sectors == 0) {
            // Without a sector to program the click must not spend any time on the card.
            EXPECT_EQ(f.clock.now_ms(), start);
        }
    }
}

// Flash reads 0xFF after an erase, so a single other byte means the block still holds data.
bool all_erased(const Bytes& block) {
    return std::all_of(block.begin(), block.end(), [](std::uint8_t b) { return b == 0xFF; });
}

TEST(Button3, BlanksTheCatalogueAndLeavesTheSoftwareSectors) {
    struct Case {
        int gen;
        bool mapped;
        const char* why;
    };
    static constexpr Case kCases[] = {
        {2, false, "generation II erases its catalogue sector"},
        {3, false, "generation III erases the pair of sectors 0 and 1 and writes sector 0 back"},
        {5, true, "generation V blanks its mapping-table pair instead"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        test::RunFixture f;
        TForm_MAIN& form = f.detect(c.gen, [&c](std::uint32_t sectors) {
            test::CardImageBuilder card(sectors, c.mapped);
            card.entry(test::fat_entry(2, "OBDII", 0, 2)).entry(test::fat_entry(2, "BMW", 2, 2));
            if (c.mapped) card.table_at(7998, 7999);
            return card.build();
        });
        // Confirms that the window starts with both entries, so that the zero after the click is a
        // change.
        ASSERT_EQ(form.FatHeader_OUT.EntryCount, 2);
        sim::SparseStore& flash = f.sim->cartridge().flash();
        const std::uint32_t catalogue = 1;  // the same physical sector on the mapped card
        // Copied before the click, because the flash itself is altered by it. Sector 1 is left out
        // as the catalogue; sector 0 is in, since generation III erases it with sector 1 and has
        // to restore it.
        std::vector<Bytes> software;
        for (const std::uint32_t s : {0u, 2u, 3u}) software.push_back(flash.read_block(s));

        form.Button3Click();
        EXPECT_EQ(form.FatHeader_OUT.EntryCount, 0);
        if (c.mapped) {
            EXPECT_TRUE(all_erased(flash.read_block(7998)));
            EXPECT_TRUE(all_erased(flash.read_block(7999)));
            // On the mapped card the catalogue's bytes stay where they are; blanking the table
            // pair is what takes them out of use.
            EXPECT_FALSE(all_erased(flash.read_block(catalogue)));
        } else {
            EXPECT_TRUE(all_erased(flash.read_block(catalogue)));
            EXPECT_TRUE(f.memo1_has("clear ok"));
        }
        // Steps through the saved copies in the order in which they were pushed, so both loops
        // must list the same sectors.
        std::size_t k = 0;
        for (const std::uint32_t s : {0u, 2u, 3u})
            EXPECT_EQ(flash.read_block(s), software[k++]) << s;
    }
}

TEST(Button3, ACardThatCannotEraseShowsClearFail) {
    QcFixture f;
    TForm_MAIN& form = f.detect(6);  // the file-system mode has no erase command
    ASSERT_EQ(form.Device_Generation, Generation::KDX6);
    // The click must report the refusal in the log rather than show the card as blanked.
    form.Button3Click();
    EXPECT_TRUE(f.memo1_has("clear fail"));
}

}  // namespace
}  // namespace kadexa
