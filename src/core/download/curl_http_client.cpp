// The libcurl adapter of HttpClient: one easy handle driven through a multi handle, so that
// a cancel from another thread wakes the wait and the request ends at once.
#include "core/download/curl_http_client.h"

#include <curl/curl.h>

#include <mutex>
#include <stdexcept>

namespace kadexa {

namespace {

constexpr const char* kAccept = "Accept: text/html, */*";
constexpr const char* kUserAgent = "Mozilla/3.0 (compatible; Indy Library)";
constexpr int kWaitMs = 1000;
// A body is reported in pieces of the download thread's receive buffer: one progress call
// per whole piece, and one for the rest at the end, wherever the network cut the bytes.
constexpr std::int64_t kPiece = 4096;

// libcurl wants its global setup done once, before any handle exists. The once_flag makes a second
// client built at the same moment wait until the first has finished it.
void global_init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The class keeps its handles as void* so that its header needs no curl header; this cast and the
// next are the way back to the real types.
CURL* easy(void* p) {
    return static_cast<CURL*>(p);
}

CURLM* multi(void* p) {
    return static_cast<CURLM*>(p);
}

bool is_success(long status) {
    return status >= 200 && status < 300;
}

}  // namespace

struct CurlHttpClient::Transfer {
    CURL* handle = nullptr;
    const std::atomic<bool>* cancelled = nullptr;
    std::int64_t range_start = 0;
    std::size_t max_bytes = 0;  // 0: no bound
    const Sink* sink = nullptr;
    const Progress* progress = nullptr;
    std::string* text = nullptr;
    std::int64_t received = 0;
    std::string refusal;  // why the callbacks stopped the request
    char error[CURL_ERROR_SIZE] = {};

    // The first bytes of a reply: its status decides whether they may be kept.
    bool reply_acceptable() {
        long status = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        // FAILONERROR ends replies of 400 and above on its own. This test catches the rest, such
        // as a 302, whose body would otherwise be kept as content because redirects are not
        // followed.
        if (!is_success(status)) {
            refusal = "the server answered " + std::to_string(status);
            return false;
        }
        if (range_start > 0 && status != 206) {
            refusal = "the server did not answer with the requested range";
            return false;
        }
        return true;
    }

    static std::size_t on_body(char* data, std::size_t size, std::size_t n, void* self) {
        auto& t = *static_cast<Transfer*>(self);
        const std::size_t bytes = size * n;
        if (t.cancelled->load()) return 0;
        if (t.received == 0 && !t.reply_acceptable()) return 0;
        if (t.text != nullptr) {
            if (t.max_bytes != 0 && t.text->size() + bytes > t.max_bytes) {
                t.refusal = "the reply is too long";
                return 0;
            }
            t.text->append(data, bytes);
        } else if (t.sink != nullptr &&
                   !(*t.sink)(std::span(reinterpret_cast<const std::byte*>(data), bytes))) {
            t.refusal = "the receiver stopped the transfer";
            return 0;
        }
        const std::int64_t before = t.received;
        t.received += static_cast<std::int64_t>(bytes);
        if (t.progress != nullptr && *t.progress)
            for (std::int64_t at = (before / kPiece + 1) * kPiece; at <= t.received; at += kPiece)
                (*t.progress)(at);
        return bytes;
    }

    // libcurl calls this even while no data arrives, so a cancel also ends a stalled request. A
    // nonzero return aborts it.
    static int on_progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return static_cast<Transfer*>(self)->cancelled->load() ? 1 : 0;
    }
};

CurlHttpClient::CurlHttpClient(Limits limits) : limits_(limits) {
    global_init();
    easy_ = curl_easy_init();
    multi_ = curl_multi_init();
    // The destructor does not run for an object whose constructor throws, so whichever handle was
    // made is released here.
    if (easy_ == nullptr || multi_ == nullptr) {
        if (easy_ != nullptr) curl_easy_cleanup(easy(easy_));
        if (multi_ != nullptr) curl_multi_cleanup(multi(multi_));
        throw std::runtime_error("libcurl could not be started");
    }
}

CurlHttpClient::~CurlHttpClient() {
    curl_easy_cleanup(easy(easy_));
    curl_multi_cleanup(multi(multi_));
}

