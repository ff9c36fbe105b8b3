// FakeHttp: an in-memory HttpClient for the download thread and the download list. Files are
// served with HEAD and ranges in scripted chunks; a transfer can be cut after some bytes or
// held until cancelled; text replies are given by URL; every request is recorded.
// Example: FakeHttp http; http.files["http://dl/[A]a.zip"] = bytes; http.cut_after = 5000;
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/download/http_client.h"

namespace kadexa::test {

struct FakeRequest {
    std::string method;  // "HEAD", "GET" (to a sink) or "TEXT"
    std::string url;
    std::int64_t range_start = 0;
};

class FakeHttp final : public HttpClient {
public:
    std::map<std::string, std::vector<std::byte>> files;
    std::map<std::string, std::string> texts;  // replies of get_text; others fail
    std::set<std::string> failing_heads;       // HEAD fails for these
    bool no_length = false;                    // HEAD names no length
    std::size_t chunk = 16384;                 // bytes per delivery
    // Deliveries of exactly these sizes first (then chunk); a size of 0 repeats the count.
    std::vector<std::size_t> deliveries;
    std::optional<std::int64_t> cut_after;   // the body fails after this many bytes
    std::optional<std::int64_t> hold_after;  // the body waits for cancel() after these bytes
    bool cut_once = false;                   // cut_after applies to the first body only

    std::vector<FakeRequest> requests() {
        const std::lock_guard lock(mutex_);
        return requests_;
    }
    // Blocks until a body GET is held (hold_after reached).
    void wait_until_held() {
        std::unique_lock lock(mutex_);
        held_cv_.wait(lock, [&] { return held_; });
    }

    HttpResult get_text(const std::string& url, std::string& body) override {
        std::lock_guard lock(mutex_);
        requests_.push_back({"TEXT", url, 0});
        if (cancelled_) return {false, 0, "cancelled"};
        const auto it = texts.find(url);
        if (it == texts.end()) return {false, 0, "refused"};
        body = it->second;
        return {true, 200, {}};
    }

    HttpResult head(const std::string& url, std::int64_t& content_length) override {
        std::lock_guard lock(mutex_);
        requests_.push_back({"HEAD", url, 0});
        content_length = -1;
        if (cancelled_ || failing_heads.count(url)) return {false, 0, "refused"};
        const auto it = files.find(url);
        if (it == files.end()) return {false, 404, "not found"};
        if (!no_length) content_length = static_cast<std::int64_t>(it->second.size());
        return {true, 200, {}};
    }

    HttpResult get_to_sink(const std::string& url, std::int64_t range_start, const Sink& sink,
                           const Progress& progress) override {
        std::vector<std::byte> body;
        std::optional<std::int64_t> cut, hold;
        {
            std::lock_guard lock(mutex_);
            requests_.push_back({"GET", url, range_start});
            if (cancelled_) return {false, 0, "cancelled"};
            const auto it = files.find(url);
            if (it == files.end()) return {false, 404, "not found"};
            const auto from =
                std::min<std::size_t>(static_cast<std::size_t>(range_start), it->second.size());
            body.assign(it->second.begin() + static_cast<std::ptrdiff_t>(from), it->second.end());
            cut = cut_after;
            hold = hold_after;
            if (cut_once) cut_after.reset();
        }
        std::int64_t sent = 0;
        std::size_t next = 0;
        while (sent < static_cast<std::int64_t>(body.size())) {
            if (hold && sent >= *hold) hold_until_cancelled();
            if (is_cancelled()) return {false, 0, "cancelled"};
            if (cut && sent >= *cut) return {false, 0, "connection cut"};
            std::size_t n = next < deliveries.size() ? deliveries[next++] : chunk;
            if (cut) n = std::min<std::size_t>(n, static_cast<std::size_t>(*cut - sent));
            if (hold && sent < *hold)
                n = std::min<std::size_t>(n, static_cast<std::size_t>(*hold - sent));
            n = std::min<std::size_t>(n, body.size() - static_cast<std::size_t>(sent));
            if (n > 0 && !sink(std::span(body).subspan(static_cast<std::size_t>(sent), n)))
                return {false, 0, "sink refused"};
            sent += static_cast<std::int64_t>(n);
            if (progress) progress(sent);
        }
        if (hold && sent >= *hold) hold_until_cancelled();
        if (is_cancelled()) return {false, 0, "cancelled"};
        return {true, range_start > 0 ? 206 : 200, {}};
    }

    void cancel() override {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
        cancel_cv_.notify_all();
    }
    void reset_cancel() override {
        std::lock_guard lock(mutex_);
        cancelled_ = false;
    }

private:
    bool is_cancelled() {
        std::lock_guard lock(mutex_);
        return cancelled_;
    }
    void hold_until_cancelled() {
        std::unique_lock lock(mutex_);
        held_ = true;
        held_cv_.notify_all();
        cancel_cv_.wait(lock, [&] { return cancelled_; });
    }

    std::mutex mutex_;
    std::condition_variable cancel_cv_, held_cv_;
    std::vector<FakeRequest> requests_;
    bool cancelled_ = false;
    bool held_ = false;
};

inline std::vector<std::byte> pattern_bytes(std::size_t n) {
    std::vector<std::byte> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::byte>((i * 131 + i / 251) & 0xFF);
    return v;
}

}  // namespace kadexa::test
