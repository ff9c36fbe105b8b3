// State of the order protocol: the main thread's HTTP client, the servers from the settings,
// the order being worked on and its last file list, and the lock every record change takes.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/download/http_client.h"
#include "core/download/order_worker.h"

namespace kadexa {

// Settings keys of the servers: "host[:port]" or a URL beginning "http://" or "https://".
inline constexpr const char* kOrderServerKey = "order_server";
inline constexpr const char* kDownloadServerKey = "download_server";
inline constexpr const char* kFallbackServerKey = "download_server_fallback";

struct OrderState {
    HttpClient* IdHTTP1 = nullptr;  // null: no network
    // Makes the requests through IdHTTP1 off the loop's thread; made at the first request.
    std::unique_ptr<OrderWorker> Order_Worker;
    // A fresh client for a download thread; null: downloads cannot start.
    std::function<std::unique_ptr<HttpClient>()> Make_Http;
    std::string Order_Server;     // base URL ("http://host"); empty: not set
    std::string Download_Server;  // as it appears in the file URLs; empty: not set
    std::string Fallback_Server;
    std::string Current_Order_No;
    std::vector<std::string> Order_File_List;
    std::mutex Record_Lock;  // held by every change of an order record
    // The person cancelled the account prompt: the steps that need the account wait, and only
    // a click on the account name asks again, until the program is closed.
    bool Account_Declined = false;
};

}  // namespace kadexa
