// The download watchdog and the thread's end: a transfer whose position stood still between
// two checks of its body GET is cancelled; an ended thread is waited for and forgotten.
#include "core/window/tform_main.h"

namespace kadexa {

void TForm_MAIN::Timer_download_checkTimer() {
    const std::lock_guard hold(Thread_Lock);
    if (Closing || !Download_Thread) return;
    Timer_download_check.set_enabled(false);
    TMyThread& t = *Download_Thread;
    const std::int64_t position = t.Position.load();
    if (position != Watch_Position) {
        Watch_Position = position;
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
        const std::lock_guard hold(Thread_Lock);
        if (!Download_Thread || Download_Thread.get() != Sender) return;
        ended = std::move(Download_Thread);
        Watch_Position = 0;
        Timer_download_check.set_enabled(false);
    }
    // Posted as the thread's last act: the wait is for its return, not for work.
    ended->WaitFor();
}

}  // namespace kadexa
