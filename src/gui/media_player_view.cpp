/*
 * Each new caption drops the previous player first, and a new one is made only when the caption
 * names a regular file, which must open before it plays.
 */
#include "gui/media_player_view.h"

#include <filesystem>
#include <system_error>

namespace kadexa::gui {

MediaPlayerView::MediaPlayerView(std::string name, Control& model)
    : ControlView(std::move(name), ControlKind::MediaPlayer, model) {}

void MediaPlayerView::show_caption(const std::string& caption) {
    player_.reset();
    std::error_code ec;
    if (caption.empty() || !std::filesystem::is_regular_file(caption, ec)) return;
    player_ = make_sound_player();
    if (player_->open(caption)) player_->play();
}

}  // namespace kadexa::gui
