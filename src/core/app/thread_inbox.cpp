// The inbox of tasks from other threads: a locked queue and an eventfd that wakes the loop.
#include "core/app/thread_inbox.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace kadexa {

ThreadInbox::ThreadInbox(EventLoop& loop) : loop_(loop) {
    wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    loop_.add_source(this);
}

ThreadInbox::~ThreadInbox() {
    loop_.remove_source(this);
    if (wake_fd_ >= 0) ::close(wake_fd_);
}

void ThreadInbox::post(std::function<void()> task) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        tasks_.push_back(std::move(task));
        pending_.store(true);
    }
    if (wake_fd_ >= 0) {
        const std::uint64_t one = 1;
        // A full counter already means "wake up": a failed write loses nothing.
        [[maybe_unused]] const ssize_t n = ::write(wake_fd_, &one, sizeof one);
    }
}

std::uint64_t ThreadInbox::due_ms() const {
    return pending_.load() ? loop_.now_ms() : kNever;
}

void ThreadInbox::drain() {
    if (wake_fd_ >= 0) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = ::read(wake_fd_, &count, sizeof count);
    }
    std::vector<std::function<void()>> tasks;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        tasks.swap(tasks_);
        pending_.store(false);
    }
    for (auto& task : tasks) task();
}

}  // namespace kadexa
