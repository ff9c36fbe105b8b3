// The threads of a station and the state each port reports.
#include "core/station/station_run.h"

#include <chrono>
#include <exception>

namespace kadexa::station {

// Runs a job on a thread per port and keeps what each tells of itself. After construction a port's
// state is written only through change, which edits it under the lock, takes a copy and calls
// posted_ with the lock released, so the callback may call statuses without deadlock. PortReport's
// methods are small edits passed to change; run_port adds the first, Working, and the last, Done
// or Failed.
template <class Change>
void StationRun::change(std::size_t index, Change&& c) {
    PortStatus copy;
    {
        const std::lock_guard lock(mutex_);
        c(status_[index]);
        copy = status_[index];
    }
    if (posted_) posted_(index, copy);
}

void PortReport::progress(int percent) {
    run_.change(index_, [percent](PortStatus& s) { s.percent = percent; });
}

void PortReport::phase(const std::string& text) {
    run_.change(index_, [&text](PortStatus& s) { s.phase = text; });
}

void PortReport::card(const std::string& generation, const std::string& serial) {
    run_.change(index_, [&](PortStatus& s) {
        s.generation = generation;
        s.serial = serial;
    });
}

void PortReport::fault(const std::string& code) {
    run_.change(index_, [&code](PortStatus& s) {
        if (s.fault.empty()) s.fault = code;
    });
}

StationRun::StationRun(const std::vector<std::string>& ports, PortJob job, StatusPosted posted)
    : job_(std::move(job)), posted_(std::move(posted)), running_(ports.size()) {
    for (std::size_t i = 0; i < ports.size(); ++i) {
        status_.push_back(waiting(ports[i]));
        reports_.push_back(std::unique_ptr<PortReport>(new PortReport(*this, i)));
    }
    // Threads start only after status_ and reports_ are complete: a running thread indexes both,
    // and a later push_back could move their elements.
    threads_.reserve(ports.size());
    for (std::size_t i = 0; i < ports.size(); ++i)
        threads_.emplace_back(&StationRun::run_port, this, i);
}

StationRun::~StationRun() {
    wait();
}

// Joined threads are no longer joinable, so a second call, such as the destructor's, does nothing.
void StationRun::wait() {
    for (std::thread& t : threads_)
        if (t.joinable()) t.join();
}

std::vector<PortStatus> StationRun::statuses() const {
    const std::lock_guard lock(mutex_);
    return status_;
}

void StationRun::run_port(std::size_t index) {
    std::string port;
    change(index, [&port](PortStatus& s) {
        s.state = PortState::Working;
        port = s.port;
    });
    const auto start = std::chrono::steady_clock::now();
    // Stays 1 when the job throws, so the port ends as Failed with the exception's text as its
    // phase.
    int exit = 1;
    std::string unexpected;
    try {
        exit = job_(port, *reports_[index]);
    } catch (const std::exception& e) {
        unexpected = e.what();
    } catch (...) {
        unexpected = "unexpected error";
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    change(index, [&](PortStatus& s) {
        s.exit = exit;
        s.time_ms = ms;
        s.state = exit == 0 ? PortState::Done : PortState::Failed;
        if (!unexpected.empty()) s.phase = unexpected;
    });
    // Counted down after the last change, so once done() is true every port's final state is
    // stored and posted.
    running_.fetch_sub(1);
}

}  // namespace kadexa::station
