// Function_LoadFromFile and KDX6_Function_LoadFromFile: one file read within its format's
// bound and handed to the reader its filter index names; the image goes to Load_Image or
// Card_Image only on success. Both generations' loaders are one dispatch.
#include <algorithm>

#include "core/app/atomic_file.h"
#include "core/app/hex_text.h"
#include "core/app/input_file.h"
#include "core/factory/read_back.h"
#include "core/files/bn_decode.h"
#include "core/files/load_reports.h"
#include "core/files/sector.h"
#include "core/files/srecord.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

enum FilterIndex { kBnFile = 1, kBundle = 2, kSrecord = 3, kBinary = 4 };

using Status = files::BoundedRead::Status;

constexpr const char* kTooLarge = "larger than any image this card can take";

// A plain image's sector count is a 16-bit number.
constexpr std::uint64_t kMaxPlainBytes = std::uint64_t{65535} * files::kSectorSize;

// What the reader of index accepts for this card: a file that starts wrong or is larger
// than any image the card can take is refused before it is read.
files::ReadLimits limits_for(const TForm_MAIN& f, int index) {
    const std::uint32_t sectors = std::max(f.Device_SectorCount, files::kLoadMinSectors);
    switch (index) {
        case kBnFile:
            return {
                .max_bytes = files::bn_max_file_bytes(std::uint64_t{sectors} * files::kSectorSize),
                .head_ok = files::bn_head_plausible};
        case kSrecord:
            return {.max_bytes =
                        files::srec_max_text_bytes(std::min(sectors, files::kSrecMaxSectors))};
        case kBinary:
            return {.max_bytes = kMaxPlainBytes};
        default:  // only checked for reading: a bundle keeps its data in the file
            return {.head_ok = [](std::span<const std::uint8_t>) { return false; }};
    }
}

// StaticText_PROG_Size shows the offset of a plain image's last byte.
void show_plain_size(TForm_MAIN& f, std::size_t bytes) {
    f.StaticText_PROG_Size.caption = files::hex_text(bytes - 1, 8);
}

// A converted S-record image replaces both images; the debug edition keeps a ".DBG" copy,
// and a failure to save it is ignored.
void take_srecord_image(TForm_MAIN& f, const std::string& file_name, Stream image) {
    if (f.Edition == kEditionDebug) (void)write_file_atomically(file_name + ".DBG", image);
    show_plain_size(f, image.size());
    f.Card_Image = image;
    f.Load_Image = std::move(image);
}

// Generation 6 takes a .bn name for a bundle too, and reads bundles in place; the other
// generations pad plain images to whole sectors.
bool load_software_file(TForm_MAIN& f, const std::string& file_name, bool gen6) {
    if (gen6) f.Image_Is_Plain = false;
    const int index = f.OpenDialog1.filter_index;
    Stream file;
    Status status = Status::Ok;
    if (!(gen6 && index == kBundle)) {
        files::BoundedRead read = files::read_bounded(file_name, limits_for(f, index));
        status = read.status;
        // A file that starts wrong goes to its reader empty, which reports the framing
        // fault; one too large for a .bn file may still be a bundle on generation 6.
        const bool maybe_bundle = gen6 && index == kBnFile && status == Status::TooLarge;
        if (status == Status::Unreadable || (status == Status::TooLarge && !maybe_bundle)) {
            files::report_unreadable(f, file_name,
                                     status == Status::TooLarge ? kTooLarge : read.reason);
            return false;
        }
        file = std::move(read.bytes);
    }
    files::report_loading(f, file_name);

    Stream image;
    bool bundle = false;
    switch (index) {
        case kBnFile:
        case kBundle:
            if (gen6) {
                bundle = f.BN2parser(file_name);
                f.Image_From_Bundle = bundle;
            } else if (index == kBundle) {
                break;  // a bundle is not read for these generations
            }
            if (!bundle && status == Status::TooLarge) {
                files::report_unreadable(f, file_name, kTooLarge);
                return false;
            }
            if (!bundle) image = f.BNtoBIN(file);
            f.Image_Is_Plain = false;
            break;
        case kSrecord:
            image = f.HexToBin_Conv(file);
            f.Image_Is_Plain = true;
            break;
        case kBinary:
            if (!gen6) f.Bin_Conv(file);
            image = std::move(file);
            f.Image_Is_Plain = true;
            break;
        default:
            break;
    }
    if (image.empty() && !bundle) {
        files::report_load_fail(f, file_name);
        return false;
    }

    switch (index) {
        case kBnFile:
            if (!bundle) f.Load_Image.insert(f.Load_Image.end(), image.begin(), image.end());
            files::log_software_id(f);
            break;
        case kBundle:
            files::log_software_id(f);
            break;
        case kSrecord:
            take_srecord_image(f, file_name, std::move(image));
            break;
        default:
            if (gen6)
                f.Image_Sector_Count = static_cast<std::uint16_t>(files::sectors_for(image.size()));
            show_plain_size(f, image.size());
            f.Card_Image = std::move(image);
            break;
    }
    files::report_load_ok(f);
    return true;
}

}  // namespace

bool TForm_MAIN::Function_LoadFromFile(const std::string& file_name) {
    // The Verify button compares with what is loaded now, not with the last run's record.
    read_back().Written_Sectors.clear();
    if (Device_Generation == Generation::KDX6) return KDX6_Function_LoadFromFile(file_name);
    return load_software_file(*this, file_name, false);
}

bool TForm_MAIN::KDX6_Function_LoadFromFile(const std::string& file_name) {
    return load_software_file(*this, file_name, true);
}

}  // namespace kadexa
