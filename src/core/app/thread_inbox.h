// ThreadInbox: tasks handed to the main loop from other threads. post() may be called from any
// thread; the tasks run on the loop's thread, in the order posted, on the loop's next turn.
// Example: ThreadInbox inbox(loop); worker: inbox.post([&] { label.caption = "done"; });
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "core/app/event_loop.h"

namespace kadexa {

// A source of the loop: its descriptor (an eventfd) wakes a real wait when a task arrives, and
// it is due at once while tasks wait, so a loop on virtual time picks them up on its next turn.
class ThreadInbox final : public EventSource {
public:
    explicit ThreadInbox(EventLoop& loop);
    ~ThreadInbox() override;
    ThreadInbox(const ThreadInbox&) = delete;
    ThreadInbox& operator=(const ThreadInbox&) = delete;

    // From any thread.
    void post(std::function<void()> task);
    // Runs what has arrived so far, on the loop's thread (dispatch does the same).
    void drain();

    int fd() const override { return wake_fd_; }
    std::uint64_t due_ms() const override;
    void dispatch() override { drain(); }

private:
    EventLoop& loop_;
    int wake_fd_ = -1;
    std::mutex mutex_;
    std::vector<std::function<void()>> tasks_;
    std::atomic<bool> pending_{false};
};

}  // namespace kadexa
