// The exchange with the customer-records program: the request file, the program run in its
// own folder without a shell, and the answer file; and the three requests of a print run.
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/app/atomic_file.h"
#include "core/ui/print_crm.h"
#include "core/window/tform_main.h"

extern char** environ;

namespace kadexa {

namespace {

ui::CrmPlaces places(const TForm_MAIN& f) {
    return ui::crm_places(f.Program_Dir, f.Settings_List.Value("crm_dir"),
                          f.Settings_List.Value("crm_program"));
}

// The program with no arguments, started in folder; true when it ran and exited normally.
bool run_and_wait(const std::string& program, const std::string& folder, std::string& why) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The directory change happens in the child only, so this process keeps its own working
    // directory.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::string arg0 = program;
    char* argv[] = {arg0.data(), nullptr};
    pid_t pid = 0;
    // posix_spawn returns the error number instead of setting errno, which is why the message
    // below is built from rc.
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        why = "cannot start " + program + ": " + std::strerror(rc);
        return false;
    }
    int status = 0;
    // Blocks until the child ends. A signal can interrupt the wait with EINTR while the child
    // still runs, so only other errors give up.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) {
            why = "lost " + program + ": " + std::strerror(errno);
            return false;
        }
    return true;
}

// A file that cannot be opened reads as an empty string, which parse_customer then reports as no
// answer.
std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string today() {
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y%m%d", &tm);
    return buf;
}

void error_box(TForm_MAIN& f, const std::string& text) {
    f.dialogs.message_box(BoxKind::Error, "Kadexa", text, BoxButtons::Ok);
}

}  // namespace

// Runs one request through the two files: old answer removed, request written, program run, answer
// looked for. The steps before the last log their failure to Memo1; a run that leaves no answer
// file just returns false.
bool TForm_MAIN::CRM_Call(const std::string& request) {
    const ui::CrmPlaces p = places(*this);
    std::error_code ec;
    std::filesystem::create_directories(p.folder, ec);
    // An answer left by an earlier request must never pass for this one's.
    std::filesystem::remove(p.answer(), ec);
    // An answer file that does not exist is no error for remove, so a first request passes here.
    // This call also overwrites ec from create_directories; a folder that could not be made shows
    // up when the request is written.
    if (ec) {
        Memo1.add("cannot remove " + p.answer() + ": " + ec.message());
        return false;
    }
    const std::string why = write_file_atomically(
        p.request(),
        std::span(reinterpret_cast<const std::uint8_t*>(request.data()), request.size()));
    if (!why.empty()) {
        Memo1.add("cannot write " + p.request() + ": " + why);
        return false;
    }
    std::string failure;
    if (!run_and_wait(p.program, p.folder, failure)) {
        Memo1.add(failure);
        return false;
    }
    return std::filesystem::exists(p.answer(), ec);
}

// Takes the first answer line as the customer. A failed call and an empty answer share one error
// box, an empty first line gets the other, and both return nothing, on which Button_printClick
// drops the run.
std::optional<std::string> TForm_MAIN::CRM_Get_Customer() {
    std::optional<ui::TCustomerInfo> info;
    if (CRM_Call(ui::customer_request()))
        info = ui::parse_customer(read_text(places(*this).answer()));
    if (!info) {
        error_box(*this, "Got customer information from CRM error!");
        return std::nullopt;
    }
    if ((*info)[0].empty()) {
        error_box(*this, "No customer been selected!");
        return std::nullopt;
    }
    return (*info)[0];
}

bool TForm_MAIN::CRM_Insert_File(const std::string& customer, const std::string& file,
                                 const std::string& note) {
    if (CRM_Call(ui::insert_request(customer, today(), file, note))) return true;
    error_box(*this, "Inserted file to CRM error!");
    return false;
}

void TForm_MAIN::CRM_End(const std::string& customer) {
    // The result is not used: Button_printClick gets here only after its pictures are filed.
    CRM_Call(ui::end_request(customer));
}

}  // namespace kadexa
