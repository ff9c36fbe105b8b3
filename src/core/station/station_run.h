// StationRun: one job per port, each on a thread of its own, a failure on one never stopping
// the others; each port's state kept behind a lock and a copy handed out on every change.
// Example: StationRun run(ports, job, [&](std::size_t i, const PortStatus& s) { inbox.post(...);
// });
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kadexa::station {

enum class PortState { Waiting, Working, Done, Failed };

// What a station shows of one port.
struct PortStatus {
    std::string port;
    std::string generation, serial;  // empty until the card is identified
    std::string phase;               // the window's status line, while it works
    int percent = -1;                // -1: no progress yet
    std::string fault;               // the fault code of a failure, else empty
    PortState state = PortState::Waiting;
    int exit = 0;  // the job's result: 0 for success
    std::int64_t time_ms = 0;
};

// A port not yet started.
inline PortStatus waiting(const std::string& port) {
    PortStatus s;
    s.port = port;
    return s;
}

class StationRun;

// What a job tells of its port, from its own thread.
class PortReport {
public:
    void progress(int percent);
    void phase(const std::string& text);
    void card(const std::string& generation, const std::string& serial);
    void fault(const std::string& code);  // the first fault reported is kept

private:
    friend class StationRun;
    PortReport(StationRun& run, std::size_t index) : run_(run), index_(index) {}
    StationRun& run_;
    std::size_t index_;
};

// Runs on the port's thread; returns 0 for success. An exception counts as a failure.
using PortJob = std::function<int(const std::string& port, PortReport& report)>;
// Called on the port's thread with a copy of its state after each change; null: nobody told.
using StatusPosted = std::function<void(std::size_t index, const PortStatus& copy)>;

class StationRun {
public:
    StationRun(const std::vector<std::string>& ports, PortJob job, StatusPosted posted = {});
    ~StationRun();  // waits for every port
    StationRun(const StationRun&) = delete;
    StationRun& operator=(const StationRun&) = delete;

    [[nodiscard]] bool done() const { return running_.load() == 0; }
    void wait();
    // Copies of every port's state, in the order the ports were given.
    [[nodiscard]] std::vector<PortStatus> statuses() const;

private:
    friend class PortReport;
    template <class Change>
    void change(std::size_t index, Change&& c);
    void run_port(std::size_t index);

    PortJob job_;
    StatusPosted posted_;
    mutable std::mutex mutex_;
    std::vector<PortStatus> status_;
    std::vector<std::unique_ptr<PortReport>> reports_;
    std::atomic<std::size_t> running_;
    std::vector<std::thread> threads_;
};

}  // namespace kadexa::station
