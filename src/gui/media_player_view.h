// MediaPlayerView: the hidden media player control. Its caption names the sound file; when
// that file is there it is opened and played once, and when it is not nothing is said.
#pragma once

#include <memory>

#include "gui/control_view.h"
#include "gui/sound_player.h"

namespace kadexa::gui {

class MediaPlayerView final : public ControlView {
public:
    MediaPlayerView(std::string name, Control& model);
    QWidget* widget() const override { return nullptr; }

private:
    void refresh_own(bool) override {}
    void show_caption(const std::string& caption) override;
    std::unique_ptr<SoundPlayer> player_;
};

}  // namespace kadexa::gui
