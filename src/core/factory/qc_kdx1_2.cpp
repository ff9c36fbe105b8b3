// KDX1_2_Function_QC: the self-test step of generations I and II, one sector at a time. Each
// sector is erased, selected and tested (STEP2 writes the loop pattern); when every sector
// passed, a check pass asks each one's sums. A sector that keeps failing is saved to a .DBG
// file and the run goes on with the next one.
#include <array>

#include "core/app/atomic_file.h"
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

enum class Answer { Good, Differs, None, NotSelected };

constexpr unsigned kEraseTries = 3;
constexpr std::string_view kTag = "KDX3_Return_Value";

std::string hex2(std::uint32_t v) {
    return files::hex_text(v, 2);
}

// Sends a raw framed packet with its sum and waits for a good frame; the answer is good when
// it names reply and both sums are 0, which every sector of the self-test pattern gives.
Answer exchange(TForm_MAIN& f, std::uint8_t s, std::initializer_list<std::uint8_t> head,
                std::uint8_t reply) {
    if (!KDX1_2_Select_Sector(f, s)) return Answer::NotSelected;
    std::vector<std::uint8_t> packet(head);
    std::uint8_t sum = 0;
    for (std::uint8_t b : packet) sum = static_cast<std::uint8_t>(sum + b);
    packet.push_back(sum);
    f.link().expect_packet();
    f.Memo2_Lines_Add(std::string(kTag), "");
    std::string line = "< " + std::to_string(f.loop.now_ms()) + " ";
    for (std::uint8_t b : packet) line += hex2(b) + " ";
    f.Memo2_Lines_Add(std::string(kTag), line + ">");
    if (!f.Comm1_WriteCommData(packet.data(), packet.size())) return Answer::None;
    if (!f.Wait_For_Reply(f.loop.now_ms() + protocol::kCheckMs)) return Answer::None;
    const std::span<const std::uint8_t> rx = f.link().rx();
    const bool good = rx[1] == reply && rx[2] == 0 && rx[3] == 0;
    return good ? Answer::Good : Answer::Differs;
}

bool erase_sector(TForm_MAIN& f, std::uint32_t s) {
    for (unsigned attempt = 0; attempt < kEraseTries; ++attempt)
        if (f.Erase_Flash(1, s)) return true;
    return false;
}

// What the card holds of a failed sector, for the maker to look at.
void save_failed_sector(TForm_MAIN& f, std::uint32_t s) {
    f.Memo1.add("Error sector No. : " + hex2(s));
    if (!f.Function_ReadSector(s, false)) return;
    const std::string name = f.Program_Dir + f.Device_SN_Hex + "_SEC" + hex2(s) + ".DBG";
    const std::string error = write_file_atomically(name, f.Bulk_Stream);
    if (!error.empty()) f.Memo1.add(name + ": " + error);
}

void show_sector_done(TForm_MAIN& f, std::uint32_t done) {
    f.StaticText_PROG_FINISH.caption = factory::end_address_text(done);
    f.ProgressBar1.position = factory::bar_position(done, f.Device_SectorCount, f.ProgressBar1.max);
}

enum class Pass { Ok, Failed, Stopped };

// The Q.C. command on every sector; a stop ends the step at once.
Pass qc_pass(TForm_MAIN& f, std::uint8_t command, RunFrame& frame) {
    const auto reply = static_cast<std::uint8_t>(command + protocol::kReplyOffset);
    Pass result = Pass::Ok;
    for (std::uint32_t i = 0; i < f.Device_SectorCount; ++i) {
        const auto s = static_cast<std::uint8_t>(i);
        for (unsigned retries = f.Retry_Count;; --retries) {
            if (!erase_sector(f, i)) {
                f.Report_Fault(fault::kQcErase);
                return Pass::Stopped;
            }
            const Answer a = exchange(f, s, {0x82, command, s}, reply);
            if (a == Answer::NotSelected) return Pass::Stopped;
            if (a == Answer::None) {
                f.Report_Fault(fault::kQcNoReply);
                return Pass::Stopped;
            }
            if (a == Answer::Good) break;
            if (retries == 0) {
                f.Report_Fault(fault::kQcAnswer);
                save_failed_sector(f, i);
                result = Pass::Failed;
                break;
            }
        }
        show_sector_done(f, i + 1);
        frame.progress(i + 1, f.Device_SectorCount);
    }
    return result;
}

// Every sector's sums, which the self-test pattern makes 0 and 0.
Pass check_pass(TForm_MAIN& f, RunFrame& frame) {
    constexpr std::uint8_t reply = protocol::kCheckSector + protocol::kReplyOffset;
    Pass result = Pass::Ok;
    for (std::uint32_t i = 0; i < f.Device_SectorCount; ++i) {
        const auto s = static_cast<std::uint8_t>(i);
        for (unsigned retries = f.Retry_Count;; --retries) {
            const Answer a = exchange(f, s, {0x81, protocol::kCheckSector}, reply);
            if (a == Answer::NotSelected) return Pass::Stopped;
            if (a == Answer::None) {
                f.Report_Fault(fault::kQcCheckNoReply);
                return Pass::Stopped;
            }
            if (a == Answer::Good) break;
            if (retries == 0) {
                f.Report_Fault(fault::kQcCheck);
                f.Memo1.add("Error sector No. : " + hex2(i));
                f.Memo1.add("CheckSum (File Manager): 00 00");
                f.Memo1.add("CheckSum (Cartridge)   : " + hex2(f.link().rx()[2]) + " " +
                            hex2(f.link().rx()[3]));
                result = Pass::Failed;
                break;
            }
        }
        show_sector_done(f, i + 1);
        frame.progress(i + 1, f.Device_SectorCount);
    }
    return result;
}

}  // namespace

bool TForm_MAIN::KDX1_2_Function_QC(int step) {
    RunFrame frame(*this, Message_Cache[msg::kProgramming]);
    ProgressBar1.position = 0;
    StaticText_PROG_FINISH.caption = factory::end_address_text(0);
    Memo1.add(step == 0 ? "Q.C. STEP1" : "Q.C. STEP2");
    Report_Phase(Message_Cache[msg::kProgramming]);

    const std::uint8_t command = step == 0 ? protocol::kQcStep1 : protocol::kQcStep2;
    bool ok = qc_pass(*this, command, frame) == Pass::Ok;
    if (ok) {
        Report_Phase(Message_Cache[msg::kChecking]);
        ProgressBar1.position = 0;
        StaticText_PROG_FINISH.caption = factory::end_address_text(0);
        ok = check_pass(*this, frame) == Pass::Ok;
    }
    const char* what = step == 0 ? "Blank data " : "Loop data ";
    Report_Result(std::string(what) + (ok ? "OK!!" : "Fail!!"), ok);
    return ok;
}

}  // namespace kadexa
