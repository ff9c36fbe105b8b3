// Small shared helpers: hexadecimal text, rotations, directory making, data folders.
#include "core/app/helpers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>

#include "support/temp_dir.h"

namespace kadexa {
namespace {

TEST(HexTextToNumber, ReadsDigitsByPosition) {
    struct Case {
        const char* text;
        std::uint32_t value;
        const char* why;
    };
    // In "1g" the 1 stands one place from the right, so it counts 16, and the g adds 0, giving
    // 0x10. A parser that stopped at the first bad character would return 1 and fail this row.
    constexpr Case cases[] = {
        {"0001601C", 0x0001601C, "a serial number as typed"},
        {"ff", 255, "lower case"},
        {"", 0, "empty text"},
        {"FFFFFFFF", 0xFFFFFFFF, "eight digits fill 32 bits"},
        {"1g", 0x10, "a non-digit counts as 0 but keeps its position"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(Hex_Text_To_Number(c.text), c.value);
    }
}

TEST(RotateByte, RotatesTheLowByte) {
    EXPECT_EQ(Rotate_Right_Byte(0x01, 1), 0x80);
    EXPECT_EQ(Rotate_Left_Byte(0x80, 1), 0x01);
    // A count of 0 moves no bits, yet the result is 0xA5 and not 0x1A5: the bits above the low
    // byte are dropped whatever the count.
    EXPECT_EQ(Rotate_Right_Byte(0x1A5, 0), 0xA5);
    // Rotating right and then left by the same count must give the value back. Stepping by 7 tries
    // 37 values from 0 to 252, all of which fit in a byte, so the result can be compared with v
    // itself.
    for (unsigned n = 0; n < 8; ++n)
        for (unsigned v = 0; v < 256; v += 7)
            EXPECT_EQ(Rotate_Left_Byte(Rotate_Right_Byte(v, n), n), v);
}

TEST(MakeDirPath, CreatesEveryMissingLevelInOneCall) {
    test::TempDir root;
    // Names are joined to path() without a separator, so it has to end in a slash for them to land
    // inside the temporary folder.
    const std::string path = root.path() + "a/b/c/";
    EXPECT_TRUE(Make_Dir_Path(path));
    struct stat st {};
    // This must stop the test on failure, because st holds nothing useful unless stat succeeded.
    ASSERT_EQ(::stat((root.path() + "a/b/c").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_TRUE(Make_Dir_Path(path)) << "an existing directory";
    EXPECT_TRUE(Make_Dir_Path("")) << "an empty path";
}

TEST(MakeDirPath, FailsBelowAFile) {
    test::TempDir root;
    const std::string file = root.path() + "f";
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // The file only has to exist. As a regular file stands where a parent folder is needed, the
    // call fails for root as well, whatever the permissions.
    std::fclose(f);
    EXPECT_FALSE(Make_Dir_Path(file + "/x/"));
}

TEST(ResolveProgramDir, HomeOverridesThenPortableThenXdg) {
    test::TempDir exe;
    std::map<std::string, std::string> env;
    // The lambda holds env by reference, so each assignment below changes what the next call sees.
    // The variables pile up, and the order of the steps is part of the test.
    auto getenv = [&](const char* n) -> std::optional<std::string> {
        auto it = env.find(n);
        if (it == env.end()) return std::nullopt;
        return it->second;
    };
    env["HOME"] = "/home/u";
    EXPECT_EQ(Resolve_Program_Dir(exe.path(), getenv), exe.path()) << "writable program folder";
    // A folder that does not exist cannot hold the data, so the choice falls to HOME.
    EXPECT_EQ(Resolve_Program_Dir("/nonexistent-kadexa/", getenv), "/home/u/.local/share/kadexa/");
    env["XDG_DATA_HOME"] = "/data";
    // HOME is still set here, so this also shows that XDG_DATA_HOME goes before it.
    EXPECT_EQ(Resolve_Program_Dir("/nonexistent-kadexa/", getenv), "/data/kadexa/");
    env["KADEXA_HOME"] = "/k";
    // The same writable folder that was chosen in the first step now loses to KADEXA_HOME, and
    // "/k" comes back with a slash added.
    EXPECT_EQ(Resolve_Program_Dir(exe.path(), getenv), "/k/");
}

TEST(ResolveProgramDir, AnInstalledProgramKeepsItsDataWithTheUserEvenAsRoot) {
    std::map<std::string, std::string> env{{"HOME", "/home/u"}};
    auto getenv = [&](const char* n) -> std::optional<std::string> {
        auto it = env.find(n);
        if (it == env.end()) return std::nullopt;
        return it->second;
    };
    // The tests run as root, so /usr/bin is writable here: the rule must not rest on that.
    EXPECT_EQ(Resolve_Program_Dir("/usr/bin/", getenv), "/home/u/.local/share/kadexa/");
    // Without its trailing slash the folder must still be recognised as a system one.
    EXPECT_EQ(Resolve_Program_Dir("/usr/local/bin", getenv), "/home/u/.local/share/kadexa/");
    EXPECT_FALSE(Is_System_Program_Dir("/opt/kadexa/"));
    // A usr further down the path does not make a folder a system one.
    EXPECT_FALSE(Is_System_Program_Dir("/home/u/kadexa/usr/"));
}

TEST(ResolveSharedDir, IsTheShareFolderBesideTheProgramsFolder) {
    struct Case {
        const char* program_dir;
        const char* shared;
        const char* why;
    };
    // The last folder name is replaced by share/kadexa/ and whatever stands before it is kept:
    // "/usr/local/bin" loses bin and becomes "/usr/local/share/kadexa/".
    constexpr Case cases[] = {
        {"/usr/bin/", "/usr/share/kadexa/", "the package's programs"},
        {"/usr/local/bin", "/usr/local/share/kadexa/", "no trailing slash"},
        {"/tmp/x/root/usr/bin/", "/tmp/x/root/usr/share/kadexa/", "a package unpacked elsewhere"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(Resolve_Shared_Dir(c.program_dir), c.shared);
    }
}

TEST(FindProgramFile, TheDataFolderComesFirstThenTheProgramsOwnThenTheSharedFolder) {
    // These values index the from array in the loop below, so both must keep the same order.
    enum From { kData, kOwn, kShared };
    struct Case {
        bool in_data, in_own, in_shared;
        From from;
        const char* why;
    };
    constexpr Case cases[] = {
        {true, false, false, kData, "a portable install keeps its files beside the program"},
        {false, false, true, kShared, "an installed program finds the packaged file"},
        {true, true, true, kData, "a file in the data folder is used instead of the packaged one"},
        {false, true, true, kOwn, "a build's program with KADEXA_HOME set finds its own files"},
        {false, false, false, kData, "missing everywhere: the data folder's name, for the message"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // New folders for each row keep a file written for one case from being found in the next.
        test::TempDir data, own, shared;
        // The unnamed stream is destroyed at the end of the statement, which closes the file
        // before the search starts.
        if (c.in_data) std::ofstream(data.path() + "QC_8M.HX") << "S0";
        if (c.in_own) std::ofstream(own.path() + "QC_8M.HX") << "S0";
        if (c.in_shared) std::ofstream(shared.path() + "QC_8M.HX") << "S0";
        const std::string from[] = {data.path(), own.path(), shared.path()};
        EXPECT_EQ(Find_Program_File({data.path(), own.path(), shared.path()}, "QC_8M.HX"),
                  from[c.from] + "QC_8M.HX");
    }
}

}  // namespace
}  // namespace kadexa