void CurlHttpClient::cancel() {
    // The flag is set before the wakeup so that the woken loop finds it. A wakeup sent while
    // nobody waits is kept by libcurl and ends the next poll at once.
    cancelled_ = true;
    curl_multi_wakeup(multi(multi_));
}

void CurlHttpClient::reset_cancel() {
    // The flag outlasts the request it stopped: until this call, further requests return
    // "cancelled" without touching the network.
    cancelled_ = false;
}

HttpResult CurlHttpClient::perform(Transfer& t) {
    HttpResult result;
    if (cancelled_) {
        result.error = "cancelled";
        return result;
    }
    CURL* h = t.handle;
    curl_slist* headers = curl_slist_append(nullptr, kAccept);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(h, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, limits_.connect_timeout_s);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, t.error);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Transfer::on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Transfer::on_progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);

    CURLcode code = CURLE_OK;
    curl_multi_add_handle(multi(multi_), h);
    for (bool done = false; !done;) {
        int running = 0;
        if (curl_multi_perform(multi(multi_), &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        // curl_multi_perform returning CURLM_OK says nothing about the transfer itself; its
        // outcome arrives only as a DONE message in this queue.
        while (CURLMsg* m = curl_multi_info_read(multi(multi_), &queued))
            if (m->msg == CURLMSG_DONE && m->easy_handle == h) {
                code = m->data.result;
                done = true;
            }
        if (done) break;
        if (cancelled_) {
            code = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        // Returns on socket activity, on a wakeup from cancel() or after kWaitMs, whichever comes
        // first, so the second is an upper bound and does not slow a transfer.
        curl_multi_poll(multi(multi_), nullptr, 0, kWaitMs, nullptr);
    }
    // Needed on every way out of the loop: it stops an unfinished transfer and lets the next
    // request add the same handle again.
    curl_multi_remove_handle(multi(multi_), h);
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.status);
    // libcurl stores only the pointer to the list, so it is detached before the list is freed.
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);

    // The most telling cause goes first. A cancel or a refusal inside on_body reaches libcurl as a
    // mere write error, so both are looked at before code.
    if (cancelled_) {
        result.error = "cancelled";
    } else if (!t.refusal.empty()) {
        result.error = t.refusal;
    } else if (code != CURLE_OK) {
        result.error = t.error[0] != '\0' ? t.error : curl_easy_strerror(code);
    } else if (!is_success(result.status)) {
        // A reply without a body never reaches on_body, so its status is tested here.
        result.error = "the server answered " + std::to_string(result.status);
    } else {
        result.ok = true;
    }
    return result;
}

HttpResult CurlHttpClient::get_text(const std::string& url, std::string& body) {
    body.clear();
    CURL* h = easy(easy_);
    curl_easy_reset(h);
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_TIMEOUT, limits_.text_timeout_s);
    Transfer t;
    t.handle = h;
    t.cancelled = &cancelled_;
    t.text = &body;
    t.max_bytes = limits_.max_text_bytes;
    HttpResult r = perform(t);
    // A request can fail after some pieces were appended; the caller then gets an empty text, not
    // a torn one.
    if (!r.ok) body.clear();
    return r;
}

HttpResult CurlHttpClient::get_to_sink(const std::string& url, std::int64_t range_start,
                                       const Sink& sink, const Progress& progress) {
    CURL* h = easy(easy_);
    curl_easy_reset(h);
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    const std::string range = std::to_string(range_start) + "-";
    if (range_start > 0) curl_easy_setopt(h, CURLOPT_RANGE, range.c_str());
    Transfer t;
    t.handle = h;
    t.cancelled = &cancelled_;
    t.range_start = range_start;
    t.sink = &sink;
    t.progress = &progress;
    const HttpResult r = perform(t);
    if (r.ok && progress && t.received % kPiece != 0) progress(t.received);
    return r;
}

HttpResult CurlHttpClient::head(const std::string& url, std::int64_t& content_length) {
    // Stays -1 when the request fails, and libcurl itself reports -1 when the server names no
    // length.
    content_length = -1;
    CURL* h = easy(easy_);
    curl_easy_reset(h);
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, limits_.text_timeout_s);
    Transfer t;
    t.handle = h;
    t.cancelled = &cancelled_;
    HttpResult r = perform(t);
    curl_off_t length = -1;
    if (r.ok && curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK)
        content_length = length;
    return r;
}

}  // namespace kadexa
