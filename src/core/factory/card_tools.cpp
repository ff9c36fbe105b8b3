// Two maintenance buttons: Button3 blanks the card's catalogue, and CF_test programs each
// sector of a typed range twice, the second time with the ramp pattern of the mapping image.
#include <charconv>
#include <optional>

#include "core/window/tform_main.h"

namespace kadexa {

namespace {

// Handles mapped and unmapped cards by different routes: a mapped card has prepared contents of
// Mapping_Image written by Function_ProgramSector, while any other card has its catalogue sector
// erased directly and is left alone by the sector test. Both handlers fill the shared
// Mapping_Image before they program from it. After blanking, the catalogue is read again so that
// memory follows the card.
constexpr std::size_t kSectorBytes = 65536;
constexpr unsigned kEraseTries = 3;
constexpr std::uint32_t kCatalogueSector = 1;

// A decimal sector number of at most 16 bits; nothing for any other text.
std::optional<std::uint32_t> decimal_sector(const std::string& text) {
    std::uint32_t v = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    // Parsing stops at the first character that is no digit, so ptr must have reached the end:
    // "12a" is refused, as are an empty text and 65536.
    if (ec != std::errc() || ptr != end || v > 0xFFFF) return std::nullopt;
    return v;
}

void fill_ramp(Stream& image) {
    if (image.size() < 2 * kSectorBytes) image.resize(2 * kSectorBytes);
    // Both sectors get the same run of 0 to 255 over and over: n = 65537 gives 1.
    for (std::size_t n = 0; n < 2 * kSectorBytes; ++n)
        image[n] = static_cast<std::uint8_t>(n % kSectorBytes % 256);
}

void cf_test_range(TForm_MAIN& f, std::uint32_t start, std::uint32_t stop) {
    const bool was_busy = f.Operation_Busy;
    f.Operation_Busy = true;
    for (std::uint32_t d = start; d <= stop; ++d) {
        f.Function_ProgramSector(d, false, false);
        if (f.Function_ProgramSector(d, true, false)) {
            f.Memo1.add("CF test ok!!!" + std::to_string(d));
        } else {
            beep_times(f.dialogs, 3);
            f.Memo1.font_colour = kRed;
            f.Memo1.add("CF write error!!!");
        }
    }
    f.Operation_Busy = was_busy;
}

}  // namespace

void TForm_MAIN::Button3Click() {
    if (is_mapped(Device_Generation)) {
        Mapping_Image.assign(2 * kSectorBytes, 0xFF);
        Function_ProgramSector(MapSector_A, true, false);
        Function_ProgramSector(MapSector_B, true, false);
        // The mapping table is read before the catalogue, which is found through it.
        Function_Read_MAPPING_TABLE();
        Function_ReadFAT();
        return;
    }
    bool ok = false;
    // Ends at the first erase that succeeds, after three tries at most.
    for (unsigned attempt = 0; attempt < kEraseTries && !ok; ++attempt)
        ok = Erase_Flash(1, kCatalogueSector);
    StaticText_Status1.caption = ok ? "clear ok" : "clear fail";
    Memo1.add(StaticText_Status1.caption);
    Function_ReadFAT();
}

void TForm_MAIN::Button_CF_testClick() {
    const std::uint64_t started = loop.now_ms();
    if (is_mapped(Device_Generation)) {
        fill_ramp(Mapping_Image);
        const auto start = decimal_sector(kdx4_read_sector_start.caption);
        const auto stop = decimal_sector(kdx4_read_sector_stop.caption);
        if (start && stop && *stop >= *start) cf_test_range(*this, *start, *stop);
    }
    StaticText_ProgramTime.caption = std::to_string(loop.now_ms() - started) + " ms";
}

}  // namespace kadexa
