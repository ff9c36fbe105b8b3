// Function_LoadFromFile and KDX6_Function_LoadFromFile: one file read whole and handed to the
// reader its filter index names; the image goes to Load_Image or Card_Image only on success.
#include <fstream>
#include <optional>

#include "core/files/hex_text.h"
#include "core/files/load_reports.h"
#include "core/files/sector.h"
#include "core/tform_main.h"

namespace kadexa {

namespace {

enum FilterIndex { kBnFile = 1, kBundle = 2, kSrecord = 3, kBinary = 4 };

// A .bn file of the largest image (4 GiB) and its record overhead; nothing larger is read.
constexpr std::uint64_t kMaxFileBytes = (std::uint64_t{1} << 32) + (std::uint64_t{1} << 24);
// A plain image's sector count is a 16-bit number.
constexpr std::uint64_t kMaxPlainBytes = std::uint64_t{65535} * files::kSectorSize;

// The whole file, or nothing when it cannot be opened or read (or is too large to be any
// software file).
std::optional<Stream> read_whole_file(const std::string& name, std::uint64_t limit) {
    const std::int64_t size = TForm_MAIN::GetFileSize(name);
    if (size < 0 || static_cast<std::uint64_t>(size) > limit) return std::nullopt;
    std::ifstream in(name, std::ios::binary);
    if (!in) return std::nullopt;
    try {
        Stream bytes(static_cast<std::size_t>(size));
        in.read(reinterpret_cast<char*>(bytes.data()), size);
        if (in.gcount() != size) return std::nullopt;
        return bytes;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

// The file read whole for the reader of index; "Fault code:0010" when it cannot be.
std::optional<Stream> read_for_reader(TForm_MAIN& f, const std::string& name, int index) {
    auto file = read_whole_file(name, index == kBinary ? kMaxPlainBytes : kMaxFileBytes);
    if (!file) files::report_unreadable(f);
    return file;
}

// StaticText_PROG_Size shows the offset of a plain image's last byte.
void show_plain_size(TForm_MAIN& f, std::size_t bytes) {
    f.StaticText_PROG_Size.caption = files::hex_text(bytes - 1, 8);
}

// A converted S-record image replaces both images; the debug edition keeps a ".DBG" copy,
// and a failure to save it is ignored.
void take_srecord_image(TForm_MAIN& f, const std::string& file_name, Stream image) {
    if (f.Edition == kEditionDebug) {
        std::ofstream out(file_name + ".DBG", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(image.data()),
                  static_cast<std::streamsize>(image.size()));
    }
    show_plain_size(f, image.size());
    f.Card_Image = image;
    f.Load_Image = std::move(image);
}

}  // namespace

bool TForm_MAIN::Function_LoadFromFile(const std::string& file_name) {
    if (Device_Generation == Generation::KDX6) return KDX6_Function_LoadFromFile(file_name);
    const int index = OpenDialog1.filter_index;
    auto file = read_for_reader(*this, file_name, index);
    if (!file) return false;
    files::report_loading(*this, file_name);

    Stream image;
    switch (index) {
        case kBnFile:
            image = BNtoBIN(*file);
            Image_Is_Plain = false;
            break;
        case kSrecord:
            image = HexToBin_Conv(*file);
            Image_Is_Plain = true;
            break;
        case kBinary:
            Bin_Conv(*file);
            image = std::move(*file);
            Image_Is_Plain = true;
            break;
        default:  // a bundle is not read for these generations
            break;
    }
    if (image.empty()) {
        files::report_load_fail(*this, file_name);
        return false;
    }

    switch (index) {
        case kBnFile:
            Load_Image.insert(Load_Image.end(), image.begin(), image.end());
            files::log_software_id(*this);
            break;
        case kSrecord:
            take_srecord_image(*this, file_name, std::move(image));
            break;
        default:
            show_plain_size(*this, image.size());
            Card_Image = std::move(image);
            break;
    }
    files::report_load_ok(*this);
    return true;
}

bool TForm_MAIN::KDX6_Function_LoadFromFile(const std::string& file_name) {
    Image_Is_Plain = false;
    const int index = OpenDialog1.filter_index;
    Stream file;
    if (index != kBundle) {
        auto read = read_for_reader(*this, file_name, index);
        if (!read) return false;
        file = std::move(*read);
    }
    files::report_loading(*this, file_name);

    Stream image;
    bool bundle = false;
    switch (index) {
        case kBnFile:
        case kBundle:
            bundle = BN2parser(file_name);
            Image_From_Bundle = bundle;
            if (!bundle) image = BNtoBIN(file);
            break;
        case kSrecord:
            image = HexToBin_Conv(file);
            Image_Is_Plain = true;
            break;
        case kBinary:
            image = file;
            Image_Is_Plain = true;
            break;
        default:
            break;
    }
    if (image.empty() && !bundle) {
        files::report_load_fail(*this, file_name);
        return false;
    }

    switch (index) {
        case kBnFile:
            if (!bundle) Load_Image.insert(Load_Image.end(), image.begin(), image.end());
            files::log_software_id(*this);
            break;
        case kBundle:
            files::log_software_id(*this);
            break;
        case kSrecord:
            take_srecord_image(*this, file_name, std::move(image));
            break;
        default:
            Image_Sector_Count = static_cast<std::uint16_t>(files::sectors_for(file.size()));
            show_plain_size(*this, file.size());
            Card_Image = std::move(file);
            break;
    }
    files::report_load_ok(*this);
    return true;
}

}  // namespace kadexa
