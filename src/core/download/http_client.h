// HttpClient: the port through which the order protocol and the download thread speak HTTP.
// The libcurl adapter implements it for the program; tests use a local server or a double.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace kadexa {

// How a request ended. ok is false on a transport failure, a cancellation, or a status that
// is not 2xx; error then says why in a line for a trace or a message.
struct HttpResult {
    bool ok = false;
    long status = 0;  // HTTP status; 0 when no answer came
    std::string error;
};

class HttpClient {
public:
    // Receives the body as it arrives; returning false ends the request as failed.
    using Sink = std::function<bool(std::span<const std::byte>)>;
    // The request's cumulative body byte count so far, after each delivery.
    using Progress = std::function<void(std::int64_t received)>;

    virtual ~HttpClient() = default;

    // GET: the whole reply body as text.
    virtual HttpResult get_text(const std::string& url, std::string& body) = 0;
    // GET from byte range_start to the end (no Range header when range_start is 0).
    virtual HttpResult get_to_sink(const std::string& url, std::int64_t range_start,
                                   const Sink& sink, const Progress& progress) = 0;
    // HEAD: content_length is -1 when the reply names none.
    virtual HttpResult head(const std::string& url, std::int64_t& content_length) = 0;
    // From any thread: a running request fails at once, and so does every later one until
    // reset_cancel().
    virtual void cancel() = 0;
    virtual void reset_cancel() = 0;
};

}  // namespace kadexa
