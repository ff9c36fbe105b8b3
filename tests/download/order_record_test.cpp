// Order records: their stages, the scan that finds the next file, and the one way to change
// a record file.
#include "core/download/order_record.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "core/download/order_record_file.h"
#include "support/temp_dir.h"

namespace kadexa::order {
namespace {

// The caller passes the date as text, so the whole record can be compared exactly.
TEST(OrderRecord, AcceptedOrderHasItsThreeLines) {
    EXPECT_EQ(accepted_record("1234", "2026/12/21 10:00:00"),
              (RecordLines{"Status=Order accepted", "Order_NO=1234", "Date=2026/12/21 10:00:00"}));
}

TEST(OrderRecord, FileListMakesTheDownloadingRecord) {
    // The digit after a URL is the file's state: 0 is still to fetch and 3 is refused. Here b.zip
    // has no "/[" and the last URL climbs out of the folder, so both get 3. They still count in
    // totalfiles, which is 3 and not 1.
    const DownloadingRecord r = downloading_record(
        {"http://h/f/[X]a.zip", "http://h/f/b.zip", "http://h/f/[Y]/../../x.zip"}, "D");
    EXPECT_EQ(r.lines,
              (RecordLines{"Status=Downloading", "totalfiles=3", "http://h/f/[X]a.zip=0",
                           "http://h/f/b.zip=3", "http://h/f/[Y]/../../x.zip=3", "Date=D"}));
    ASSERT_EQ(r.refused.size(), 2u);
    EXPECT_EQ(r.refused[0].url, "http://h/f/b.zip");
    // An empty list still gives a complete record, with a count of 0 and its date.
    EXPECT_EQ(downloading_record({}, "D").lines,
              (RecordLines{"Status=Downloading", "totalfiles=0", "Date=D"}));
}

TEST(OrderRecord, FileLinesSplitAtTheirLastEquals) {
    // Where a line is split depends on its kind. "Order_NO=a=b" splits at its first equals sign,
    // so the value is "a=b". The file line splits at its last one, so "?k=v" stays part of the key
    // and the value is "2".
    const RecordLines lines{"Status=Downloading", "Order_NO=a=b", "http://h/[X]a.zip?k=v=2"};
    EXPECT_EQ(record_value(lines, "Order_NO"), "a=b");
    EXPECT_EQ(record_value(lines, "http://h/[X]a.zip?k=v"), "2");
    EXPECT_EQ(record_value(lines, "Date"), std::nullopt);
    RecordLines edited = lines;
    // A key that exists is changed where it stands, which keeps the order of the files. A key that
    // is missing, like Date below, is added at the end.
    set_record_value(edited, "http://h/[X]a.zip?k=v", "0");
    set_record_value(edited, "Date", "D");
    EXPECT_EQ(edited, (RecordLines{"Status=Downloading", "Order_NO=a=b", "http://h/[X]a.zip?k=v=0",
                                   "Date=D"}));
}

// In these records 0 is a file to fetch, 1 one being fetched, 2 one done and 3 one refused. A
// single 1 holds everything back. Otherwise the search starts after the last URL tried and wraps
// round: with a=0, b=0, c=2 and last a, the next is b, so one failing file cannot hold up the
// rest.
TEST(OrderRecord, ScanFindsTheNextFile) {
    struct Case {
        RecordLines lines;
        std::string_view last;
        std::size_t done;
        bool busy;
        std::optional<std::string> next;
        std::string_view why;
    };
    const std::string a = "http://h/[X]a.zip", b = "http://h/[X]b.zip", c = "http://h/[X]c.zip";
    const Case cases[] = {
        {{"Status=Downloading", a + "=2", b + "=2"},
         "",
         2,
         false,
         std::nullopt,
         "all done: finished"},
        {{"Status=Downloading", a + "=2", b + "=1", c + "=0"},
         "",
         1,
         true,
         std::nullopt,
         "one busy: nothing starts"},
        {{a + "=0", b + "=0"}, "", 0, false, a, "the first file to fetch"},
        {{a + "=0", b + "=0", c + "=2"},
         a,
         1,
         false,
         b,
         "a file that just failed waits for the others"},
        {{a + "=0", b + "=2", c + "=0"}, c, 1, false, a, "wraps round to the first"},
        {{a + "=0", b + "=2"}, a, 1, false, a, "the only file left is fetched again"},
        {{a + "=3", b + "=0"}, "", 0, false, b, "a refused file is passed over"},
        {{a + "=3", b + "=2"}, "", 1, false, std::nullopt, "refused and done: finished"},
        {{"http://h/[X]/../../x.zip=0", "http://h/plain.zip=0", b + "=0"},
         "",
         0,
         false,
         b,
         "an older record's unsafe names are passed over"},
        {{"Status=Downloading", "totalfiles=0", "Date=D"},
         "",
         0,
         false,
         std::nullopt,
         "no files at all"},
        {{"junk line", "=0", a + "=2"}, "", 1, false, std::nullopt, "lines without a URL skipped"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        const RecordScan s = scan_record(k.lines, k.last);
        EXPECT_EQ(s.done, k.done);
        EXPECT_EQ(s.busy, k.busy);
        EXPECT_EQ(s.next_url, k.next);
        // Finished means that nothing is running and nothing is left to start, not that all files
        // arrived. A record of refused files only, or of no files, is finished too.
        EXPECT_EQ(s.finished(), !k.busy && !k.next);
    }
}

TEST(OrderRecordFile, ChangesAreWholeAndAtomic) {
    test::TempDir dir;
    const std::string path = dir.path() + "00018000.ini";
    std::mutex lock;
    // Changing a record never creates one. The file has to be written by replace_record first, as
    // on the next line.
    EXPECT_EQ(change_record(lock, path, [](RecordLines&) { return true; }), RecordChange::Missing);
    ASSERT_EQ(replace_record(lock, path, accepted_record("1", "D")), RecordChange::Written);
    EXPECT_EQ(change_record(lock, path,
                            [](RecordLines& l) {
                                // The callback edits the lines in place, and its return value
                                // decides whether they are written back: true here gives Written,
                                // while false further down gives Unchanged.
                                set_record_value(l, "Status", "Program OK");
                                return true;
                            }),
              RecordChange::Written);
    RecordLines lines;
    ASSERT_EQ(read_record_file(path, lines), RecordRead::Ok);
    EXPECT_EQ(lines, (RecordLines{"Status=Program OK", "Order_NO=1", "Date=D"}));
    // Binary mode keeps the line ends as they are on disk, so the comparison sees that each line,
    // the last one included, ends in CR LF.
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "Status=Program OK\r\nOrder_NO=1\r\nDate=D\r\n");
    EXPECT_EQ(change_record(lock, path, [](RecordLines&) { return false; }),
              RecordChange::Unchanged);
    // A path that exists but is a folder is told apart from a missing file.
    EXPECT_EQ(read_record_file(dir.path(), lines), RecordRead::Unreadable);
}

TEST(OrderRecordFile, TwoWritersLoseNoLine) {
    test::TempDir dir;
    const std::string path = dir.path() + "r.ini";
    // Both threads must pass this same mutex. It has to cover the reading, the edit and the
    // writing together; if it covered the writing alone, each thread could write back lines it had
    // read before the other's change.
    std::mutex lock;
    RecordLines start{"Status=Downloading"};
    for (int i = 0; i < 40; ++i) start.push_back("http://h/[X]" + std::to_string(i) + "=0");
    ASSERT_EQ(replace_record(lock, path, start), RecordChange::Written);
    // Each call marks every second file as done: from 0 the 20 even ones, from 1 the 20 odd ones.
    // The threads never touch the same line, so any lost mark comes from one whole file
    // overwriting the other.
    const auto mark = [&](int from) {
        for (int i = from; i < 40; i += 2)
            (void)change_record(lock, path, [i](RecordLines& l) {
                set_record_value(l, "http://h/[X]" + std::to_string(i), "2");
                return true;
            });
    };
    std::thread other(mark, 1);
    mark(0);
    // The join must come before the read below, or the other thread could still have files to
    // mark. A thread that is still joinable when destroyed would also end the program.
    other.join();
    RecordLines lines;
    ASSERT_EQ(read_record_file(path, lines), RecordRead::Ok);
    // All 40 marks have to be there; one lost update would give a smaller number.
    EXPECT_EQ(scan_record(lines, "").done, 40u);
}

}  // namespace
}  // namespace kadexa::order
