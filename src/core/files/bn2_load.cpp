// BN2parser and GetFileSize: a bundle's entries into the IN catalogue, read from the bundle
// file itself (the data stay there), and the size query of other loaders.
#include <filesystem>
#include <system_error>

#include "core/app/hex_text.h"
#include "core/device/gen6_source_state.h"
#include "core/files/bn2_bundle.h"
#include "core/window/tform_main.h"

namespace kadexa {

// Gives -1 when the path is missing or cannot be queried, 0 for something that exists but is no
// regular file, such as a directory, and otherwise the size in bytes.
std::int64_t TForm_MAIN::GetFileSize(const std::string& file_name) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path path = fs::absolute(file_name, ec);
    if (ec) return -1;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) return -1;
    if (!fs::is_regular_file(status)) return 0;
    const auto size = fs::file_size(path, ec);
    return ec ? -1 : static_cast<std::int64_t>(size);
}

bool TForm_MAIN::BN2parser(const std::string& file_name) {
    const std::int64_t size = GetFileSize(file_name);
    if (gen6_source().Bundle_Stream.is_open()) gen6_source().Bundle_Stream.close();
    gen6_source().Bundle_Stream.clear();
    gen6_source().Bundle_Offset = 0;
    if (size < 0) return false;
    gen6_source().Bundle_Stream.open(file_name, std::ios::binary);
    if (!gen6_source().Bundle_Stream) return false;
    const files::ByteReader read = [this](std::uint64_t offset, std::span<std::uint8_t> out) {
        gen6_source().Bundle_Stream.clear();
        gen6_source().Bundle_Stream.seekg(static_cast<std::streamoff>(offset));
        gen6_source().Bundle_Stream.read(reinterpret_cast<char*>(out.data()),
                                         static_cast<std::streamsize>(out.size()));
        return static_cast<std::size_t>(gen6_source().Bundle_Stream.gcount());
    };
    const auto r = files::parse_bn2(read, static_cast<std::uint64_t>(size), file_name);
    gen6_source().Bundle_Stream.close();
    if (!r.ok() && r.fault() == files::kBn2NotABundle) return false;
    if (r.ok()) {
        std::copy(r->identification.begin(), r->identification.end(), Software_ID.begin() + 4);
        std::string line = "Software ID : ";
        for (const std::uint8_t b : r->identification) line += files::hex_text(b, 2);
        Memo1.add(line);
    }
    if (!r.ok() || r->entries.empty() ||
        FatCount_IN + r->entries.size() > SlotArray<KDX_FatData>::kMaxSlots) {
        dialogs.message_box(BoxKind::Information, "Kadexa", "BN2 file error!!!", BoxButtons::Ok);
        return false;
    }
    BN2_Data = r->entries;
    for (const BN2DATA& e : r->entries) {
        FatData_IN[static_cast<std::size_t>(++FatCount_IN)] = files::bundle_catalogue_entry(e);
    }
    return true;
}

}  // namespace kadexa
