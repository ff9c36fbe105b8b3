// The download watchdog and the thread's end: a transfer whose position stood still between
// two checks of its body GET is cancelled; an ended thread is waited for and forgotten.
#include "core/download/download_list_state.h"
#include "core/window/tform_main.h"

namespace kadexa {

void TForm_MAIN::Timer_download_checkTimer() {
    const std::lock_guard hold(download_list().Thread_Lock);
    if (Closing || !download_list().Download_Thread) return;
    Timer_download_check.set_enabled(false);
    TMyThread& t = *download_list().Download_Thread;
    const std::int64_t position = t.Position.load();
    if (position != download_list().Watch_Position) {
        download_list().Watch_Position = position;
    } else if (t.Is_Busy() == 1) {
        t.Cancel();
        const std::string& url = t.URL;
        Label_debug_info3.caption = "dc:" + (url.size() > 12 ? url.substr(url.size() - 12) : url) +
                                    std::to_string(position);
    }
    Timer_download_check.set_enabled(true);
}

void TForm_MAIN::AThreadTerminate(TMyThread* Sender) {
    std::unique_ptr<TMyThread> ended;
    {
        const std::lock_guard hold(download_list().Thread_Lock);
        if (!download_list().Download_Thread || download_list().Download_Thread.get() != Sender)
            return;
        ended = std::move(download_list().Download_Thread);
        download_list().Watch_Position = 0;
        Timer_download_check.set_enabled(false);
    }
    // Posted as the thread's last act: the wait is for its return, not for work.
    ended->WaitFor();
}

}  // namespace kadexa
