// The USB-serial driver check and replacement, reached only on the one system that needs it.
#include "core/device/usb_driver.h"

#include <algorithm>
#include <filesystem>

#include "core/app/atomic_file.h"
#include "core/app/helpers.h"
#include "core/app/input_file.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

// Recognises one version of the installed usbser.sys by its embedded version text and overwrites
// it with the shipped file. is_sp3_driver builds the path from the windir variable, reads the file
// and searches it for the signature. change_usb_driver takes the shipped bytes from
// replacement_driver, writes them to a temporary file, then copies that over the cached and the
// installed driver. An unset, empty or over-255-character windir yields no path, and both methods
// then return false.
constexpr std::size_t kWindirMax = 255;

// Widens each character to its byte followed by a zero, so "5." becomes 35 00 2E 00 in hex. This
// equals UTF-16LE only for ASCII input.
std::vector<std::uint8_t> utf16le(std::string_view ascii) {
    std::vector<std::uint8_t> out;
    for (char c : ascii) {
        out.push_back(static_cast<std::uint8_t>(c));
        out.push_back(0);
    }
    return out;
}

// "FileVersion", two zero characters, "5.1.2600.5512": 52 bytes.
const std::vector<std::uint8_t>& sp3_signature() {
    static const std::vector<std::uint8_t> sig = [] {
        std::vector<std::uint8_t> s = utf16le("FileVersion");
        // The sizes add up as 22 bytes for the 11-letter key, these 4 zero bytes and 26 bytes for
        // the 13-character version. Changing the padding would stop the search from matching.
        s.insert(s.end(), 4, 0);
        const auto v = utf16le("5.1.2600.5512");
        s.insert(s.end(), v.begin(), v.end());
        return s;
    }();
    return sig;
}

std::optional<std::string> under_windir(const std::optional<std::string>& windir,
                                        const char* rest) {
    if (!windir || windir->empty() || windir->size() > kWindirMax) return std::nullopt;
    return *windir + rest;
}

// A driver is far smaller than this; anything larger is not one.
constexpr std::uint64_t kDriverMaxBytes = std::uint64_t{16} << 20;

std::optional<std::vector<std::uint8_t>> read_file(const std::string& path) {
    // The limit is 16 * 1048576 = 16777216 bytes. Callers see a reported read failure as nullopt
    // and cannot tell its cause.
    files::BoundedRead r = files::read_bounded(path, {.max_bytes = kDriverMaxBytes});
    if (!r.ok()) return std::nullopt;
    return std::move(r.bytes);
}

}  // namespace

std::optional<std::string> usb_driver_path(const std::optional<std::string>& windir) {
    return under_windir(windir, "/system32/drivers/usbser.sys");
}

std::optional<std::string> usb_driver_cache_path(const std::optional<std::string>& windir) {
    return under_windir(windir, "/system32/dllcache/usbser.sys");
}

bool contains_sp3_signature(std::span<const std::uint8_t> bytes) {
    const auto& sig = sp3_signature();
    // The signature is never empty, so empty input returns false.
    return std::search(bytes.begin(), bytes.end(), sig.begin(), sig.end()) != bytes.end();
}

std::optional<std::vector<std::uint8_t>> replacement_driver(const std::string& program_dir) {
    auto bytes = read_file(program_dir + "data/usbser.sys");
    // A file of any size other than 25600 bytes counts as absent, so a truncated copy is never
    // installed.
    if (!bytes || bytes->size() != kReplacementDriverSize) return std::nullopt;
    return bytes;
}

bool TForm_MAIN::is_sp3_driver() {
    const auto path = usb_driver_path(Env("windir"));
    if (!path) return false;
    const auto bytes = read_file(*path);
    return bytes && contains_sp3_signature(*bytes);
}

bool TForm_MAIN::change_usb_driver() {
    namespace fs = std::filesystem;
    // A relative name, so the temporary file lands in the current working directory, not in
    // Program_Dir where the shipped bytes are read.
    const fs::path temp = "usbser.sys";
    // Without the shipped bytes nothing is written, so a stale file of that name is never
    // copied over the system's driver.
    bool written = false;
    if (const auto bytes = replacement_driver(Program_Dir))
        written = write_file_atomically(temp.string(), *bytes).empty();
    std::error_code ec;
    if (!written || !fs::exists(temp, ec)) {
        dialogs.message_box(BoxKind::Information, "Kadexa", "Patch file not exist!!!",
                            BoxButtons::Ok);
        return false;
    }
    const auto windir = Env("windir");
    const auto cache = usb_driver_cache_path(windir);
    const auto installed = usb_driver_path(windir);
    // The outcome of the cache copy does not affect the result; a failure here still lets the
    // installed driver be replaced.
    if (cache) fs::copy_file(temp, *cache, fs::copy_options::overwrite_existing, ec);
    if (!installed) return false;
    // Drops an error left by the cache copy, so the return value reports the installed driver
    // alone.
    ec.clear();
    return fs::copy_file(temp, *installed, fs::copy_options::overwrite_existing, ec) && !ec;
}

}  // namespace kadexa
