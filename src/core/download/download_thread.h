// TMyThread: one file of an order downloaded in the background: the size asked, a partial
// copy resumed, a safe prefix saved as it arrives, the archive unpacked, the record marked and
// the download slot released. Everything a person sees goes through the main loop.
// Example: auto t = std::make_unique<TMyThread>(make_http(), post); t->URL = ...; t->Start();
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "core/download/download_buffer.h"
#include "core/download/download_trace.h"
#include "core/download/http_client.h"

namespace kadexa {

class TMyThread {
public:
    // Hands a task to the main loop; callable from the thread.
    using Post = std::function<void(std::function<void()>)>;

    // Created suspended: the creator fills the paths and hooks below, then calls Start().
    TMyThread(std::unique_ptr<HttpClient> http, Post post);
    // A thread still running is cancelled and waited for.
    ~TMyThread();
    TMyThread(const TMyThread&) = delete;
    TMyThread& operator=(const TMyThread&) = delete;

    void Start();
    // Waits until Execute has returned (at once when it was never started).
    void WaitFor();
    // The whole download; run by Start() on the thread, or called directly.
    void Execute();
    // The client's work event: n is the request's cumulative byte count.
    void Work_Handler(std::int64_t n);
    std::uint8_t Is_Busy() const { return Busy.load(); }
    // From any thread: the running request fails at once.
    void Cancel();

    std::unique_ptr<HttpClient> HTTP;
    std::atomic<std::int64_t> Total_Size{0};
    std::atomic<std::int64_t> Position{0};
    std::int64_t Resume_Start = 0;
    std::int64_t Last_Saved = 0;
    std::string Info_Path;
    std::string URL;  // as in the order record; the record is marked by it
    std::string Fallback_URL;
    std::string End_URL;
    std::string Local_Path;
    int Stall_Count = 0;
    std::int64_t Last_Work_Count = 0;
    std::atomic<std::uint8_t> Busy{0};
    std::atomic<std::uint8_t> Cancelled{0};
    std::optional<dl::DownloadBuffer> Buffer;

    // Set by the creator before Start().
    std::string Trace_Dir;              // folder of the trace files, ends with "/"
    std::uint64_t Unzip_Limit = 0;      // bytes an archive may unpack to
    std::mutex* Record_Lock = nullptr;  // the lock every order-record change takes
    std::function<void()> OnTerminate;  // posted when Execute has returned
    // Shows a message; posted, so it runs on the main loop.
    std::function<void(const std::string&)> Show_Message;
    // Reports that the transfer stalled and was ended; runs on the main loop.
    std::function<void(const std::string& text)> Show_Stall;

private:
    void Update_Info_File();
    void Unzip();
    void show(const std::string& text);
    // The slot given back; traced: with the "http_finished" line of a failed transfer.
    void release_slot(dl::DownloadTrace& trace, bool traced = true);

    Post post_;
    std::thread thread_;
    bool save_failed_ = false;
    std::atomic<bool> stall_reported_{false};
};

}  // namespace kadexa
