// S-record files written by srec_cat (an outside tool): S1, S2 and S3 forms of one binary
// must all read back as the same image.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/app/check_values.h"
#include "core/files/srecord.h"
#include "support/temp_dir.h"

namespace kadexa::files {
namespace {

namespace fs = std::filesystem;

// Used both for the access check and as the execv path. execv does no PATH search, so this has to
// be a full path.
constexpr const char* kSrecCat = "/usr/bin/srec_cat";

// Runs srec_cat with fixed arguments (no shell); true on exit status 0.
bool run_srec_cat(const std::vector<std::string>& args) {
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // argv[0] is the program itself, and execv needs the closing null pointer. The pointers
        // refer to strings owned by args, which outlives the call.
        std::vector<char*> argv{const_cast<char*>(kSrecCat)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(kSrecCat, argv.data());
        // Reached only when execv fails. Status 127 makes the parent return false, and _exit keeps
        // the child from running the test process's exit handlers.
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(SrecCat, S1S2AndS3OfOneBinaryReadTheSame) {
    if (access(kSrecCat, X_OK) != 0) GTEST_SKIP() << "srec_cat is not installed";
    const test::TempDir temp;
    const fs::path dir = temp.path();

    // 40,000 bytes: inside a 16-bit address space, so that all three forms can hold them.
    std::vector<std::uint8_t> binary(40000);
    // The i / 256 term makes each 256-byte page differ from the one before: byte 0 is 0 and byte
    // 256 is 1. Data misplaced by a whole page would therefore show.
    for (std::size_t i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<std::uint8_t>(i * 13 + i / 256);
    // A data byte equal to the reader's blank value; the pattern alone would give 0x14 here.
    binary[100] = 0xFF;
    {
        // The inner scope closes the stream, so the bytes are on disk before srec_cat opens the
        // file.
        std::ofstream out(dir / "data.bin", std::ios::binary);
        out.write(reinterpret_cast<const char*>(binary.data()),
                  static_cast<std::streamsize>(binary.size()));
    }
    struct Form {
        const char* why;
        const char* address_length;
        char record;
    };
    // Address lengths of 2, 3 and 4 bytes select record types 1, 2 and 3.
    constexpr Form forms[] = {{"S1", "2", '1'}, {"S2", "3", '2'}, {"S3", "4", '3'}};
    std::vector<std::vector<std::uint8_t>> images;
    for (const Form& f : forms) {
        SCOPED_TRACE(f.why);
        const fs::path out = dir / (std::string(f.why) + ".hx");
        ASSERT_TRUE(
            run_srec_cat({(dir / "data.bin").string(), "-binary", "-o", out.string(), "-motorola",
                          "-address-length=" + std::string(f.address_length)}));
        const std::string text = read_text(out);
        // Proves that the tool wrote the form asked for; otherwise three rounds could test the
        // same record type.
        ASSERT_NE(text.find(std::string("\nS") + f.record), std::string::npos);
        const auto r = read_srecord(text);
        ASSERT_TRUE(r.ok()) << r.fault();
        EXPECT_EQ(r->sector_count, 1u);
        EXPECT_EQ(r->check_value, image_check_value(binary));
        EXPECT_TRUE(std::equal(binary.begin(), binary.end(), r->image.begin()));
        images.push_back(r->image);
    }
    // Compares whole images, including the padding after byte 40,000 that the loop leaves out.
    EXPECT_EQ(images[0], images[1]);
    EXPECT_EQ(images[1], images[2]);
}

}  // namespace
}  // namespace kadexa::files
