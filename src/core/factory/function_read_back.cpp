// Function_ReadBack: every sector the last programming run wrote is read again and compared
// with the digest of what it was meant to hold. Generations III to VI carry no check value on
// their data, so this is what finds a byte changed on the line or in the flash.
#include "core/app/fault_codes.h"
#include "core/app/hex_text.h"
#include "core/app/message_ids.h"
#include "core/factory/read_back.h"
#include "core/factory/run_figures.h"
#include "core/factory/run_frame.h"
#include "core/link/protocol_constants.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace factory {

std::uint64_t sector_digest(std::span<const std::uint8_t> block) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (const std::uint8_t b : block) h = (h ^ b) * 0x100000001b3ULL;
    return h;
}

void record_unit_written(TForm_MAIN& f, std::uint32_t unit, std::span<const std::uint8_t> block) {
    std::erase_if(f.read_back().Written_Sectors,
                  [unit](const WrittenSector& w) { return w.sector == unit && !w.raw; });
    f.read_back().Written_Sectors.push_back({unit, false, sector_digest(block)});
}

ReadBackResult read_back_sector(TForm_MAIN& f, const WrittenSector& w) {
    ReadBackResult result = ReadBackResult::NotRead;
    for (int k = 0; k < kReadBackTries; ++k) {
        if (!f.Function_ReadSector(w.sector, w.raw) ||
            f.Bulk_Stream.size() != protocol::kSectorSize)
            continue;
        if (sector_digest(f.Bulk_Stream) == w.digest) return ReadBackResult::Equal;
        result = ReadBackResult::Differs;
    }
    return result;
}

}  // namespace factory

bool TForm_MAIN::Function_ReadBack() {
    RunFrame frame(*this, Message_Cache[msg::kVerifying]);
    Report_Phase(Message_Cache[msg::kVerifying]);
    read_back().Read_Back_Differs.clear();
    const auto total = static_cast<std::uint32_t>(read_back().Written_Sectors.size());
    StaticText_PROG_Size.caption = factory::job_size_text(total);
    UI_Program_ProgressBar_Status(0, 1);
    std::uint32_t done = 0;
    for (const WrittenSector& w : read_back().Written_Sectors) {
        loop.pump(0);
        const factory::ReadBackResult r = factory::read_back_sector(*this, w);
        const bool read = r != factory::ReadBackResult::NotRead;
        if (r != factory::ReadBackResult::Equal) {
            read_back().Read_Back_Differs.push_back(w);
            Log_Fault(read ? fault::kVerifyDiffers : fault::kVerifyNoData);
            Memo1.add(std::string(w.raw ? "Physical sector " : "Sector ") +
                      files::hex_text(w.sector, 4) + (read ? " differs" : " not read"));
        }
        ++done;
        StaticText_PROG_FINISH.caption = factory::end_address_text(done);
        UI_Program_ProgressBar_Status(static_cast<std::int32_t>(done),
                                      static_cast<std::int32_t>(total));
        frame.progress(done, total);
    }
    if (total == 0) UI_Program_ProgressBar_Status(1, 1);
    const bool ok = read_back().Read_Back_Differs.empty();
    if (!ok) Report_Fault(fault::kVerifyDiffers);
    Report_Result(Message_Cache[ok ? msg::kVerifyOk : msg::kVerifyFail], ok);
    StaticText_VerifyTime.caption = frame.elapsed_text();
    return ok;
}

}  // namespace kadexa
