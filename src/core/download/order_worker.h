// OrderWorker: the order server's requests, made on a thread of their own so that the loop
// keeps turning (the window repaints, a close is taken) while a slow server answers.
// Example: OrderWorker w(loop, http); auto body = w.get(url);  // the loop turns meanwhile
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "core/app/thread_inbox.h"
#include "core/download/http_client.h"

namespace kadexa {

class OrderWorker {
public:
    // The requests go through http, which must outlive the worker and serve it alone.
    OrderWorker(EventLoop& loop, HttpClient& http);
    // Gives requests still queued (the slot reset at close) a short while, then cancels them.
    ~OrderWorker();
    OrderWorker(const OrderWorker&) = delete;
    OrderWorker& operator=(const OrderWorker&) = delete;

    // GET url on the worker; the loop turns until the answer is posted back to it. The body,
    // or nullopt after a transport failure, an error status or cancel().
    std::optional<std::string> get(const std::string& url);
    using Then = std::function<void(std::optional<std::string>)>;
    // GET url on the worker without waiting; then, if given, takes the answer on the loop's
    // thread on a later turn (never after the worker is gone).
    void send(const std::string& url, Then then = {});
    // The running request and the queued ones end at once, as failures; later ones are sent.
    void cancel();
    // Blocks until nothing is queued or running, or limit passed; true when idle. The answers
    // are then in the loop's inbox, taken on its next turn.
    bool wait_idle(std::chrono::milliseconds limit);

    struct Answer;

private:
    struct Job {
        std::string url;
        std::shared_ptr<Answer> answer;  // null: nobody waits
        Then then;
    };

    void run();
    void answer(Job& job, std::optional<std::string> body);
    void wait_arrival(const Answer& a);

    EventLoop& loop_;
    HttpClient& http_;
    ThreadInbox inbox_;
    std::mutex mutex_;
    std::condition_variable work_, arrived_, idle_;
    std::deque<Job> queue_;
    bool running_ = false;
    bool cancel_running_ = false;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace kadexa
