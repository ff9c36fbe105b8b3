// The Qt Multimedia side of SoundPlayer, and the factory that makes it.
#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>
#include <mutex>

#include "gui/qt_text.h"
#include "gui/sound_player.h"

namespace kadexa::gui {
namespace {

class QtSoundPlayer final : public SoundPlayer {
public:
    QtSoundPlayer() { player_.setAudioOutput(&output_); }
    bool open(const std::string& path) override {
        player_.setSource(QUrl::fromLocalFile(to_qt(path)));
        return player_.error() == QMediaPlayer::NoError;
    }
    void play() override { player_.play(); }

private:
    QAudioOutput output_;
    QMediaPlayer player_;
};

std::mutex factory_mutex;
SoundPlayerFactory factory;  // null: QtSoundPlayer

}  // namespace

std::unique_ptr<SoundPlayer> make_sound_player() {
    SoundPlayerFactory f;
    {
        const std::lock_guard lock(factory_mutex);
        f = factory;
    }
    if (f) return f();
    return std::make_unique<QtSoundPlayer>();
}

SoundPlayerFactory set_sound_player_factory(SoundPlayerFactory f) {
    const std::lock_guard lock(factory_mutex);
    std::swap(factory, f);
    return f;
}

}  // namespace kadexa::gui
