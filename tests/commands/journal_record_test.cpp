// The journal record's codec and store: a record comes back as it went in; cut, altered or
// oversized bytes are refused with a reason and bounded memory; the store replaces and
// removes a serial's file and reports a damaged one without applying it.
#include "core/commands/journal_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "core/commands/journal_store.h"
#include "support/temp_dir.h"

namespace kadexa::commands {
namespace {

std::vector<std::uint8_t> filled(std::size_t n, std::uint8_t v) {
    return std::vector<std::uint8_t>(n, v);
}

JournalRecord sample() {
    JournalRecord r;
    r.job = JournalJob::Install;
    r.serial = "00A1B2C3";
    r.generation = 3;
    r.card_sectors = 256;
    r.started = 1'800'000'000;
    r.steps_done = 4;
    r.data_done = false;
    r.sectors.push_back({1, SectorRole::Catalogue, filled(65536, 0x11), filled(65536, 0x22)});
    r.sectors.push_back({0, SectorRole::System, filled(65536, 0x33), {}});
    r.sectors.push_back({6, SectorRole::Kept, filled(65536, 0x44), {}});
    return r;
}

// Little-endian u32 into bytes at offset.
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The CRC-32 made right again after an edit, so the field check itself is reached.
void reseal(std::vector<std::uint8_t>& b) {
    const std::size_t body = b.size() - 4;
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < body; ++i) {
        c ^= b[i];
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    put32(b, body, c ^ 0xFFFFFFFFu);
}

TEST(JournalRecord, ComesBackAsItWentIn) {
    const JournalRecord r = sample();
    const Result<JournalRecord> back = decode_record(encode_record(r));
    ASSERT_TRUE(back.ok()) << back.fault();
    EXPECT_EQ(back.value(), r);
    JournalRecord empty;
    empty.serial = "1";
    const Result<JournalRecord> none = decode_record(encode_record(empty));
    ASSERT_TRUE(none.ok());
    EXPECT_EQ(none.value(), empty);
}

TEST(JournalRecord, MalformedBytesAreRefusedWithAReason) {
    const std::vector<std::uint8_t> good = encode_record(sample());
    // Offsets: magic 0, version 4, job 6, generation 7, sectors 8, started 12, steps 20,
    // data_done 24, count 25, serial length 29, serial 33.
    struct Case {
        const char* why;
        std::function<void(std::vector<std::uint8_t>&)> edit;
        bool sealed;  // the check value made right after the edit
    };
    const Case cases[] = {
        {"empty", [](auto& b) { b.clear(); }, false},
        {"cut inside the header", [](auto& b) { b.resize(20); }, false},
        {"cut inside a sector", [](auto& b) { b.resize(b.size() / 2); }, false},
        {"cut by its check value alone", [](auto& b) { b.resize(b.size() - 4); }, false},
        {"one byte altered", [](auto& b) { b[40000] ^= 0x01; }, false},
        {"a byte appended", [](auto& b) { b.push_back(0); }, false},
        {"another magic", [](auto& b) { b[0] = 'X'; }, true},
        {"another version", [](auto& b) { b[4] = 9; }, true},
        {"an unknown job", [](auto& b) { b[6] = 0; }, true},
        {"a step mark that is no mark", [](auto& b) { b[24] = 7; }, true},
        {"a sector count past the bound", [](auto& b) { put32(b, 25, 100000); }, true},
        {"a sector count the bytes cannot hold", [](auto& b) { put32(b, 25, 400); }, true},
        {"a serial longer than any", [](auto& b) { put32(b, 29, 1u << 30); }, true},
        {"a sector length past a sector", [](auto& b) { put32(b, 33 + 8 + 5, 65537); }, true},
        {"a sector length past the end", [](auto& b) { put32(b, b.size() - 8 - 65536, 65536); },
         true},  // the last's after
        {"an unknown sector role", [](auto& b) { b[33 + 8 + 4] = 0; }, true},
        {"bytes after the last sector", [](auto& b) { b.insert(b.end() - 4, 3, 0); }, true},
        {"larger than any record", [](auto& b) { b.resize(max_record_bytes() + 1, 0); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<std::uint8_t> b = good;
        c.edit(b);
        if (c.sealed && b.size() >= 4) reseal(b);
        const Result<JournalRecord> r = decode_record(b);
        EXPECT_FALSE(r.ok());
        EXPECT_FALSE(r.fault().empty());
    }
}

TEST(JournalRecord, EveryCutOfARecordIsRefused) {
    const std::vector<std::uint8_t> good = encode_record(sample());
    for (std::size_t n = 0; n < good.size(); n += 997) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(decode_record(std::span(good).first(n)).ok());
    }
}

TEST(JournalStore, SavesReplacesAndRemovesTheSerialsRecord) {
    test::TempDir dir;
    const std::string data = dir.path();
    EXPECT_EQ(load_record(data, "00A1B2C3").state, StoredRecord::State::None);
    JournalRecord r = sample();
    ASSERT_EQ(save_record(data, r), "");
    StoredRecord got = load_record(data, "00A1B2C3");
    ASSERT_TRUE(got.open());
    EXPECT_EQ(got.record, r);
    r.steps_done = 9;
    r.data_done = true;
    ASSERT_EQ(save_record(data, r), "");
    EXPECT_EQ(load_record(data, "00A1B2C3").record, r);
    EXPECT_EQ(load_record(data, "FFFF0000").state, StoredRecord::State::None) << "another card";
    ASSERT_EQ(remove_record(data, "00A1B2C3"), "");
    EXPECT_EQ(load_record(data, "00A1B2C3").state, StoredRecord::State::None);
    EXPECT_EQ(remove_record(data, "00A1B2C3"), "") << "removing nothing is no failure";
    // Only the record files: no temporary file is left in the folder.
    EXPECT_TRUE(std::filesystem::is_empty(data + "journal"));
}

TEST(JournalStore, ADamagedFileIsReportedNotApplied) {
    test::TempDir dir;
    const std::string data = dir.path();
    ASSERT_EQ(save_record(data, sample()), "");
    const std::string path = record_path(data, "00A1B2C3");
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 100);
    const StoredRecord cut = load_record(data, "00A1B2C3");
    EXPECT_TRUE(cut.damaged());
    EXPECT_NE(cut.problem, "");
    // A file that names another card under this card's name is not this card's record.
    JournalRecord other = sample();
    other.serial = "00A1B2C3";
    ASSERT_EQ(save_record(data, other), "");
    std::filesystem::rename(path, record_path(data, "99"));
    EXPECT_TRUE(load_record(data, "99").damaged());
}

TEST(JournalStore, ACutWhileTheRecordIsWrittenLeavesTheOldRecordOrNone) {
    // A power cut while a record is written leaves its temporary file beside the old one:
    // the old record, or no record, is what the next start finds.
    test::TempDir dir;
    const std::string data = dir.path();
    JournalRecord first = sample();
    ASSERT_EQ(save_record(data, first), "");
    const std::vector<std::uint8_t> next = encode_record(sample());
    const std::string part = record_path(data, "00A1B2C3") + ".part-ab12cd";
    std::ofstream(part, std::ios::binary)
        .write(reinterpret_cast<const char*>(next.data()), static_cast<std::streamsize>(1000));
    EXPECT_EQ(load_record(data, "00A1B2C3").record, first);
    ASSERT_EQ(remove_record(data, "00A1B2C3"), "");
    EXPECT_EQ(load_record(data, "00A1B2C3").state, StoredRecord::State::None);
}

TEST(JournalStore, SerialsMakeOnlyPlainFileNames) {
    EXPECT_EQ(record_path("/d/", "../../etc/passwd"), "/d/journal/etcpasswd.kdj");
    EXPECT_EQ(record_path("/d/", "//"), "/d/journal/card.kdj");
}

}  // namespace
}  // namespace kadexa::commands
