// Function_Check: generations I and II sum each programmed sector themselves; every sector
// the table marks must answer with the sum and XOR its data were written with.
#include <algorithm>
#include <array>

#include "core/app/fault_codes.h"
#include "core/app/hex_text.h"
#include "core/app/message_ids.h"
#include "core/device/sector_helpers.h"
#include "core/factory/run_figures.h"
#include "core/factory/run_frame.h"
#include "core/link/link.h"
#include "core/link/protocol_constants.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

// Asks the card for the check values of one marked sector at a time and sorts the outcome into
// four answers, which decide how the run goes on. A differing sum is worth asking again; silence
// or a failed selection ends the run at once. Function_Check walks the table and check_sector does
// one select, send and wait. They share Rx_Buffer, from which the error report takes the card's
// values.
enum class Answer { Good, Differs, None, NotSelected };

constexpr std::uint8_t kCheckAnswer = protocol::kCheckSector + 0x40;

std::string hex2(std::uint32_t v) {
    return files::hex_text(v, 2);
}

// Length byte, command and sum: the card answers [length, 0x70, sum, xor, checksum].
Answer check_sector(TForm_MAIN& f, std::uint8_t k, const SectorRecord& r) {
    if (!KDX1_2_Select_Sector(f, k)) return Answer::NotSelected;
    constexpr std::array<std::uint8_t, 3> packet = {
        0x81, protocol::kCheckSector, static_cast<std::uint8_t>(0x81 + protocol::kCheckSector)};
    f.link().expect_packet();
    f.Memo2_Lines_Add("KDX3_Return_Value", "");
    std::string line = "< ";
    for (std::uint8_t b : packet) line += hex2(b) + " ";
    f.Memo2_Lines_Add("KDX3_Return_Value", line + ">");
    if (!f.Comm1_WriteCommData(packet.data(), packet.size())) return Answer::None;
    if (!f.Wait_For_Reply(f.loop.now_ms() + protocol::kCheckMs)) return Answer::None;
    const std::span<const std::uint8_t> rx = f.link().rx();
    const bool good = rx[1] == kCheckAnswer && rx[2] == r.Sum && rx[3] == r.Xor;
    return good ? Answer::Good : Answer::Differs;
}

void set_check_bars(TForm_MAIN& f, std::uint32_t done, std::uint32_t total) {
    for (ProgressBar* bar : {&f.ProgressBar1, &f.ProgressBar_CHECK, &f.ProgressBar3})
        bar->position = factory::bar_position(done, total, bar->max);
}

}  // namespace

bool TForm_MAIN::Function_Check() {
    RunFrame frame(*this, Message_Cache[msg::kChecking]);
    const std::uint32_t total =
        factory::count_marked(Sector_Table, Device_SectorCount, factory::Marked::Rewrite);
    Report_Phase(Message_Cache[msg::kChecking]);
    for (ProgressBar* bar : {&ProgressBar1, &ProgressBar_CHECK, &ProgressBar3}) bar->position = 0;
    StaticText_PROG_FINISH.caption = factory::end_address_text(0);
    StaticText_PROG_Size.caption = factory::end_address_text(total);

    // Only the oldest cards answer the check; the others would take it for garbage.
    bool ok = is_framed(Device_Generation);
    unsigned retries = Retry_Count;
    std::uint32_t done = 0;
    const std::uint32_t end = std::min<std::uint32_t>(Image_Sector_Count, 0x100);
    for (std::uint32_t k = 0; ok && k < end; ++k) {
        const SectorRecord r = Sector_Record(*this, k);
        if (r.Rewrite == 0) continue;
        Answer answer = check_sector(*this, static_cast<std::uint8_t>(k), r);
        for (; answer == Answer::Differs && retries > 0; --retries)
            answer = check_sector(*this, static_cast<std::uint8_t>(k), r);
        if (answer == Answer::NotSelected) {  // the exchange has reported its fault
            ok = false;
            break;
        }
        if (answer == Answer::None) {
            Report_Fault(fault::kCheckNoReply);
            ok = false;
            break;
        }
        if (answer == Answer::Differs) {
            Report_Fault(fault::kCheckDiffers);
            Memo1.add("Error sector No. : " + hex2(k));
            Memo1.add("CheckSum (File Manager): " + hex2(r.Sum) + " " + hex2(r.Xor));
            Memo1.add("CheckSum (Cartridge)   : " + hex2(link().rx()[2]) + " " +
                      hex2(link().rx()[3]));
            ok = false;
            break;
        }
        ++done;
        retries = Retry_Count;
        Advance_Busy_Indicator();
        StaticText_PROG_FINISH.caption = factory::end_address_text(done);
        set_check_bars(*this, done, total);
        frame.progress(done, total);
    }

    Report_Result(Message_Cache[ok ? msg::kCheckOk : msg::kCheckFail], ok);
    return ok;
}

}  // namespace kadexa
