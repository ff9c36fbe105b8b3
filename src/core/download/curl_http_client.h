// CurlHttpClient: the HttpClient of the program, on libcurl. http and https only, no
// redirects followed, https certificates checked against the system's store. One thread
// makes the requests; cancel() may come from any other.
// Example: CurlHttpClient http; std::string body; if (http.get_text(url, body).ok) use(body);
#pragma once

#include <atomic>
#include <cstddef>

#include "core/download/http_client.h"

namespace kadexa {

class CurlHttpClient final : public HttpClient {
public:
    struct Limits {
        // A silent server costs at most these; a cancel ends the wait sooner.
        long connect_timeout_s = 10;
        long text_timeout_s = 30;  // a text or HEAD request as a whole
        std::size_t max_text_bytes = 4 * 1024 * 1024;
    };

    CurlHttpClient() : CurlHttpClient(Limits{}) {}
    explicit CurlHttpClient(Limits limits);
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    HttpResult get_text(const std::string& url, std::string& body) override;
    // A reply that is not 206 to a request with a range start fails before any byte reaches
    // the sink: a whole file must not land at the range start.
    HttpResult get_to_sink(const std::string& url, std::int64_t range_start, const Sink& sink,
                           const Progress& progress) override;
    HttpResult head(const std::string& url, std::int64_t& content_length) override;
    void cancel() override;
    void reset_cancel() override;

    struct Transfer;  // one request's callbacks and their state

private:
    HttpResult perform(Transfer& t);

    Limits limits_;
    void* easy_;   // CURL*
    void* multi_;  // CURLM*, which a cancel wakes from its wait
    std::atomic<bool> cancelled_{false};
};

}  // namespace kadexa
