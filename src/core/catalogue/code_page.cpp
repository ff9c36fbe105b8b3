/*
 * Rewrites legacy catalogue descriptions as UTF-8 inside the entry itself. upgrade_description
 * tests the text, moves an old-layout entry to the current layout, and convert_description then
 * decodes through iconv, cuts the result to fit and writes it back. Nothing is kept between calls;
 * each conversion opens its own descriptor.
 */
#include "core/catalogue/code_page.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "core/catalogue/utf8_check.h"

namespace kadexa::catalogue {

namespace {

constexpr std::size_t kOldTypeByte = 29;
constexpr std::size_t kTypeByte = 127;
// Written from Info 1, 95 bytes end at Info 95, which leaves Info 96 for the NUL.
constexpr std::size_t kMaxDescriptionBytes = 95;
constexpr std::size_t kOldDescriptionLimit = 28;
constexpr std::size_t kDescriptionLimit = 96;

std::string ascii_only(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (static_cast<unsigned char>(c) >= 0x80) c = '?';
    }
    return out;
}

// Owns one iconv descriptor.
class Converter {
public:
    explicit Converter(const std::string& code_page)
        : cd_(iconv_open("UTF-8", code_page.c_str())) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    // A copy would close the same descriptor a second time.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    std::string convert(std::string_view text) {
        std::string out;
        char* in = const_cast<char*>(text.data());
        std::size_t in_left = text.size();
        std::array<char, 256> buf;
        while (in_left > 0) {
            char* o = buf.data();
            std::size_t o_left = buf.size();
            const std::size_t r = iconv(cd_, &in, &in_left, &o, &o_left);
            // Appended before the error test, because iconv may have converted some characters
            // before it stopped.
            out.append(buf.data(), buf.size() - o_left);
            // E2BIG only means that buf is full; the next round continues where iconv stopped in
            // the input.
            if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
                // An undefined or cut-off sequence: mark it and go on after its first byte.
                out.push_back('?');
                ++in;
                --in_left;
                // Puts the descriptor back in its initial state, so the failed sequence does not
                // affect the bytes after it.
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            }
        }
        return out;
    }

private:
    iconv_t cd_;
};

}  // namespace

std::string default_system_code_page(std::uint8_t language) {
    switch (language) {
        case 1:
            return "CP950";
        case 2:
            return "CP936";
        case 3:
            return "CP932";
        default:
            return "CP1252";
    }
}

std::string code_page_to_utf8(std::string_view text, const std::string& code_page) {
    Converter c(code_page);
    if (!c.ok()) return ascii_only(text);
    return c.convert(text);
}

std::string_view cut_utf8(std::string_view text, std::size_t max_bytes) {
    if (text.size() <= max_bytes) return text;
    // text[end] is the first byte dropped. With a limit of 95 and a three-byte character at 94 to
    // 96, end steps from 95 to 94, and the 94 bytes before the character are kept.
    std::size_t end = max_bytes;
    // Step back over continuation bytes to the start of the character that would be cut.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

bool convert_description(KDX_FatData& entry, std::size_t limit, const std::string& code_page) {
    if (Isutf8(entry.Info, limit)) return false;
    const auto first = entry.Info.begin() + 1;
    // Without a NUL, stop is the end of the range and all limit - 1 bytes are taken.
    const auto stop = std::find(first, first + static_cast<std::ptrdiff_t>(limit - 1), 0);
    const std::string legacy(first, stop);
    const std::string utf8 = code_page_to_utf8(legacy, code_page);
    const std::string_view kept = cut_utf8(utf8, kMaxDescriptionBytes);
    const auto end = std::copy(kept.begin(), kept.end(), first);
    // Stops short of Info 127, so the type byte survives.
    std::fill(end, entry.Info.begin() + kTypeByte, 0);
    return true;
}

void upgrade_layout(KDX_FatData& entry) {
    if (entry.Kind != 1) return;
    entry.Kind = 2;
    // The type byte must be copied first, since the fill below starts at its old place.
    entry.Info[kTypeByte] = entry.Info[kOldTypeByte];
    // The old layout ends with its type byte; what lay behind it would count as description.
    std::fill(entry.Info.begin() + kOldTypeByte, entry.Info.begin() + kTypeByte, 0);
}

bool upgrade_description(KDX_FatData& entry, const std::string& code_page) {
    // Taken before upgrade_layout changes Kind to 2, after which an old entry would get the limit
    // of 96.
    const std::size_t limit = entry.Kind == 1 ? kOldDescriptionLimit : kDescriptionLimit;
    // Tested before the layout move, so an old entry whose text is already UTF-8 stays Kind 1.
    if (Isutf8(entry.Info, limit)) return false;
    upgrade_layout(entry);
    return convert_description(entry, limit, code_page);
}

}  // namespace kadexa::catalogue
