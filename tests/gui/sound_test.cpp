// Edition 3's sound through a double of the player: its file "01.MP3" in the program's folder
// is opened and played once as the window opens; without the file, or in another edition,
// nothing is played and nothing is said; a file the player refuses is not played.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "gui/sound_player.h"
#include "gui_fixture.h"

namespace kadexa::test {
namespace {

struct Heard {
    std::vector<std::string> opened;
    int played = 0;
    bool refuse = false;
};

class SoundDouble final : public gui::SoundPlayer {
public:
    explicit SoundDouble(Heard& heard) : heard_(heard) {}
    bool open(const std::string& path) override {
        heard_.opened.push_back(path);
        return !heard_.refuse;
    }
    void play() override { ++heard_.played; }

private:
    Heard& heard_;
};

// The double in force for one test.
class SoundInTest {
public:
    explicit SoundInTest(Heard& heard)
        : before_(gui::set_sound_player_factory(
              [&heard] { return std::make_unique<SoundDouble>(heard); })) {}
    ~SoundInTest() { gui::set_sound_player_factory(before_); }

private:
    gui::SoundPlayerFactory before_;
};

TEST(EditionThreeSound, PlayedWhenItsFileIsThereAndNothingSaidWhenNot) {
    struct Case {
        std::uint8_t edition;
        bool file, refuse;
        int played;
        const char* why;
    };
    const Case kCases[] = {
        {3, true, false, 1, "the installer plays its sound once as it opens"},
        {3, false, false, 0, "no file: nothing played, nothing said"},
        {3, true, true, 0, "a file the player cannot open is not played"},
        {2, true, false, 0, "the file manager has no sound"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        Heard heard;
        heard.refuse = c.refuse;
        const SoundInTest sound(heard);
        GuiFixture g;
        const std::string path = g.core.data.path() + "01.MP3";
        if (c.file) std::ofstream(path) << "ID3";
        g.open({.Edition = c.edition});
        g.settle();
        EXPECT_EQ(heard.played, c.played);
        EXPECT_EQ(heard.opened, c.file && c.edition == 3 ? std::vector<std::string>{path}
                                                         : std::vector<std::string>{});
        EXPECT_TRUE(g.core.dialogs.boxes.empty()) << "no box about the sound";
    }
}

}  // namespace
}  // namespace kadexa::test
