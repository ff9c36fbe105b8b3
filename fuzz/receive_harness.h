// Body of the receive-path fuzz target, shared by its libFuzzer entry point and the ordinary
// test that replays its seeds: a detection and a sector read against a device whose answers
// are the fuzzer's bytes, on virtual time. A broken property stops the process.
//
// Input: byte 0 is the generation left from an earlier card (its receive path takes the
// identify answer), byte 1 the sector to read; then one answer per write the program makes,
// each a 16-bit big-endian length and that many bytes. When they run out the device is silent.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "core/app/clock.h"
#include "core/app/dialogs.h"
#include "core/app/event_loop.h"
#include "core/app/refusing_dialogs.h"
#include "core/device/identification.h"
#include "core/link/in_process_port.h"
#include "core/window/tform_main.h"

namespace kadexa::fuzz {

inline void require_receive(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

using Answer = std::vector<std::uint8_t>;

// Each write the program makes takes the next answer, due 1 ms later.
class AnswerPeer final : public SerialPeer {
public:
    explicit AnswerPeer(std::deque<Answer> answers) : answers_(std::move(answers)) {}
    void line_settings(const LineSettings&) override {}
    void receive(const std::uint8_t*, std::size_t, std::uint64_t now_ms) override {
        if (answers_.empty()) return;
        if (answers_.front().empty()) {
            answers_.pop_front();  // a silent answer
            return;
        }
        out_.emplace(now_ms + 1, std::move(answers_.front()));
        answers_.pop_front();
    }
    std::uint64_t next_output_ms() const override {
        return out_.empty() ? UINT64_MAX : out_.begin()->first;
    }
    std::vector<std::uint8_t> take_output(std::uint64_t now_ms) override {
        std::vector<std::uint8_t> chunk;
        while (!out_.empty() && out_.begin()->first <= now_ms) {
            chunk.insert(chunk.end(), out_.begin()->second.begin(), out_.begin()->second.end());
            out_.erase(out_.begin());
        }
        return chunk;
    }

private:
    std::deque<Answer> answers_;
    std::multimap<std::uint64_t, Answer> out_;
};

// The window's data folders, made once per process, shared by every run, removed at exit.
class ReceiveDataDir {
public:
    ReceiveDataDir() {
        std::string path = (std::filesystem::temp_directory_path() / "kadexa-fuzz-XXXXXX").string();
        if (!::mkdtemp(path.data())) std::abort();
        path_ = path + "/";
    }
    ~ReceiveDataDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

inline const std::string& receive_data_dir() {
    static const ReceiveDataDir dir;
    return dir.path();
}

inline std::deque<Answer> split_answers(std::span<const std::uint8_t> bytes) {
    std::deque<Answer> answers;
    while (bytes.size() >= 2) {
        const std::size_t n = std::min<std::size_t>(bytes[0] << 8 | bytes[1], bytes.size() - 2);
        answers.emplace_back(bytes.begin() + 2, bytes.begin() + 2 + static_cast<long>(n));
        bytes = bytes.subspan(2 + n);
    }
    return answers;
}

// What one run came to, for the replay test's look at the seeds.
struct ReceiveOutcome {
    bool connected = false;
    bool read = false;
};

inline ReceiveOutcome receive_one(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return {};
    const std::span<const std::uint8_t> input(data, size);
    const std::deque<Answer> answers = split_answers(input.subspan(2));
    const Answer identify = answers.empty() ? Answer{} : answers.front();

    VirtualClock clock;
    EventLoop loop(clock);
    RefusingDialogs dialogs;
    InProcessBus bus;
    InProcessPort port(loop, bus);
    AnswerPeer peer(answers);
    bus.attach("FUZZ", &peer);
    Platform p;
    p.clock = &clock;
    p.loop = &loop;
    p.dialogs = &dialogs;
    p.comm = &port;
    p.program_dir = receive_data_dir();
    p.config_dir = receive_data_dir();
    p.port_names = "FUZZ";
    p.only_named_ports = true;
    TForm_MAIN form({}, p);
    form.Timer_download.set_enabled(false);
    form.Device_Generation = static_cast<Generation>(input[0] % 7);

    form.Function_Detect();
    if (!form.Device_Connected) return {};
    // The answer identification took is the first one; it must hold all it declares.
    require_receive(identify_answer_complete(identify), "identified from a short answer");
    const Identification id = identify_cartridge(identify, form.Edition);
    require_receive(id.fault.empty(), "identified from an answer that names no cartridge");
    require_receive(
        form.Device_Generation == id.generation || (id.generation == Generation::KDX6_Pre_Command &&
                                                    form.Device_Generation == Generation::KDX6),
        "generation differs from the answer");

    const bool read = form.Function_ReadSector(input[1], false);
    require_receive(form.Bulk_Stream.size() == (read ? 65536u : 0u),
                    "a read leaves a whole sector or nothing");
    return {true, read};
}

}  // namespace kadexa::fuzz
