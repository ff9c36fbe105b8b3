// The keyboard and files from outside: Ctrl+O, Ctrl+B and F5 press the edition's controls,
// buttons show where the focus is, and files given to the window wait for a card.
#include "gui/window_keys.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPushButton>
#include <QShortcut>
#include <fstream>

#include "gui_fixture.h"

namespace kadexa::test {
namespace {

struct WindowKeyCase {
    std::uint8_t edition;
    const char* control;
};

// Fires the window's shortcut for keys, as the key press does.
bool press_keys(gui::KadexaWindow& window, QKeyCombination keys) {
    for (QShortcut* s : window.findChildren<QShortcut*>()) {
        if (s->key() != QKeySequence(keys)) continue;
        emit s->activated();
        return true;
    }
    return false;
}

TEST(WindowKeys, CtrlOOpensTheEditionsLoadDialogWhereLoadCouldBeClicked) {
    struct Case {
        std::uint8_t edition;
        Button TForm_MAIN::*load;
        Panel TForm_MAIN::*panel;
        const char* why;
    };
    const Case cases[] = {
        {kEditionCustomer, &TForm_MAIN::Button2, &TForm_MAIN::Panel_STEP2, "LOAD"},
        {kEditionDebug, &TForm_MAIN::Button_LoadFile, &TForm_MAIN::Panel_Control, "LoadFile"},
        {kEditionRD, &TForm_MAIN::Button_LoadFile, &TForm_MAIN::Panel_Control, "LoadFile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        GuiFixture g;
        g.open({.Edition = c.edition});
        (g.form->*c.load).enabled = false;
        g.settle();
        ASSERT_TRUE(press_keys(*g.window, Qt::CTRL | Qt::Key_O));
        EXPECT_TRUE(g.core.dialogs.file_requests.empty()) << "disabled: as a click, nothing";
        (g.form->*c.panel).visible = true;
        (g.form->*c.load).enabled = (g.form->*c.load).visible = true;
        g.settle();
        press_keys(*g.window, Qt::CTRL | Qt::Key_O);
        g.settle();
        EXPECT_EQ(g.core.dialogs.file_requests.size(), 1u);
        EXPECT_EQ(g.form->StaticText_Status1.caption, "Load Cancel!");
    }
}

TEST(WindowKeys, CtrlBRunsBurnOrInstallAndF5ProbesAgain) {
    for (const WindowKeyCase& c : {WindowKeyCase{kEditionCustomer, "Button1"},
                                   WindowKeyCase{kEditionRD, "Button_Install"}}) {
        SCOPED_TRACE(c.control);
        const auto& keys = gui::window_keys();
        EXPECT_STREQ(keys[1].control[c.edition], c.control);
    }
    GuiFixture g;
    g.open({.Edition = kEditionCustomer});
    TForm_MAIN& f = *g.form;
    f.Panel_STEP3.visible = f.Button1.visible = f.Button1.enabled = true;
    g.settle();
    ASSERT_TRUE(press_keys(*g.window, Qt::CTRL | Qt::Key_B));
    g.settle();
    EXPECT_FALSE(f.Memo1.lines.empty()) << "BURN ran: it says what it did";

    f.StaticText_Status2.caption = "stale";
    f.Operation_Busy = true;
    press_keys(*g.window, QKeyCombination(Qt::Key_F5));
    EXPECT_EQ(f.StaticText_Status2.caption, "stale") << "busy: no probe in the middle of a run";
    f.Operation_Busy = false;
    press_keys(*g.window, QKeyCombination(Qt::Key_F5));
    g.settle();
    EXPECT_NE(f.StaticText_Status2.caption, "stale") << "the probe reported";
}

// The button with the focus is marked, however the focus came to it.
TEST(WindowKeys, TheFocusedButtonIsMarked) {
    GuiFixture g;
    g.open({.Edition = kEditionDebug});
    g.form->Button_Read.enabled = true;
    g.settle();
    auto* button = g.widget<QPushButton>("Button_Read");
    ASSERT_NE(button, nullptr);
    QApplication::setActiveWindow(g.window.get());
    const QImage plain = button->grab().toImage();
    button->setFocus(Qt::MouseFocusReason);
    g.settle();
    ASSERT_TRUE(button->hasFocus());
    EXPECT_NE(button->grab().toImage(), plain);
}

TEST(OutsideFiles, FilesGivenToTheWindowWaitForACard) {
    GuiFixture g;
    g.open({.Edition = kEditionCustomer});
    const std::string path = g.core.data.path() + "A.bn";
    std::ofstream(path) << "not a BN file";
    g.window->take_files({path});
    g.settle();
    const auto& log = g.form->Memo1.lines;
    EXPECT_EQ(std::find(log.begin(), log.end(), path), log.end()) << "no card: held";
    g.form->Device_Connected = true;
    g.settle();
    EXPECT_NE(std::find(log.begin(), log.end(), "0 files load ok!!"), log.end());
    EXPECT_EQ(g.form->StaticText_Status1.caption, "Load Fail!");
    EXPECT_TRUE(g.core.dialogs.file_requests.empty()) << "no dialog";
}

}  // namespace
}  // namespace kadexa::test
