// The order server's requests on a worker thread, their answers posted back to the loop.
#include "core/download/order_worker.h"

#include <chrono>

namespace kadexa {

namespace {

// How far a wait lets the loop run between looks at the answer.
constexpr int kSliceMs = 100;
// On virtual time nothing wakes the loop for real: it waits this long for the worker before
// it lets virtual time move on by a slice.
constexpr auto kVirtualLook = std::chrono::milliseconds(100);
// What a request still queued at the end (the slot reset at close) may hold up the exit.
constexpr auto kCloseGrace = std::chrono::seconds(2);

}  // namespace

struct OrderWorker::Answer {
    bool arrived = false;  // under the worker's mutex: the answer is in the inbox
    bool done = false;     // on the loop's thread: body holds the answer
    std::optional<std::string> body;
};

OrderWorker::OrderWorker(EventLoop& loop, HttpClient& http)
    : loop_(loop), http_(http), inbox_(loop), thread_([this] { run(); }) {}

OrderWorker::~OrderWorker() {
    (void)wait_idle(kCloseGrace);
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    cancel();
    work_.notify_all();
    thread_.join();
}

std::optional<std::string> OrderWorker::get(const std::string& url) {
    const auto a = std::make_shared<Answer>();
    {
        const std::lock_guard lock(mutex_);
        queue_.push_back({url, a, {}});
    }
    work_.notify_all();
    while (!a->done) {
        if (loop_.clock().is_virtual()) wait_arrival(*a);
        loop_.pump_until([&a] { return a->done; }, loop_.now_ms() + kSliceMs);
    }
    return std::move(a->body);
}

void OrderWorker::send(const std::string& url, Then then) {
    {
        const std::lock_guard lock(mutex_);
        queue_.push_back({url, nullptr, std::move(then)});
    }
    work_.notify_all();
}

void OrderWorker::cancel() {
    std::deque<Job> dropped;
    {
        const std::lock_guard lock(mutex_);
        dropped.swap(queue_);
        if (running_ && !cancel_running_) {
            cancel_running_ = true;
            http_.cancel();
        }
    }
    idle_.notify_all();
    for (Job& job : dropped) answer(job, std::nullopt);
}

bool OrderWorker::wait_idle(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, limit, [this] { return queue_.empty() && !running_; });
}

void OrderWorker::run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            work_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (queue_.empty()) return;
            job = std::move(queue_.front());
            queue_.pop_front();
            running_ = true;
        }
        std::string text;
        std::optional<std::string> body;
        if (http_.get_text(job.url, text).ok) body = std::move(text);
        {
            const std::lock_guard lock(mutex_);
            if (cancel_running_) body.reset();  // even if the answer came in just before
        }
        answer(job, std::move(body));
        {
            const std::lock_guard lock(mutex_);
            running_ = false;
            if (cancel_running_) {
                // The client takes the next request again.
                cancel_running_ = false;
                http_.reset_cancel();
            }
        }
        idle_.notify_all();
    }
}

void OrderWorker::answer(Job& job, std::optional<std::string> body) {
    if (job.then) {
        inbox_.post([then = std::move(job.then), body = std::move(body)] { then(body); });
        return;
    }
    if (!job.answer) return;
    inbox_.post([to = job.answer, body = std::move(body)] {
        to->body = body;
        to->done = true;
    });
    {
        const std::lock_guard lock(mutex_);
        job.answer->arrived = true;
    }
    arrived_.notify_all();
}

void OrderWorker::wait_arrival(const Answer& a) {
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, kVirtualLook, [&a] { return a.arrived; });
}

}  // namespace kadexa
