// The image file: the flash survives a restart, only written blocks take space, a torn or
// foreign file is handled without harm.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "raw_test_support.h"
#include "support/temp_dir.h"

namespace kadexa::sim::testing {
namespace {

class ImageFileTest : public ::testing::Test {
protected:
    // A missing file counts as 0 bytes, so it can never pass for an empty image, which still has
    // its header.
    std::uint64_t file_size() const {
        struct stat st {};
        return stat(path_.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    }

    // Must stay the first member: dir_ and path_ are initialised from it in declaration order, and
    // it is destroyed after them.
    test::TempDir temp_;
    // The folder, without the final "/".
    std::string dir_ = temp_.path().substr(0, temp_.path().size() - 1);
    std::string path_ = temp_.path() + "card.img";
};

constexpr std::uint64_t kHeader = 32;
// One record is 8 bytes followed by a whole 64 KB block, 65544 bytes together.
constexpr std::uint64_t kRecord = 8 + 65536;

// The first bench lives in its own scope because an image accepts one simulator at a time. It has
// to be gone before the second one attaches.
TEST_F(ImageFileTest, FlashSurvivesARestartAndStaysSparse) {
    Config config = card_config(6);
    config.units = 60000;
    const Bytes data = pattern(65536, 0x31);
    {
        Bench bench(config);
        ASSERT_EQ(bench.card.attach_image(path_), "");
        bench.identify();
        ASSERT_EQ(bench.exchange({0xAA}, 1), Bytes{0x5A});
        // 59999 is the last unit of this card. Writing it first shows that a high unit number does
        // not stretch the file.
        program(bench, unit_header(0xA0, 59999), data);
        program(bench, unit_header(0xA0, 7), data);
        // Programming unit 7 again must replace its record, not add a third. The file therefore
        // stays at 32 + 2 * 65544 = 131120 bytes.
        program(bench, unit_header(0xA0, 7), pattern(65536, 0x32));
    }
    EXPECT_EQ(file_size(), kHeader + 2 * kRecord) << "a 60000-unit card costs two units";
    Bench bench(config);
    ASSERT_EQ(bench.card.attach_image(path_), "");
    EXPECT_EQ(bench.card.flash().read_block(59999), data);
    EXPECT_EQ(bench.card.flash().read_block(7), pattern(65536, 0x32));
    EXPECT_EQ(bench.card.flash().kept_blocks(), 2u);
}

TEST_F(ImageFileTest, EraseIsPersistedToo) {
    Config config = card_config(3, 0x84);
    {
        Bench bench(config);
        ASSERT_EQ(bench.card.attach_image(path_), "");
        bench.identify();
        for (std::uint16_t s : {4, 5, 9})
            program(bench, sector_header(0xA0, s), Bytes(65536, 0x00));
        // The sector number follows the command high byte first, so 0x00 0x04 is sector 4. Sectors
        // 5 and 9 keep their zeros.
        ASSERT_EQ(bench.exchange({0xA2, 0x00, 0x04}, 1, 200000), Bytes{0x5A});
    }
    {
        Bench bench(config);
        ASSERT_EQ(bench.card.attach_image(path_), "");
        EXPECT_EQ(bench.card.flash().read_block(4), Bytes(65536, 0xFF));
        EXPECT_EQ(bench.card.flash().read_block(9), Bytes(65536, 0x00));
        bench.identify();
        ASSERT_EQ(bench.exchange({0xA3}, 1, 2400000), Bytes{0x5A});
    }
    // Erased blocks read as 0xFF without a record, so only the 32-byte header remains.
    EXPECT_EQ(file_size(), kHeader) << "a chip erase empties the file";
}

TEST_F(ImageFileTest, TornLastRecordIsDropped) {
    Config config = card_config(4);
    {
        Bench bench(config);
        ASSERT_EQ(bench.card.attach_image(path_), "");
        bench.identify();
        program(bench, sector_header(0xA0, 1), pattern(65536, 1));
        program(bench, sector_header(0xA0, 2), pattern(65536, 2));
    }
    // This leaves the header, the whole first record and 1000 bytes of the second, as if the
    // program had been stopped in the middle of a write.
    ASSERT_EQ(truncate(path_.c_str(), static_cast<off_t>(kHeader + kRecord + 1000)), 0);
    Bench bench(config);
    ASSERT_EQ(bench.card.attach_image(path_), "");
    EXPECT_EQ(bench.card.flash().read_block(1), pattern(65536, 1));
    EXPECT_EQ(bench.card.flash().read_block(2), Bytes(65536, 0xFF));
    // Attaching also cuts the torn tail off, so the next record starts on a record boundary.
    EXPECT_EQ(file_size(), kHeader + kRecord);
}

TEST_F(ImageFileTest, RefusesFilesItCannotUse) {
    {
        // Attaching alone is enough to create the file with its generation in it; nothing has to
        // be programmed first.
        Bench bench(card_config(2));
        ASSERT_EQ(bench.card.attach_image(path_), "");
    }
    Bench other(card_config(3));
    EXPECT_NE(other.card.attach_image(path_).find("generation 2 card"), std::string::npos);

    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // attach. It is longer than 32 bytes, which means the content and not the length must cause
    // the refusal.
    std::ofstream(path_, std::ios::trunc)
        << "not an image at all, but long enough to have a header";
    Bench bench(card_config(2));
    EXPECT_NE(bench.card.attach_image(path_).find("not a kadexa-sim image"), std::string::npos);
    EXPECT_NE(bench.card.attach_image(dir_), "") << "a directory";
}

// The first bench stays alive on purpose, as its hold on the file is what the second one must run
// into.
TEST_F(ImageFileTest, OneSimulatorPerImage) {
    Bench first(card_config(4));
    ASSERT_EQ(first.card.attach_image(path_), "");
    Bench second(card_config(4));
    EXPECT_NE(second.card.attach_image(path_).find("in use"), std::string::npos);
}

}  // namespace
}  // namespace kadexa::sim::testing
