// The download libraries (libcurl, libzip and the TLS stack under them), loaded on first use
// from the module kadexa_download, so that a command that downloads nothing never maps them:
// an HttpClient that loads the module at its first request, and the unpacking of an archive.
// Example: LazyHttpClient http; std::string body; if (http.get_text(url, body).ok) use(body);
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "core/download/http_client.h"
#include "core/download/unzip_file.h"

namespace kadexa {

// What the module hands out; the entry point kadexa_download_module returns it.
struct DownloadModule {
    HttpClient* (*make_http)();
    dl::UnzipOutcome (*unzip)(const std::string& local_path, std::uint64_t limit);
};

// The module, loaded once from beside the program; nullptr, with why, when it cannot be.
const DownloadModule* Download_Module(std::string& why);

// An HttpClient whose libcurl client is made at its first request. Without the module every
// request fails and says why.
class LazyHttpClient final : public HttpClient {
public:
    HttpResult get_text(const std::string& url, std::string& body) override;
    HttpResult get_to_sink(const std::string& url, std::int64_t range_start, const Sink& sink,
                           const Progress& progress) override;
    HttpResult head(const std::string& url, std::int64_t& content_length) override;
    void cancel() override;
    void reset_cancel() override;

private:
    HttpClient* client(std::string& why);

    std::mutex mutex_;  // cancel() comes from other threads
    std::unique_ptr<HttpClient> client_;
    bool cancelled_ = false;
};

namespace dl {
// Unzip_File through the module; Failed, with why, without it.
UnzipOutcome Unzip_Downloaded(const std::string& local_path, std::uint64_t limit);
}  // namespace dl

}  // namespace kadexa
