// The driver version check: the UTF-16 signature scan and the replacement without its asset.
#include "core/device/usb_driver.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "support/form_fixture.h"

namespace kadexa {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Widens each char to a two-byte little-endian unit by appending a zero byte, which is right for
// ASCII text only: "F" becomes 0x46 0x00.
Bytes utf16(std::string_view s) {
    Bytes b;
    for (char c : s) b.insert(b.end(), {static_cast<std::uint8_t>(c), 0});
    return b;
}

// Builds the byte run the scan looks for. With the default version that is 22 bytes of key, 4 zero
// bytes and 26 bytes of version, 52 in all. Nothing follows the version, so a test that wants
// trailing data adds it through cat.
Bytes signature(std::string_view version = "5.1.2600.5512") {
    Bytes b = utf16("FileVersion");
    b.insert(b.end(), 4, 0);
    const Bytes v = utf16(version);
    b.insert(b.end(), v.begin(), v.end());
    return b;
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The third case guards the restart after a partial match: the bytes read F, 0, F, 0, i, so a scan
// that gives up its first F without retrying from the second would miss the entry. The cut-off
// case drops just the zero high byte of the final "2", leaving 51 bytes, which must not count as a
// match.
TEST(Sp3Signature, FoundOnlyAsTheUtf16VersionEntry) {
    struct Case {
        Bytes file;
        bool want;
        const char* why;
    };
    // Kept as a named object because the cut-off case needs begin and end from the same vector;
    // two calls to signature() would give iterators of different ones.
    const Bytes sig = signature();
    // The zeros are appended as single characters since a literal with embedded zeros would be cut
    // at the first one when converted to a string.
    const std::string ascii = std::string("FileVersion") + '\0' + '\0' + "5.1.2600.5512";
    const Case cases[] = {
        {signature(), true, "the entry alone, 52 bytes"},
        {cat({Bytes(1000, 0x46), signature(), Bytes(3, 0)}), true, "after a run of 'F' bytes"},
        {cat({utf16("F"), signature()}), true, "a false start right before the entry"},
        {Bytes(ascii.begin(), ascii.end()), false, "one byte per character"},
        {signature("5.1.2600.2180"), false, "the older build"},
        {Bytes(sig.begin(), sig.end() - 1), false, "cut off by the end of file"},
        {{}, false, "empty file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(contains_sp3_signature(c.file), c.want);
    }
}

// Both a missing variable and a value of 256 characters yield no path at all, rather than a
// shortened or relative one.
TEST(UsbDriverPath, ComesFromWindirWithinItsLimit) {
    EXPECT_EQ(usb_driver_path(std::string("/w")), "/w/system32/drivers/usbser.sys");
    EXPECT_EQ(usb_driver_cache_path(std::string("/w")), "/w/system32/dllcache/usbser.sys");
    EXPECT_EQ(usb_driver_path(std::nullopt), std::nullopt);
    EXPECT_EQ(usb_driver_path(std::string(256, 'x')), std::nullopt);
}

// The replacement's temporary file goes to the working directory: keep it in the test's.
class CwdScope {
public:
    // The old directory is saved in the initialiser list, before the body changes it. The working
    // directory belongs to the whole process, so leaving it changed would affect later tests.
    explicit CwdScope(const std::string& dir) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~CwdScope() { std::filesystem::current_path(old_); }

private:
    std::filesystem::path old_;
};

void write(const std::filesystem::path& p, const Bytes& b) {
    // A bare file name has an empty parent path and goes to the working directory, so there is no
    // folder to create for it.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the next line reads it.
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

TEST(UsbDriver, CheckReadsTheInstalledDriverAndReplacementFailsWithoutItsBytes) {
    test::FormFixture f;
    auto& form = f.make();
    const std::filesystem::path windir = f.data.path() + "windows";
    // The variable is set in the fixture's own environment table, which keeps the form away from
    // the real Windows folder.
    f.world.environment["windir"] = windir.string();
    EXPECT_FALSE(form.is_sp3_driver()) << "no driver installed";

    const std::filesystem::path driver = windir / "system32/drivers/usbser.sys";
    write(driver, cat({Bytes(100, 0x11), signature(), Bytes(100, 0x22)}));
    EXPECT_TRUE(form.is_sp3_driver());

    {
        CwdScope cwd(f.data.path());
        write("usbser.sys", Bytes(10, 0x33));  // a stale file must not be installed
        EXPECT_FALSE(form.change_usb_driver());
    }
    // Exactly one box also proves that the earlier driver checks, including the one with no driver
    // installed, showed none. The assertion stops the test before index 0 is read from an empty
    // list.
    ASSERT_EQ(f.dialogs.boxes.size(), 1u);
    EXPECT_EQ(f.dialogs.boxes[0].text, "Patch file not exist!!!");
    EXPECT_TRUE(form.is_sp3_driver()) << "the installed driver stays as it was";
}

TEST(UsbDriver, ReplacementFromTheShippedBytesOverwritesTheDriverAndItsCache) {
    test::FormFixture f;
    auto& form = f.make();
    const std::filesystem::path windir = f.data.path() + "windows";
    f.world.environment["windir"] = windir.string();
    write(windir / "system32/drivers/usbser.sys", signature());
    // The cache folder exists but holds no file, so the size check at the end can pass only if the
    // replacement wrote there.
    std::filesystem::create_directories(windir / "system32/dllcache");
    // The older version string is also 13 characters, so its signature takes 52 bytes and the zero
    // padding brings the file to exactly kReplacementDriverSize.
    write(f.data.path() + "data/usbser.sys",
          cat({signature("5.1.2600.2180"), Bytes(kReplacementDriverSize - 52, 0)}));

    {
        CwdScope cwd(f.data.path());
        EXPECT_TRUE(form.change_usb_driver());
    }
    EXPECT_FALSE(form.is_sp3_driver()) << "the next start changes nothing";
    EXPECT_EQ(std::filesystem::file_size(windir / "system32/dllcache/usbser.sys"),
              kReplacementDriverSize);
}

}  // namespace
}  // namespace kadexa
