// State of the download list and its thread: the running download thread and the lock that
// guards it, the inbox through which the thread reaches the main loop, the watchdog's last
// position, the grid cell last clicked, and step 3's counts.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "core/app/thread_inbox.h"
#include "core/download/download_thread.h"

namespace kadexa {

// Settings key: the bytes one downloaded archive may unpack to (default 1 GiB).
inline constexpr const char* kUnzipLimitKey = "unzip_limit";

struct DownloadListState {
    // Declared before the thread, so that it outlives it: the thread posts into it.
    std::unique_ptr<ThreadInbox> Download_Inbox;
    std::mutex Thread_Lock;  // guards Download_Thread and Watch_Position
    std::unique_ptr<TMyThread> Download_Thread;
    std::int64_t Watch_Position = 0;
    int Grid_Row = 0, Grid_Col = 0;
    int Files_Done_Count = 0;
    // Set at start as after a failed request: a run that was killed never released its slot,
    // so the first "full" answer of this run resets the slots once.
    std::uint8_t Start_Failed = 1;
    // The file line the last thread was started for: the next scan goes on after it.
    std::string Last_Started_URL;
};

}  // namespace kadexa
