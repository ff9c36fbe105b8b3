#include "core/factory/run_frame.h"

#include "core/factory/run_figures.h"
#include "core/window/tform_main.h"

namespace kadexa {

RunFrame::RunFrame(TForm_MAIN& f, const std::string& wait_text)
    : f_(f),
      phase_(wait_text),
      start_ms_(f.loop.now_ms()),
      was_busy_(f.Operation_Busy),
      was_enabled_(f.Main_Window.enabled),
      showed_wait_(!f.Form_Wait.Window.visible) {
    f_.Main_Window.enabled = false;
    f_.Operation_Busy = true;
    // The priority belongs to the outermost run: an inner end must not lower it early.
    if (!was_busy_) f_.SetPriority(2);
    if (showed_wait_) f_.Form_Wait.Show();
    f_.Form_Wait.Label_WaitInfo.caption = wait_text;
    f_.Form_Wait.ProgressBar_Wait.position = 0;
}

RunFrame::~RunFrame() {
    if (showed_wait_) f_.Form_Wait.Close();
    if (!was_busy_) f_.SetPriority(1);
    f_.Operation_Busy = was_busy_;
    f_.Main_Window.enabled = was_enabled_;
}

std::string RunFrame::elapsed_text() const {
    return std::to_string(f_.loop.now_ms() - start_ms_) + " ms";
}

void RunFrame::progress(std::uint32_t done, std::uint32_t total, bool sectors) {
    ProgressBar& bar = f_.Form_Wait.ProgressBar_Wait;
    bar.position = factory::bar_position(done, total, bar.max);
    f_.Form_Wait.Label_WaitInfo.caption =
        factory::progress_text(phase_, done, total, f_.loop.now_ms() - start_ms_, sectors);
}

}  // namespace kadexa
