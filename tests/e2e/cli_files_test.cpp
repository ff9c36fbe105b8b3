// kadexa-cli's software-file commands as a person runs them: files in, files and text out,
// "Fault code:" and exit 1 for a bad file, exit 2 for a wrong command line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/app/check_values.h"
#include "core/app/hex_text.h"
#include "core/files/bn_encode.h"
#include "core/files/sector.h"
#include "device_e2e.h"
#include "support/bn2_builder.h"
#include "support/bn_builder.h"
#include "support/small_tmpfs.h"

namespace kadexa::e2e {
namespace {

using files::kSectorSize;

// Gives each test its own temporary folder and small helpers to write an input, run kadexa-cli on
// it as a separate process and read the output back. The tests check exit code, standard output
// and error text separately, because the commands use them for different things: 1 for input or
// output that fails, 2 for a wrong command line. GoogleTest builds a new fixture object for every
// test, so files do not carry over between them. Without an executable kadexa-cli the tests are
// skipped, not failed.
class CliFiles : public ::testing::Test {
protected:
    void SetUp() override {
        if (access(kCli.c_str(), X_OK) != 0) GTEST_SKIP() << "kadexa-cli is not built";
    }
    // The name is appended as it is, so dir.path() has to end in a slash.
    std::string path(const std::string& name) const { return dir.path() + name; }
    // The stream closes when the function returns, so the file is complete before a command opens
    // it.
    std::string write(const std::string& name, std::span<const std::uint8_t> bytes) const {
        std::ofstream out(path(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return path(name);
    }
    // The length comes from the view and not from a terminator, so a text of 20 zero bytes is
    // written as 20 bytes.
    std::string write(const std::string& name, std::string_view text) const {
        return write(name,
                     std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }
    // A file that cannot be opened gives an empty vector, so compare the content or size instead
    // of relying on an error here.
    std::vector<std::uint8_t> read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    test::TempDir dir;
};

// Three sectors: data in 0 and 2, the catalogue (one entry) in 1.
std::vector<std::uint8_t> software_image() {
    // The fill value 0x5A differs from the blank value 0xFF, so a sector wrongly blanked on the
    // way through encode and decode shows up in a comparison.
    std::vector<std::uint8_t> image(3 * kSectorSize, 0x5A);
    // The arguments are kind 2, the name, start sector 0 and a length of 3 sectors, so the entry
    // also spans the catalogue's own sector.
    const KDX_FatData e = test::entry(2, "SYSTEM", 0, 3);
    const auto block = test::catalogue_block(std::span(&e, 1));
    std::copy(block.begin(), block.end(), image.begin() + kSectorSize);
    return image;
}

TEST_F(CliFiles, EncodeThenDecodeGivesTheImageAndItsCatalogue) {
    const auto image = software_image();
    const std::string in = write("image.bin", image);
    const CliResult enc =
        run_cli({"bn", "encode", in, path("image.bn"), "--id", "0102030405060708"});
    ASSERT_EQ(enc.rc, 0) << enc.err;

    const CliResult text = run_cli({"bn", "decode", path("image.bn"), path("back.bin")});
    ASSERT_EQ(text.rc, 0) << text.err;
    EXPECT_NE(text.out.find("Software ID: 0102030405060708"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("SYSTEM"), std::string::npos);
    // The catalogue does not come back as image data: decode reports it as entries, and the
    // decoded file holds 0xFF in its place.
    auto expected = image;
    std::fill_n(expected.begin() + kSectorSize, kSectorSize, 0xFF);  // sector 1 reads back blank
    EXPECT_TRUE(read("back.bin") == expected);

    const CliResult json = run_cli({"bn", "decode", path("image.bn"), path("back.bin"), "--json"});
    ASSERT_EQ(json.rc, 0);
    // rfind with position 0 can match only at the start, so this is a prefix test. The check value
    // after the prefix is left open here.
    EXPECT_EQ(json.out.rfind("{\"software_id\": \"0102030405060708\", \"check_value\": \"", 0), 0u)
        << json.out;
    // Three sectors of 65536 bytes make 196608.
    EXPECT_NE(json.out.find("\"image_bytes\": 196608"), std::string::npos);
    EXPECT_NE(json.out.find("\"name\": \"SYSTEM\""), std::string::npos);
    EXPECT_NE(json.out.find("\"sectors\": 3"), std::string::npos);
}

TEST_F(CliFiles, DecodePrintsEveryCatalogueFieldInTheDocumentedShape) {
    auto image = software_image();
    KDX_FatData e = test::entry(2, "BMW", 2, 1);
    e.Attribute = 7;
    e.Version = catalogue::make_fat_text("V1.00");
    e.VersionExt = catalogue::make_fat_text("R2");
    const std::string legacy = "Diag\\M\xFCnchen";  // Windows-1252, upgraded to UTF-8
    // The text starts at byte 1 of Info, and byte 0 stays as the entry builder left it.
    std::copy(legacy.begin(), legacy.end(), e.Info.begin() + 1);
    // The last byte used here is a number and not text: 0x42 appears as 66 in the JSON and as 42,
    // in hex, in the plain listing.
    e.Info[127] = 0x42;
    const auto block = test::catalogue_block(std::span(&e, 1));
    std::copy(block.begin(), block.end(), image.begin() + kSectorSize);
    // The value is worked out here from the three sectors in order, with 0xFF in place of the
    // catalogue. Feeding the real sector 1 would give a value decode does not report.
    ImageCheck check;  // sector 1 counts as blank
    check.add(std::span(image).first(kSectorSize));
    check.add_repeated(0xFF, kSectorSize);
    check.add(std::span(image).subspan(2 * kSectorSize));
    const std::string check_value = files::hex_text(check.value(), 4);
    ASSERT_EQ(run_cli({"bn", "encode", write("image.bin", image), path("image.bn"), "--id",
                       "A1B2C3D4E5F60718"})
                  .rc,
              0);

    const CliResult json = run_cli({"bn", "decode", path("image.bn"), path("back.bin"), "--json"});
    ASSERT_EQ(json.rc, 0) << json.err;
    // The whole output is compared, so field order, spacing and the final newline are all fixed.
    // The single backslash of the description is doubled by JSON escaping, and the one byte 0xFC
    // comes out as the two UTF-8 bytes C3 BC.
    EXPECT_EQ(json.out, "{\"software_id\": \"A1B2C3D4E5F60718\", \"check_value\": \"" +
                            check_value +
                            "\", \"image_bytes\": 196608, \"entries\": [{\"kind\": 2, "
                            "\"attribute\": 7, \"name\": \"BMW\", \"version\": \"V1.00\", "
                            "\"version_ext\": \"R2\", \"start\": 2, \"sectors\": 1, "
                            "\"description\": \"Diag\\\\M\xC3\xBCnchen\", \"type_byte\": 66}]}\n");

    const CliResult text = run_cli({"bn", "decode", path("image.bn"), path("back.bin")});
    ASSERT_EQ(text.rc, 0) << text.err;
    EXPECT_EQ(text.out, "Software ID: A1B2C3D4E5F60718\nCheck value: " + check_value +
                            "\nImage: 196608 bytes (3 sectors)\nEntries: 1\n"
                            "  kind 2  attribute 07  BMW V1.00 R2  start 2  sectors 1  type 42  "
                            "Diag\\M\xC3\xBCnchen\n");
}

TEST_F(CliFiles, BadFilesPrintTheirFaultCodeAndExitOne) {
    struct Case {
        const char* why;
        std::vector<std::string> args;
        const char* out;
    };
    // Twenty zero bytes hold no record, 100 bytes are not a multiple of 65536, and the S-record
    // text has only a header (S0) and an end record (S9).
    const std::string junk = write("junk.bn", std::string(20, '\0'));
    const std::string odd = write("odd.bin", std::string(100, '\0'));
    const std::string hx = write("empty.hx", "S00600004844521B\nS9030000FC\n");
    const Case cases[] = {
        {"a .bn file without records", {"bn", "decode", junk, path("x.bin")}, "Fault code:0011\n"},
        {"an image that is no whole sectors",
         {"bn", "encode", odd, path("x.bn")},
         "Fault code:0013\n"},
        {"an S-record file without data", {"srec", hx, path("x.bin")}, "Fault code:0019\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const CliResult r = run_cli(c.args);
        EXPECT_EQ(r.rc, 1);
        // The fault code goes to standard output and has to be all that is there.
        EXPECT_EQ(r.out, c.out);
    }
    EXPECT_EQ(run_cli({"bn", "decode", path("missing.bn"), path("x.bin")}).rc, 1);
    EXPECT_EQ(run_cli({"bn2", junk}).rc, 1);
    // This bundle is well formed and merely has no entries, unlike the junk file above.
    const std::string empty = write("empty.bn2", test::make_bn2({}));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"bn2", empty}, {"bn2", empty, "--json"}}) {
        SCOPED_TRACE(args.size());
        const CliResult r = run_cli(args);
        EXPECT_EQ(r.rc, 1) << "a bundle of no entries is refused, as the window does";
        EXPECT_NE(r.err.find("BN2 file error!!!"), std::string::npos) << r.err;
    }
}

TEST_F(CliFiles, SrecordIsCutToItsSectors) {
    // The first record puts C0 DE at address 0x10, the second puts 5A at 0x1FFFF, the last byte of
    // the second sector. The image therefore ends at exactly 2 sectors, and one address more would
    // need a third.
    const std::string hx = write("card.hx", "S1050010C0DE00\nS3060001FFFF5A00\n");
    const CliResult r = run_cli({"srec", hx, path("card.bin")});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_NE(r.out.find("Sectors: 2\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Check value: "), std::string::npos);
    const auto image = read("card.bin");
    ASSERT_EQ(image.size(), 2 * kSectorSize);
    EXPECT_EQ(image[0x10], 0xC0);
    EXPECT_EQ(image[0x1FFFF], 0x5A);
}

TEST_F(CliFiles, BundleEntriesAreListed) {
    // The path splits at its last backslash into the directory BMW\E90 and a name that contains a
    // line break. With 65537 bytes the data is one byte over 65536 and so takes 2 units.
    const auto bundle = test::make_bn2(
        {{.path = "BMW\\E90\\BMW\nV2", .data = std::vector<std::uint8_t>(65537, 1)}});
    const std::string file = write("set.bn2", bundle);
    const CliResult json = run_cli({"bn2", file, "--json"});
    ASSERT_EQ(json.rc, 0) << json.err;
    EXPECT_NE(json.out.find("\"name\": \"BMW\\nV2\", \"directory\": \"BMW\\\\E90\""),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"length\": 65537, \"units\": 2"), std::string::npos);
    const CliResult text = run_cli({"bn2", file});
    EXPECT_NE(text.out.find("units 2"), std::string::npos) << text.out;
}

TEST_F(CliFiles, WrongCommandLinesExitTwo) {
    // The image itself is valid, so the exit code 2 comes from the arguments and not from the
    // file. The id "12" fails because it is shorter than the 16 hex digits used elsewhere.
    const std::string in = write("image.bin", software_image());
    for (const std::vector<std::string>& args : {std::vector<std::string>{"bn"},
                                                 {"bn", "squeeze", in, path("x")},
                                                 {"bn", "decode", in},
                                                 {"bn", "encode", in, path("x.bn"), "--id", "12"},
                                                 {"srec", in},
                                                 {"bn2"}}) {
        SCOPED_TRACE(args.size());
        EXPECT_EQ(run_cli(args).rc, 2);
    }
}

TEST_F(CliFiles, ImagesStayWithinTheirSectorBound) {
    // One byte at 2 MB: sector 32 of the image.
    const std::string hx = write("far.hx", std::string_view("S30600200000AA2F\r\n"));
    // Address 0x200000 is 32 times 65536, so the image needs 33 sectors: too many for a bound of
    // 16, within one of 64.
    const CliResult bounded = run_cli({"srec", hx, path("far.bin"), "--max-sectors", "16"});
    EXPECT_EQ(bounded.rc, 1);
    EXPECT_NE(bounded.out.find("Fault code:0019"), std::string::npos) << bounded.out;
    const CliResult raised = run_cli({"srec", hx, path("far.bin"), "--max-sectors", "64"});
    ASSERT_EQ(raised.rc, 0) << raised.err;
    EXPECT_NE(raised.out.find("Sectors: 33"), std::string::npos) << raised.out;
    // A bound of zero or one that is no number is a command line error, so it gives 2 even though
    // hx is not a .bn file.
    EXPECT_EQ(run_cli({"srec", hx, path("far.bin"), "--max-sectors", "0"}).rc, 2);
    EXPECT_EQ(run_cli({"bn", "decode", hx, path("x.bin"), "--max-sectors", "x"}).rc, 2);
}

// Every file input that cannot be read says why and exits 1; none ends the program with an
// exception (exit 134).
TEST_F(CliFiles, AnUnreadableInputSaysWhyAndExitsOne) {
    const std::string folder = dir.path();
    struct Case {
        std::vector<std::string> args;
        std::string said;
        const char* why;
    };
    // Opening /proc/self/mem succeeds, but reading at address 0 fails, which tests an error in the
    // read itself and not in the open.
    const Case cases[] = {
        {{"bn2", "/tmp"}, "cannot read /tmp: Is a directory", "bn2 on a directory"},
        {{"bn", "decode", "/proc/self/mem", path("out.bin")},
         "cannot read /proc/self/mem: Input/output error",
         "a read that fails"},
        {{"bn", "encode", folder, path("out.bn")},
         "cannot read " + folder + ": Is a directory",
         "encode on a directory"},
        {{"srec", path("missing.hx"), path("out.bin")},
         "cannot read " + path("missing.hx") + ": No such file or directory",
         "a missing file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const CliResult r = run_cli(c.args);
        EXPECT_EQ(r.rc, 1);
        EXPECT_NE(r.err.find("kadexa-cli: " + c.said), std::string::npos) << r.err;
        // A failed read must not leave an output file behind.
        EXPECT_FALSE(std::filesystem::exists(path("out.bin")));
    }
}

// 8 GB sparse files: refused from their first bytes, so nothing big is read or held.
TEST_F(CliFiles, AHugeInputIsAnsweredFromItsStart) {
    const std::string huge = write("huge", std::string_view(""));
    // truncate extends the empty file without storing data, and the gap reads as zeros. The braces
    // make the shift 64 bits wide, since 8 << 30 does not fit an int.
    ASSERT_EQ(::truncate(huge.c_str(), std::int64_t{8} << 30), 0);
    const CliResult bn2 = run_cli({"bn2", huge});
    EXPECT_EQ(bn2.rc, 1);
    EXPECT_NE(bn2.err.find("not a BN2 bundle"), std::string::npos) << bn2.err;
    // Zeros hold no record, so the fault code is the same as for the 20-byte junk file.
    const CliResult bn = run_cli({"bn", "decode", huge, path("out.bin")});
    EXPECT_EQ(bn.rc, 1);
    EXPECT_NE(bn.out.find("Fault code:0011"), std::string::npos) << bn.out;
    const CliResult srec = run_cli({"srec", huge, path("out.bin")});
    EXPECT_EQ(srec.rc, 1);
    EXPECT_NE(srec.err.find("larger than an S-record file"), std::string::npos) << srec.err;
}

TEST_F(CliFiles, AnOutputThatIsTheInputIsRefusedAndTheInputKept) {
    const auto bn = files::encode_bn(software_image(), {}, [] { return 7u; });
    ASSERT_TRUE(bn.ok());
    const std::string in = write("image.bn", bn.value());
    // A hard link is another name for the same file, so comparing path texts would not notice that
    // input and output are one.
    std::filesystem::create_hard_link(in, path("hard.bn"));
    const std::string hx = write("image.hx", std::string_view("S30600000000AA4F\r\n"));
    struct Case {
        std::vector<std::string> args;
        const char* why;
    };
    const Case cases[] = {
        {{"bn", "decode", in, in}, "decode onto itself"},
        {{"bn", "decode", in, path("hard.bn")}, "decode onto a hard link of itself"},
        {{"bn", "encode", in, path("./image.bn")}, "encode onto itself, spelt otherwise"},
        {{"srec", hx, hx}, "srec onto itself"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const CliResult r = run_cli(c.args);
        EXPECT_EQ(r.rc, 1);
        EXPECT_NE(r.err.find("it is the input file"), std::string::npos) << r.err;
    }
    // Checked after all cases, so a single command that opened its input for writing would show
    // here. The S-record file is 16 characters plus CR and LF, hence 18 bytes.
    EXPECT_EQ(read("image.bn"), bn.value());
    EXPECT_EQ(read("image.hx").size(), 18u);
}

// A full disk: a 64 KB tmpfs where the tests may mount one. The old output survives, and
// no temporary file is left.
TEST_F(CliFiles, AnOutputThatCannotBeWrittenKeepsTheOldFile) {
    const std::string in = write("image.bin", software_image());
    const CliResult nowhere = run_cli({"bn", "encode", in, path("no/x.bn")});
    EXPECT_EQ(nowhere.rc, 1);
    EXPECT_NE(nowhere.err.find("cannot write " + path("no/x.bn") + ": No such file or directory"),
              std::string::npos)
        << nowhere.err;

    const test::SmallTmpfs small(path("small"), "64k");
    // Mounting can be refused where the tests run; the missing-folder check above has been made by
    // then.
    if (!small.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    const std::string out = small.path() + "/x.bn";
    { std::ofstream(out) << "old"; }
    const CliResult full = run_cli({"bn", "encode", in, out});
    EXPECT_EQ(full.rc, 1);
    EXPECT_NE(full.err.find("cannot write " + out + ": No space left on device"), std::string::npos)
        << full.err;
    std::ifstream back(out);
    // The old text has to be intact after the failed write, so the output cannot have been
    // truncated before the new content was complete.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(back), {}), "old");
    // Only x.bn may be in the folder; a leftover temporary file would make the count 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(small.path()), {}), 1);
}

// An output that names a node (a FIFO, a folder, a device) is refused and the node kept:
// replacing it would turn /dev/full into a plain file when run as root.
TEST_F(CliFiles, AnOutputThatIsNoRegularFileIsRefusedAndKept) {
    const auto bn = files::encode_bn(software_image(), {}, [] { return 7u; });
    ASSERT_TRUE(bn.ok());
    const std::string in = write("image.bn", bn.value());
    const std::string bin = write("image.bin", software_image());
    const std::string hx = write("image.hx", std::string_view("S30600000000AA4F\r\n"));
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(path("folder"));
    const bool device = ::mknod(path("full").c_str(), S_IFCHR | 0600, makedev(1, 7)) == 0;
    struct Case {
        std::vector<std::string> args;
        const char* node;
        const char* kind;
    };
    const Case cases[] = {
        {{"bn", "decode", in, path("fifo")}, "fifo", "a FIFO"},
        {{"bn", "decode", in, path("folder")}, "folder", "a folder"},
        {{"bn", "encode", bin, path("fifo")}, "fifo", "a FIFO"},
        {{"srec", hx, path("fifo")}, "fifo", "a FIFO"},
        {{"bn", "decode", in, path("full")}, "full", "a character device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1] + " onto " + c.kind);
        if (std::string_view(c.node) == "full" && !device) continue;
        const auto before = std::filesystem::status(path(c.node)).type();
        const CliResult r = run_cli(c.args);
        EXPECT_EQ(r.rc, 1);
        EXPECT_NE(r.err.find("cannot write " + path(c.node) + ": it is " + c.kind +
                             ", not a regular file"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(std::filesystem::status(path(c.node)).type(), before) << "the node is kept";
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), device ? 6 : 5)
        << "no temporary file is left";
}

// After "--" a file may be named like an option.
TEST_F(CliFiles, AFileNamedLikeAnOptionFollowsTheDoubleDash) {
    const auto bundle = test::make_bn2({{.path = "BMW", .data = {1, 2, 3}}});
    write("--json", bundle);
    // The command runs inside the temporary folder so that the bare name "--json" finds the file;
    // a full path would not look like an option.
    const CliResult r = run_cli({"bn2", "--", "--json"}, {}, 30000, dir.path());
    ASSERT_EQ(r.rc, 0) << r.err;
    // The plain text form proves that "--json" after the double dash was taken as a file name and
    // not as a request for JSON.
    EXPECT_EQ(r.out.rfind("Identification: DEADBEEF", 0), 0u) << r.out;
    // Here the first "--json" is the option and the second the file.
    const CliResult json = run_cli({"bn2", "--json", "--", "--json"}, {}, 30000, dir.path());
    ASSERT_EQ(json.rc, 0) << json.err;
    EXPECT_EQ(json.out.rfind("{\"identification\": \"DEADBEEF\"", 0), 0u) << json.out;
    // The double dash may even come before the command: bn2 is still recognised, and what follows
    // it is a file name.
    const CliResult first = run_cli({"--", "bn2", "--json"}, {}, 30000, dir.path());
    EXPECT_EQ(first.rc, 0) << first.err;
}

}  // namespace
}  // namespace kadexa::e2e
