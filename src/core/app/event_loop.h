// EventLoop: the message loop a waiting exchange runs — serial data, timers, posted tasks.
// Example: loop.pump_until([&] { return Reply_Received; }, loop.now_ms() + 1000);
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/app/clock.h"

namespace kadexa {

inline constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();

// Something the loop watches: a descriptor to poll, a time at which it wants to run, or both.
// Contract: dispatch() consumes what made it ready, so due_ms() moves past now afterwards.
class EventSource {
public:
    virtual ~EventSource() = default;
    virtual int fd() const { return -1; }
    virtual std::uint64_t due_ms() const { return kNever; }
    virtual void dispatch() = 0;
};

class EventLoop;

// A periodic timer like the platform's: fires every interval while enabled. Changing the
// interval or enabling it starts a new period.
class Timer {
public:
    explicit Timer(std::string name = {}) : name_(std::move(name)) {}
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer();

    void attach(EventLoop& loop, std::function<void()> on_timer);
    void set_enabled(bool on);
    void set_interval(int ms);
    bool enabled() const { return enabled_; }
    int interval() const { return interval_; }
    const std::string& name() const { return name_; }

private:
    friend class EventLoop;
    void rearm();

    std::string name_;
    EventLoop* loop_ = nullptr;
    std::function<void()> on_timer_;
    bool enabled_ = false;
    bool firing_ = false;
    int interval_ = 1000;
    std::uint64_t due_ = kNever;
};

class EventLoop {
public:
    explicit EventLoop(Clock& clock) : clock_(clock) {}
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    Clock& clock() { return clock_; }
    std::uint64_t now_ms() const { return clock_.now_ms(); }

    void add_source(EventSource* source);
    void remove_source(EventSource* source);
    void post(std::function<void()> task);

    // For a GUI toolkit: process() runs on every turn and no single wait exceeds slice_ms.
    void set_external_events(std::function<void()> process, int slice_ms);

    // Runs the loop for ms milliseconds (0: only what is ready now).
    void pump(int ms);
    // Runs the loop until done() holds or the deadline passes; returns done().
    bool pump_until(const std::function<bool()>& done, std::uint64_t deadline_ms);

private:
    friend class Timer;
    void turn(std::uint64_t deadline_ms);
    void run_posted();
    void fire_due_timers();
    void add_timer(Timer* t);
    void remove_timer(Timer* t);

    Clock& clock_;
    std::vector<EventSource*> sources_;
    std::vector<Timer*> timers_;
    std::vector<std::function<void()>> posted_;
    std::function<void()> external_;
    int slice_ms_ = 0;
};

}  // namespace kadexa
