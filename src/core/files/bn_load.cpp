// BNtoBIN and BINtoBN on the main window: the codec's results shown on the status lines and
// the log, and a decoded catalogue appended to the IN catalogue.
#include <algorithm>

#include "core/app/hex_text.h"
#include "core/catalogue/code_page.h"
#include "core/files/bn_decode.h"
#include "core/files/bn_encode.h"
#include "core/files/load_reports.h"
#include "core/files/sector.h"
#include "core/window/tform_main.h"

namespace kadexa {

std::string TForm_MAIN::Files_Code_Page() const {
    return System_Code_Page.empty() ? catalogue::default_system_code_page(Language)
                                    : System_Code_Page;
}

void TForm_MAIN::MSG_Show_FaultCode_0011() {
    Report_Fault(std::string(fault::kBnFraming));
}

Stream TForm_MAIN::BNtoBIN(const Stream& file) {
    StaticText_Status2.caption.clear();
    files::set_load_bars(*this, 0, 1);
    files::BnDecodeOptions options;
    // The limit follows the device but never drops below kLoadMinSectors sectors.
    options.max_image_bytes =
        std::uint64_t{std::max(Device_SectorCount, files::kLoadMinSectors)} * files::kSectorSize;
    options.code_page = Files_Code_Page();
    options.progress = [this](std::size_t done, std::size_t total) {
        files::set_load_bars(*this, done, total);
    };
    files::BnDiagnostics diagnostics;
    auto r = files::decode_bn(file, options, &diagnostics);
    // The room for new entries is tested before any member is changed, so a refused file leaves
    // Software_ID and the IN catalogue as they were.
    if (r.ok() && FatCount_IN + r->catalogue.entries.size() > SlotArray<KDX_FatData>::kMaxSlots) {
        r = Result<files::DecodedBn>::failure(fault::kCatalogue);
    }
    if (!r.ok()) {
        // The decoder's position and the announced length are shown for this fault only, as the
        // two values that disagreed.
        if (r.fault() == fault::kBnImageLength) {
            Memo1.add(files::hex_text(diagnostics.position, 8));
            Memo1.add(files::hex_text(diagnostics.image_length, 8));
        }
        if (r.fault() == fault::kBnFraming) {
            MSG_Show_FaultCode_0011();
        } else {
            files::report_reader_fault(*this, r.fault());
        }
        return {};
    }

    Software_ID = r->software_id;
    StaticText_Checksum.caption = files::hex_text(r->check_value, 4);
    // Entries point at 64 KB blocks of Load_Image, which the caller extends by this image.
    const auto base = static_cast<std::uint32_t>(Load_Image.size() / files::kSectorSize);
    for (KDX_FatData& e : r->catalogue.entries) {
        // With three sectors already in Load_Image, base is 3 and an entry starting at block 2
        // moves to 5. This relies on the caller appending the image only after the return.
        e.Start += base;
        FatData_IN[static_cast<std::size_t>(++FatCount_IN)] = std::move(e);
    }
    return std::move(r->image);
}

Stream TForm_MAIN::BINtoBN(const Stream& image) {
    StaticText_Status2.caption.clear();
    auto r = files::encode_bn(image, Device_ID, BN_Key_Random);
    if (!r.ok()) {
        Report_Fault(r.fault());
        return {};
    }
    return std::move(r).value();
}

}  // namespace kadexa
