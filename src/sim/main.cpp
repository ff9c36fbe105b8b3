// kadexa-sim: a simulated Kadexa cartridge on a pseudo-terminal, for end-to-end runs and
// for people without hardware. Prints the terminal's path first; stops on SIGTERM/SIGINT.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "sim/cartridge.h"
#include "sim/options.h"
#include "sim/pty_server.h"

namespace {

// Read end first, then write end. The handler writes to one and PtyServer::run polls the other, so
// a signal that lands between two polls still ends the next one.
int g_stop_pipe[2] = {-1, -1};

// Does nothing but write(), which is async-signal-safe; logging or allocating here could deadlock.
// run returns without reading the byte, so the pipe stays readable.
void on_stop_signal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(g_stop_pipe[1], &byte, 1);
}

void log_line(const std::string& line) {
    std::fprintf(stderr, "kadexa-sim: %s\n", line.c_str());
    std::fflush(stderr);
}

// Replaces only a symlink whose target is gone: a live one may be another simulator's
// terminal, and taking it over would hide that card. Refuses anything else at that path.
bool make_link(const std::string& link, const std::string& target) {
    struct stat st {};
    if (lstat(link.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            log_line("--link " + link + " exists and is not a symlink; not replacing it");
            return false;
        }
        struct stat points_at {};
        // lstat above looked at the link itself; stat follows it, so success here means the target
        // still exists. A dangling link fails this test and falls through to unlink.
        if (stat(link.c_str(), &points_at) == 0) {
            char buffer[4096];
            const ssize_t n = readlink(link.c_str(), buffer, sizeof buffer - 1);
            // readlink adds no terminating zero, so the string is built from the returned length.
            const std::string old = n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : "?";
            log_line("--link " + link + " already points at " + old +
                     ", which exists (another simulator?); not replacing it");
            return false;
        }
        unlink(link.c_str());
    }
    if (symlink(target.c_str(), link.c_str()) != 0) {
        log_line("cannot make the link " + link + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

// Removes the link only while it still points at our terminal.
void remove_link(const std::string& link, const std::string& target) {
    if (link.empty()) return;
    char buffer[4096];
    const ssize_t n = readlink(link.c_str(), buffer, sizeof buffer - 1);
    // Comparing targets keeps a link that has since been pointed elsewhere. A missing link gives n
    // = -1, so a second call does nothing.
    if (n > 0 && std::string(buffer, static_cast<std::size_t>(n)) == target) unlink(link.c_str());
}

std::string describe_card(const kadexa::sim::Cartridge& card) {
    const auto& g = card.geometry();
    char type[8];
    std::snprintf(type, sizeof type, "0x%02X", g.type);
    return std::string("generation ") + kadexa::sim::generation_name(g.generation) + " card" +
           (g.has_type ? std::string(", type ") + type : std::string()) + ", " +
           std::to_string(g.sectors) + " sectors";
}

}  // namespace

// The last resort: whatever escaped is said, and the exit is a plain failure.
int main(int argc, char** argv) try {
    using namespace kadexa::sim;
    const std::vector<std::string> args(argv + 1, argv + argc);
    const ParsedOptions parsed = parse_options(args);
    if (parsed.options.help) {
        std::fputs(usage_text().c_str(), stdout);
        return 0;
    }
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "kadexa-sim: %s\nTry kadexa-sim --help.\n", parsed.error.c_str());
        return 2;
    }
    const ServerOptions& options = parsed.options;

    Cartridge card(options.card);
    card.set_log(log_line);
    if (!options.image.empty()) {
        // Attached before the terminal exists, so a failure here prints no path and leaves no link
        // behind.
        if (std::string error = card.attach_image(options.image); !error.empty()) {
            log_line(error);
            return 1;
        }
    }
    if (pipe(g_stop_pipe) != 0) {
        log_line(std::string("pipe failed: ") + std::strerror(errno));
        return 1;
    }
    // Installed only once the pipe exists, because the handler writes to it. A poll cut short by
    // the signal fails with EINTR, and run loops and finds the pipe readable.
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // A reader that closes stdout early must not kill the server; the write fails with EPIPE
    // instead.
    signal(SIGPIPE, SIG_IGN);

    PtyServer server(card, log_line);
    std::string error;
    const std::string path = server.open(error);
    if (path.empty()) {
        log_line(error);
        return 1;
    }
    // Linked before the path is printed, so a script that waits for that first line finds the link
    // in place.
    if (!options.link.empty() && !make_link(options.link, path)) return 1;
    std::printf("%s\n", path.c_str());
    std::fflush(stdout);
    log_line(describe_card(card) + " on " + path +
             (options.link.empty() ? "" : " (link " + options.link + ")"));

    // run calls back at an unplug but goes on waiting for the stop pipe, so the link goes at once
    // while the process stays. The call after it covers a normal stop.
    server.run(g_stop_pipe[0], [&] { remove_link(options.link, path); });
    remove_link(options.link, path);
    log_line("stopped");
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "kadexa-sim: unexpected error: %s\n", e.what());
    return 1;
} catch (...) {
    std::fprintf(stderr, "kadexa-sim: unexpected error\n");
    return 1;
}
