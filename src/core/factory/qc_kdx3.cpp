// KDX3_Function_QC: the self-test step of generations III to VI. One command starts it; the
// cartridge erases its flash, then sends a progress mark per stage of each sector and ends
// with "Z" and the command's sequence number, or 0xD0 where a sector fails.
#include <algorithm>
#include <optional>
#include <string_view>

#include "core/app/fault_codes.h"
#include "core/app/message_ids.h"
#include "core/device/sector_helpers.h"
#include "core/factory/qc_image.h"
#include "core/factory/run_figures.h"
#include "core/factory/run_frame.h"
#include "core/link/link.h"
#include "core/link/protocol_constants.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

// The first answer may take as long as a whole-flash erase.
constexpr int kFirstAnswerMs = 2400000;
// Silence this long after a mark ends the run: a full self-test never pauses so long.
constexpr std::uint64_t kListenMs = 45ull * 60 * 1000;
constexpr std::uint64_t kBusyStepMs = protocol::kBusyRefreshMs;

struct Listen {
    int step = 0;
    std::uint8_t sequence = 0;
    std::uint32_t marks = 0;
    std::uint8_t last_mark = 0;
    bool awaiting_sequence = false;  // "Z" came as the last byte of its chunk
    std::optional<std::string_view> fault;
    bool done = false;
};

void end_with(Listen& l, std::uint8_t byte, std::optional<std::uint8_t> next, TForm_MAIN& f) {
    l.done = true;
    if (byte == protocol::kAnswerDone && next == l.sequence) return;
    f.dialogs.message_box(BoxKind::Error, "Kadexa", "非預期錯誤", BoxButtons::Ok);
    l.fault = fault::kQcNoReply;
}

// Every byte of the chunk counts: a line that joins answers must not hide the end.
void take_chunk(TForm_MAIN& f, Listen& l) {
    const std::span<const std::uint8_t> chunk = f.link().answer();
    const std::size_t n = chunk.size();
    for (std::size_t i = 0; i < n && !l.done; ++i) {
        const std::uint8_t b = chunk[i];
        if (l.awaiting_sequence) {
            end_with(l, protocol::kAnswerDone, b, f);
        } else if (b == protocol::kAnswerBusy1 || b == protocol::kAnswerBusy2) {
            ++l.marks;
            l.last_mark = b;
        } else if (b == protocol::kAnswerQcFail) {
            l.done = true;
            l.fault = l.last_mark == protocol::kAnswerBusy2 ? fault::kQcAnswer : fault::kQcCheck;
        } else if (b == protocol::kAnswerDone && i + 1 == n) {
            l.awaiting_sequence = true;
        } else {
            end_with(l, b, i + 1 < n ? std::optional(chunk[i + 1]) : std::nullopt, f);
        }
    }
}

void show_percent(TForm_MAIN& f, const Listen& l, RunFrame& frame) {
    const std::uint32_t percent =
        factory::qc_mark_percent(l.step, f.Device_Generation, l.marks, f.Device_SectorCount);
    f.ProgressBar1.position = factory::bar_position(percent, 100, f.ProgressBar1.max);
    f.StaticText_Status1.caption = std::to_string(percent) + " %";
    frame.progress(percent, 100, false);
}

}  // namespace

bool TForm_MAIN::KDX3_Function_QC(int step) {
    RunFrame frame(*this, Message_Cache[msg::kProgramming]);
    ProgressBar1.position = 0;
    StaticText_PROG_FINISH.caption = factory::end_address_text(0);
    Report_Phase(Message_Cache[msg::kProgramming]);
    Memo1.add(step == 0 ? "Q.C. STEP1" : "Q.C. STEP2");

    Listen l;
    l.step = step;
    l.sequence = Get_Command_Serial_Number();
    const std::uint64_t started = loop.now_ms();
    link().packet_mode();
    const std::uint8_t command = step == 0 ? protocol::kQc3Step1 : protocol::kQc3Step2;
    if (!Send_Raw(*this, {command, l.sequence}, protocol::kStandardTotalMs, kFirstAnswerMs)) {
        l.fault = fault::kQcErase;
    } else {
        Memo1.add("Erase Time:" + std::to_string(loop.now_ms() - started));
        std::uint64_t last_busy = 0;
        bool have_chunk = true;  // the answer that ended the exchange
        while (!l.done) {
            if (!have_chunk) {
                l.fault = fault::kQcNoReply;
                break;
            }
            link().clear_reply();
            if (loop.now_ms() >= last_busy + kBusyStepMs) {
                last_busy = loop.now_ms();
                Advance_Busy_Indicator();
            }
            take_chunk(*this, l);
            show_percent(*this, l, frame);
            if (l.done) break;
            have_chunk = Wait_For_Reply(loop.now_ms() + kListenMs);
        }
    }

    const bool ok = !l.fault;
    const char* what = step == 0 ? "Blank data " : "Loop data ";
    Report_Result(std::string(what) + (ok ? "OK!!" : "Fail!!"), ok);
    if (!ok) Report_Fault(*l.fault);
    StaticText_ProgramTime.caption = frame.elapsed_text();
    Memo1.add("Q.C. Time:" + frame.elapsed_text());
    return ok;
}

}  // namespace kadexa
