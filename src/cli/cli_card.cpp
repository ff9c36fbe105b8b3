// The card facts and the detection step the card commands of kadexa-cli share.
#include "cli/cli_card.h"

#include <csignal>
#include <cstdio>

#include "cli/cli.h"
#include "cli/cli_output.h"
#include "cli/cli_texts.h"
#include "cli/interrupt.h"
#include "core/app/fault_codes.h"
#include "core/commands/journal_recovery.h"
#include "core/device/detect_state.h"

namespace kadexa::cli {

std::uint64_t capacity_sectors(const TForm_MAIN& f) {
    return f.Device_Generation == Generation::KDX6 ? f.Device_UnitCount6 : f.Device_SectorCount;
}

void print_card_facts(const TForm_MAIN& f) {
    const std::uint64_t sectors = capacity_sectors(f);
    std::fprintf(out(), tr("Port: %s\n"), f.detection().Comm1_Port_Name.c_str());
    std::fprintf(out(), tr("Generation: %s\n"), generation_name(f.Device_Generation));
    std::fprintf(out(), tr("Capacity: %llu MB (%llu sectors of 64 KB)\n"),
                 static_cast<unsigned long long>(sectors / 16),
                 static_cast<unsigned long long>(sectors));
    std::fprintf(out(), tr("Aux number: %s\n"), f.Device_AuxNo_Text.c_str());
    if (f.StaticText_ID.caption != f.Device_SN_Text)
        std::fprintf(out(), tr("Serial number: %s (shown as %s)\n"), f.Device_SN_Text.c_str(),
                     f.StaticText_ID.caption.c_str());
    else
        std::fprintf(out(), tr("Serial number: %s\n"), f.Device_SN_Text.c_str());
}

int failed(CliSession& session, const char* what) {
    session.end_progress();
    const std::string fault = session.last_fault();
    session.note_failure(fault);
    if (fault.empty())
        std::fprintf(err(), tr("kadexa-cli: %s failed\n"), what);
    else
        std::fprintf(
            err(), tr("kadexa-cli: %s failed, fault code %s%s\n"), what, fault.c_str(),
            fault == fault::kPortGone ? " (the cartridge's port went away: unplugged)" : "");
    return kExitFailed;
}

int interrupted(CliSession& session, const std::string& what_was_done) {
    session.end_progress();
    std::fprintf(err(), tr("kadexa-cli: interrupted; %s\n"), what_was_done.c_str());
    return interrupted_exit();
}

const char* load_fault_reason(std::string_view code) {
    struct Reason {
        std::string_view code;
        const char* text;
    };
    const Reason kReasons[] = {
        {fault::kFileRead, tr("the file cannot be opened or read")},
        {fault::kBnFraming, tr("not a software file, or cut short (no record tag, a cut record)")},
        {fault::kBnHeaderCheck, tr("its header record is damaged (check pair)")},
        {fault::kBnImageLength, tr("its image does not end where its header says")},
        {fault::kBnImageCheck, tr("its image is damaged (check value)")},
        {fault::kBnSectorCheck, tr("a sector record is damaged (check pair)")},
        {fault::kBnCatalogueCheck, tr("its catalogue record is damaged (check pair)")},
        {fault::kCatalogue, tr("its catalogue is not valid (signature, entry count or size)")},
        {fault::kSrecNoData, tr("the S-record file holds no data")},
        {fault::kNoMemory, tr("there is not enough memory for its image")},
    };
    for (const Reason& r : kReasons)
        if (r.code == code) return r.text;
    return "";
}

int completed_though_stopped(CliSession& session, const std::string& job) {
    session.end_progress();
    std::fprintf(err(), tr("kadexa-cli: a stop was asked (%s), but %s had already completed\n"),
                 interrupt_signal() == SIGINT ? "SIGINT" : "SIGTERM", job.c_str());
    return kExitOk;
}

std::string unmounted_gen6_text(TForm_MAIN& f) {
    if (f.Device_Connected || f.Device_Generation != Generation::KDX6) return {};
    if (f.KDX6_Mount_Refused)
        return text_of(tr("not mounted: %s"), f.StaticText_Status2.caption.c_str());
    if (!f.KDX6_No_File_System)
        return tr(
            "its file system tables do not read as tables: kadexa-cli fsck shows what is "
            "wrong, kadexa-cli format --yes makes a new, empty file system");
    if (f.KDX6_Old_Layout_Found())
        return tr(
            "the old layout: it needs the conversion to the Kadexa VI file system, which "
            "keeps the system software and erases all other vehicle software; convert it "
            "with kadexa-cli detect --yes, or answer Yes to the window's question when it "
            "finds the card");
    return tr("none (a blank card): format it with kadexa-cli format --yes");
}

// An open record is said whatever the command, so that a card that reads badly after a cut
// is not taken for a broken one.
void say_open_record(CliSession& session) {
    const std::string notice = commands::open_record_notice(session.form());
    if (notice.empty()) return;
    session.end_progress();
    std::fprintf(err(), tr("kadexa-cli: %s; kadexa-cli recover puts the card right\n"),
                 notice.c_str());
}

int detect_or_exit(CliSession& session, std::string* unmounted) {
    const bool found = session.detect();
    if (interrupt_signal() != 0) return interrupted(session, tr("stopped after detection"));
    say_open_record(session);
    if (found) return kExitOk;
    session.end_progress();
    const std::string fault = session.last_fault();
    session.note_failure(fault);
    if (!fault.empty()) {
        std::fprintf(err(), tr("kadexa-cli: cartridge not usable, fault code %s\n"), fault.c_str());
        return kExitFailed;
    }
    // The hardware answered as a Kadexa VI: what it holds is said, not "no cartridge".
    if (std::string why = unmounted_gen6_text(session.form()); !why.empty()) {
        if (unmounted) {
            *unmounted = std::move(why);
            return kExitOk;
        }
        std::fprintf(err(), tr("kadexa-cli: the Kadexa VI cartridge's file system: %s\n"),
                     why.c_str());
        return kExitFailed;
    }
    std::fprintf(err(), tr("kadexa-cli: no cartridge found\n"));
    return kExitNoCartridge;
}

int detect_for_writing(CliSession& session) {
    if (const int rc = detect_or_exit(session); rc != kExitOk) return rc;
    const std::string refusal = commands::write_refusal(session.form());
    if (refusal.empty()) return kExitOk;
    session.end_progress();
    std::fprintf(err(), tr("kadexa-cli: %s (kadexa-cli recover, or recover --discard)\n"),
                 refusal.c_str());
    return kExitFailed;
}

}  // namespace kadexa::cli
