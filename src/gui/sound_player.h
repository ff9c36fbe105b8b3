// The window's sound: one file opened and played, behind an interface of our own so that a
// test hears nothing and sees what was asked. The process's factory makes the Qt Multimedia
// player unless a test put its double in.
// Example: std::unique_ptr<SoundPlayer> p = make_sound_player(); if (p->open(path)) p->play();
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace kadexa::gui {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Takes the file; false when it cannot be played (nothing is then said).
    virtual bool open(const std::string& path) = 0;
    // Plays the opened file once, from its start, without waiting for it.
    virtual void play() = 0;
};

using SoundPlayerFactory = std::function<std::unique_ptr<SoundPlayer>()>;

// A player from the factory in force.
std::unique_ptr<SoundPlayer> make_sound_player();
// Replaces the factory (null: the Qt Multimedia player again); returns the one before.
SoundPlayerFactory set_sound_player_factory(SoundPlayerFactory factory);

}  // namespace kadexa::gui
