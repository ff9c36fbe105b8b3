// Function_Verify: every sector that holds data is read back and compared with what it was
// written from; the first difference or an empty read ends the run with its fault.
#include <algorithm>

#include "core/app/fault_codes.h"
#include "core/app/hex_text.h"
#include "core/app/message_ids.h"
#include "core/device/sector_helpers.h"
#include "core/factory/read_back.h"
#include "core/factory/run_figures.h"
#include "core/factory/run_frame.h"
#include "core/link/protocol_constants.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

// The block the program run wrote the sector from: the catalogue sector and, after a
// compaction or from a plain image, the card image; else the loaded data.
bool source_is_card_image(const TForm_MAIN& f, std::uint32_t i) {
    return i == 1 || f.Image_Is_Plain || f.Source_Is_Card;
}

void set_verify_bars(TForm_MAIN& f, std::uint32_t done, std::uint32_t total) {
    for (ProgressBar* bar :
         {&f.ProgressBar1, &f.ProgressBar_CHECK, &f.ProgressBar3, &f.ProgressBar5})
        bar->position = factory::bar_position(done, total, bar->max);
}

// False with the fault reported when the sector does not read back as its source. A read
// that differs is read again before the difference is reported: a byte changed on the line
// is not a fault of the flash.
bool verify_sector(TForm_MAIN& f, std::uint32_t i) {
    const std::vector<std::uint8_t> source = Sector_Source_Block(f, i, source_is_card_image(f, i));
    bool read = false;
    for (int k = 0; k < factory::kReadBackTries; ++k) {
        if (!f.Function_ReadSector(i, false) || f.Bulk_Stream.size() != protocol::kSectorSize)
            continue;
        read = true;
        if (f.Bulk_Stream == source) return true;
    }
    if (!read) {
        f.Report_Fault(fault::kVerifyNoData);
        return false;
    }
    const auto diff = std::mismatch(f.Bulk_Stream.begin(), f.Bulk_Stream.end(), source.begin());
    f.Report_Fault(fault::kVerifyDiffers);
    const auto offset = static_cast<std::uint64_t>(diff.first - f.Bulk_Stream.begin());
    f.Memo1.add("##" + files::hex_text(std::uint64_t{i} * protocol::kSectorSize + offset, 8));
    return false;
}

// The partners the run wrote back around its pair erases read back as they were carried.
bool verify_carried(TForm_MAIN& f) {
    for (const WrittenSector& w : f.read_back().Written_Sectors) {
        if (!w.carried) continue;
        f.loop.pump(0);
        const factory::ReadBackResult r = factory::read_back_sector(f, w);
        if (r == factory::ReadBackResult::NotRead) {
            f.Report_Fault(fault::kVerifyNoData);
            return false;
        }
        if (r == factory::ReadBackResult::Differs) {
            f.Report_Fault(fault::kVerifyDiffers);
            f.Memo1.add("Sector " + files::hex_text(w.sector, 4) + " written back differs");
            return false;
        }
    }
    return true;
}

}  // namespace

bool TForm_MAIN::Function_Verify() {
    RunFrame frame(*this, Message_Cache[msg::kVerifying]);
    const std::uint32_t total =
        factory::count_marked(Sector_Table, Device_SectorCount, factory::Marked::Rewrite);
    Report_Phase(Message_Cache[msg::kVerifying]);
    ProgressBar1.position = 0;
    StaticText_PROG_FINISH.caption = factory::end_address_text(0);
    StaticText_PROG_Size.caption = factory::job_size_text(total);
    if (total == 0) set_verify_bars(*this, 0, 0);

    bool ok = true;
    std::uint32_t done = 0;
    for (std::uint32_t i = 0; i < Image_Sector_Count; ++i) {
        loop.pump(0);
        const SectorRecord r = Sector_Record(*this, i);
        if (r.Data != 0 && !verify_sector(*this, i)) {
            ok = false;
            break;
        }
        if (r.Rewrite == 0) continue;
        ++done;
        StaticText_PROG_FINISH.caption = factory::end_address_text(done);
        set_verify_bars(*this, done, total);
        frame.progress(done, total);
    }
    ok = ok && verify_carried(*this);

    Report_Result(Message_Cache[ok ? msg::kVerifyOk : msg::kVerifyFail], ok);
    StaticText_VerifyTime.caption = frame.elapsed_text();
    return ok;
}

}  // namespace kadexa
