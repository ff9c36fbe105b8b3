// Function_Read: a range of sectors read back into memory and, outside edition 2, saved as a
// .BIN file in the program folder named after the card and the range.
#include <optional>

#include "core/app/atomic_file.h"
#include "core/app/fault_codes.h"
#include "core/app/hex_text.h"
#include "core/factory/run_figures.h"
#include "core/factory/run_frame.h"
#include "core/link/protocol_constants.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

constexpr std::uint32_t kTimingStride = 100;

struct SectorRange {
    std::uint32_t start = 0, stop = 0;
    std::string start_text, stop_text;  // as the file name shows them
};

// The range of the generation's controls; nothing when a typed end is not a hexadecimal
// number or the range runs backwards. Only checked texts reach the file name.
std::optional<SectorRange> read_range(const TForm_MAIN& f) {
    SectorRange r;
    if (is_framed(f.Device_Generation) || f.Device_Generation == Generation::KDX3) {
        r.start = static_cast<std::uint32_t>(std::max(f.UpDown_ReadStartAddr.position, 0));
        r.stop = static_cast<std::uint32_t>(std::max(f.UpDown_ReadStopAddr.position, 0));
        r.start_text = files::hex_text(r.start, 4);
        r.stop_text = files::hex_text(r.stop, 4);
    } else {
        const auto start = factory::hex_sector_text(f.kdx4_read_sector_start.caption);
        const auto stop = factory::hex_sector_text(f.kdx4_read_sector_stop.caption);
        if (!start || !stop) return std::nullopt;
        r.start = *start;
        r.stop = *stop;
        r.start_text = f.kdx4_read_sector_start.caption;
        r.stop_text = f.kdx4_read_sector_stop.caption;
    }
    if (r.stop < r.start) return std::nullopt;
    return r;
}

void report_text(TForm_MAIN& f, const std::string& text) {
    f.StaticText_Status1.caption = text;
    f.Memo1.add(text);
}

}  // namespace

bool TForm_MAIN::Function_Read() {
    RunFrame frame(*this, "Reading.....");
    report_text(*this, "Reading.....");
    ProgressBar1.position = 0;
    StaticText_PROG_FINISH.caption = factory::end_address_text(0);

    const std::optional<SectorRange> range = read_range(*this);
    if (!range) {
        report_text(*this, std::string(fault::kReadBackFail));
        return false;
    }
    const std::uint32_t count = range->stop - range->start + 1;
    Stream buffer;
    std::uint64_t lap_ms = loop.now_ms();
    for (std::uint32_t n = 0; n < count; ++n) {
        const std::uint32_t sector = range->start + n;
        loop.pump(0);
        // The dispatch refuses sectors the card does not have, so the range cannot outgrow it.
        if (!Function_ReadSector(sector, false) || Bulk_Stream.size() != protocol::kSectorSize) {
            report_text(*this, std::string(fault::kReadBackFail));
            return false;
        }
        buffer.insert(buffer.end(), Bulk_Stream.begin(), Bulk_Stream.end());
        if (sector % kTimingStride == 0) {
            StaticText_VerifyTime.caption = std::to_string(loop.now_ms() - lap_ms) + " ms";
            lap_ms = loop.now_ms();
        }
        StaticText_PROG_FINISH.caption = factory::end_address_text(n + 1);
        ProgressBar1.position = factory::bar_position(n + 1, count, ProgressBar1.max);
        frame.progress(n + 1, count);
    }

    if (Edition != kEditionCustomer) {
        const std::string file = Program_Dir + Device_SN_Hex + "_SEC" + range->start_text + "-" +
                                 range->stop_text + ".BIN";
        const std::string why = write_file_atomically(file, buffer);
        if (!why.empty()) {
            Memo1.add(file + ": " + why);
            report_text(*this, std::string(fault::kReadBackFail));
            return false;
        }
    }
    report_text(*this, "Read finish!!");
    StaticText_VerifyTime.caption = frame.elapsed_text();
    return true;
}

}  // namespace kadexa
