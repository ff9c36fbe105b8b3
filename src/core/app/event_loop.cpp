// The headless message loop: one turn waits for the earliest of data, timer or deadline.
#include "core/app/event_loop.h"

#include <algorithm>

namespace kadexa {

// One turn of the loop runs posted tasks, finds the earliest due time among the deadline, timers
// and sources, waits on the clock until then, and dispatches whatever became ready. pump and
// pump_until repeat turns until their own end condition. Timers and sources are held as plain
// pointers: a timer takes itself off the list when destroyed, so the loop must outlive its
// attached timers. Callbacks may change these lists, so they are walked through copies or
// rechecked before use.
Timer::~Timer() {
    if (loop_) loop_->remove_timer(this);
}

void Timer::attach(EventLoop& loop, std::function<void()> on_timer) {
    if (loop_) loop_->remove_timer(this);
    loop_ = &loop;
    on_timer_ = std::move(on_timer);
    loop.add_timer(this);
    rearm();
}

void Timer::set_enabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    rearm();
}

// Restarts the period even when ms is unchanged, unlike set_enabled, which ignores a repeated
// value. An interval of 0 or less leaves the timer enabled but never due.
void Timer::set_interval(int ms) {
    interval_ = ms;
    rearm();
}

void Timer::rearm() {
    due_ = (enabled_ && loop_ && interval_ > 0)
               ? loop_->now_ms() + static_cast<std::uint64_t>(interval_)
               : kNever;
}

void EventLoop::add_source(EventSource* source) {
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end())
        sources_.push_back(source);
}

void EventLoop::remove_source(EventSource* source) {
    sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

void EventLoop::add_timer(Timer* t) {
    timers_.push_back(t);
}

void EventLoop::remove_timer(Timer* t) {
    timers_.erase(std::remove(timers_.begin(), timers_.end(), t), timers_.end());
}

void EventLoop::post(std::function<void()> task) {
    posted_.push_back(std::move(task));
}

void EventLoop::set_external_events(std::function<void()> process, int slice_ms) {
    external_ = std::move(process);
    slice_ms_ = slice_ms;
}

void EventLoop::pump(int ms) {
    // A negative ms counts as 0, and the do-while still gives one full turn then.
    const std::uint64_t deadline = now_ms() + static_cast<std::uint64_t>(std::max(ms, 0));
    do {
        turn(deadline);
    } while (now_ms() < deadline);
}

bool EventLoop::pump_until(const std::function<bool()>& done, std::uint64_t deadline_ms) {
    while (!done()) {
        if (now_ms() >= deadline_ms) {
            turn(deadline_ms);  // a last look at what is already there
            return done();
        }
        turn(deadline_ms);
    }
    return true;
}

void EventLoop::run_posted() {
    if (posted_.empty()) return;
    std::vector<std::function<void()>> tasks;
    // The swap lets a task post another task without disturbing this walk; the new one waits for
    // the next run_posted.
    tasks.swap(posted_);
    for (auto& task : tasks) task();
}

void EventLoop::fire_due_timers() {
    const std::vector<Timer*> snapshot = timers_;
    for (Timer* t : snapshot) {
        // An earlier callback may have removed or destroyed this timer, so its pointer is looked
        // up before it is touched.
        if (std::find(timers_.begin(), timers_.end(), t) == timers_.end()) continue;
        if (!t->enabled_ || t->firing_ || t->due_ > now_ms()) continue;
        // The next due time is set before the callback, so a set_interval or set_enabled made
        // inside it wins. Missed periods are not caught up: with interval 1000, due at 5000 but
        // served at 5300, the next is 6300.
        t->due_ = now_ms() + static_cast<std::uint64_t>(std::max(t->interval_, 1));
        t->firing_ = true;
        if (t->on_timer_) t->on_timer_();
        t->firing_ = false;
    }
}

void EventLoop::turn(std::uint64_t deadline_ms) {
    run_posted();
    std::uint64_t next = deadline_ms;
    // A timer whose callback is pumping the loop is left out; it cannot fire again yet, and its
    // past due time would cut the wait to zero.
    for (const Timer* t : timers_)
        if (t->enabled_ && !t->firing_) next = std::min(next, t->due_);
    std::vector<pollfd> fds;
    std::vector<EventSource*> polled;
    for (EventSource* s : sources_) {
        next = std::min(next, s->due_ms());
        if (s->fd() >= 0) {
            fds.push_back(pollfd{s->fd(), POLLIN, 0});
            polled.push_back(s);
        }
    }
    if (!posted_.empty()) next = now_ms();
    const std::uint64_t now = now_ms();
    // The cap of 2^30 ms keeps a kNever deadline within an int.
    int timeout = next > now ? static_cast<int>(std::min<std::uint64_t>(next - now, 1u << 30)) : 0;
    if (external_ && slice_ms_ > 0) timeout = std::min(timeout, slice_ms_);
    clock_.wait(fds, timeout);

    for (std::size_t i = 0; i < polled.size(); ++i) {
        if (fds[i].revents == 0) continue;
        if (std::find(sources_.begin(), sources_.end(), polled[i]) != sources_.end())
            polled[i]->dispatch();
    }
    const std::vector<EventSource*> snapshot = sources_;
    for (EventSource* s : snapshot) {
        if (std::find(sources_.begin(), sources_.end(), s) == sources_.end()) continue;
        // due_ms is asked again after the descriptor pass, so a source that pass already served
        // does not run twice.
        if (s->due_ms() <= now_ms()) s->dispatch();
    }
    fire_due_timers();
    run_posted();
    if (external_) external_();
}

}  // namespace kadexa
