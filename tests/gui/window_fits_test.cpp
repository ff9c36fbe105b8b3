// Each file-manager edition's window on the screens people have, 1366 x 768 and 1920 x 1080 at
// scale 1 and 1.5 (Qt's logical size: the screen's pixels over the scale): no larger than the
// screen, and the main path (load, both lists with their space column, burn or install, the
// result) in view without scrolling; a screenshot of each in build/screenshots/fit/.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeWidget>
#include <cmath>
#include <string>
#include <vector>

#include "gui_fixture.h"

namespace kadexa::test {
namespace {

constexpr int kTitleAndTaskBar = 60;

struct ScreenCase {
    int width, height;
    double scale;
};

constexpr ScreenCase kScreens[] = {
    {1366, 768, 1.0}, {1920, 1080, 1.0}, {1366, 768, 1.5}, {1920, 1080, 1.5}};

std::string shot_name(std::uint8_t edition, const ScreenCase& s, const char* step) {
    return "edition" + std::to_string(edition) + "-" + std::to_string(s.width) + "x" +
           std::to_string(s.height) + (s.scale > 1 ? "-x1.5" : "-x1") + step + ".png";
}

// What the window shows at the screen's scale, as a person would see it.
void save_shot(QWidget& window, const ScreenCase& s, const std::string& name) {
    const QString dir = QStringLiteral(KADEXA_BINARY_DIR "/screenshots/fit");
    QDir().mkpath(dir);
    QImage image(static_cast<int>(std::lround(window.width() * s.scale)),
                 static_cast<int>(std::lround(window.height() * s.scale)), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(s.scale, s.scale);
    window.render(&painter);
    painter.end();
    EXPECT_TRUE(image.save(dir + "/" + QString::fromStdString(name)));
}

// The widget lies whole inside what the tab shows.
void expect_in_view(GuiFixture& g, const char* tab, const char* control) {
    SCOPED_TRACE(control);
    auto* page = g.widget<QScrollArea>(tab);
    QWidget* w = g.window->widget_for(control);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    const QRect in_view(w->mapTo(page->viewport(), QPoint(0, 0)), w->size());
    EXPECT_TRUE(page->viewport()->rect().contains(in_view))
        << "at " << in_view.x() << "," << in_view.y() << " " << in_view.width() << "x"
        << in_view.height() << " in " << page->viewport()->width() << "x"
        << page->viewport()->height();
}

void expect_space_column_whole(GuiFixture& g, const char* list) {
    SCOPED_TRACE(list);
    auto* tree = g.widget<QTreeWidget>(list);
    ASSERT_NE(tree, nullptr);
    const QHeaderView* h = tree->header();
    const int last = h->count() - 1;
    EXPECT_LE(h->sectionPosition(last) + h->sectionSize(last), tree->viewport()->width());
    EXPECT_GE(tree->viewport()->height(), 60) << "room for a few rows";
}

// No larger than the screen, the tab without scroll bars, the controls whole in view.
void expect_tab_fits(GuiFixture& g, const ScreenCase& s, const char* tab,
                     const std::vector<const char*>& controls) {
    const int w = static_cast<int>(s.width / s.scale), h = static_cast<int>(s.height / s.scale);
    EXPECT_LE(g.window->width(), w);
    EXPECT_LE(g.window->height(), h - kTitleAndTaskBar);
    auto* page = g.widget<QScrollArea>(tab);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(page->verticalScrollBar()->isVisible());
    for (const char* c : controls) expect_in_view(g, tab, c);
}

void expect_fits(GuiFixture& g, const ScreenCase& s, const std::vector<const char*>& controls) {
    expect_tab_fits(g, s, "TabSheet1", controls);
    expect_space_column_whole(g, "ListView_FAT_OUT");
    expect_space_column_whole(g, "ListView_FAT_IN");
}

TEST(WindowFits, TheCustomerWindowShowsEachStepOnEveryScreen) {
    struct Step {
        Panel TForm_MAIN::*panel;
        const char* shows;
        const char* name;
    };
    const Step steps[] = {
        {&TForm_MAIN::Panel_STEP1, "Lable_STEP1_EX", "-1-connect"},
        {&TForm_MAIN::Panel_STEP2, "Button2", "-2-load"},
        {&TForm_MAIN::Panel_STEP3, "Button1", "-3-burn"},
        {&TForm_MAIN::Panel_STEP4, "StaticText_STEP4", "-4-finished"},
    };
    for (const ScreenCase& s : kScreens) {
        SCOPED_TRACE(shot_name(2, s, ""));
        GuiFixture g;
        g.core.screen = {static_cast<int>(s.width / s.scale), static_cast<int>(s.height / s.scale)};
        g.open({.Edition = 2});
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            g.form->Show_Step(g.form->*step.panel);
            g.settle();
            expect_fits(g, s, {step.shows, "StaticText_Status1", "StaticText_CUST_Device_1"});
            save_shot(*g.window, s, shot_name(2, s, step.name));
        }
    }
}

TEST(WindowFits, TheRndWindowsShowTheirMainPathOnEveryScreen) {
    for (std::uint8_t edition : {0, 1}) {
        for (const ScreenCase& s : kScreens) {
            SCOPED_TRACE(shot_name(edition, s, ""));
            GuiFixture g;
            g.core.screen = {static_cast<int>(s.width / s.scale),
                             static_cast<int>(s.height / s.scale)};
            g.open({.Edition = edition});
            save_shot(*g.window, s, shot_name(edition, s, ""));
            expect_fits(g, s,
                        {"Button_LoadFile", "Button_Auto", "Button_Verify", "Button_Install",
                         "StaticText_Status1"});
        }
    }
}

// The BMW installer's main path: the status and update groups, the software buttons, the
// vehicle pictures.
TEST(WindowFits, TheInstallerShowsItsMainPathOnEveryScreen) {
    for (const ScreenCase& s : kScreens) {
        SCOPED_TRACE(shot_name(3, s, ""));
        GuiFixture g;
        g.core.screen = {static_cast<int>(s.width / s.scale), static_cast<int>(s.height / s.scale)};
        g.open({.Edition = 3});
        save_shot(*g.window, s, shot_name(3, s, ""));
        expect_tab_fits(g, s, "TabSheet3",
                        {"GroupBox1", "GroupBox3", "ProgressBar_BMW_DATA", "GroupBox2", "Button13",
                         "SpeedButton1", "SpeedButton6"});
    }
}

// The update station keeps its own small screen; it too opens no larger than the screen.
TEST(WindowFits, TheStationWindowStaysOnTheScreen) {
    for (const ScreenCase& s : kScreens) {
        SCOPED_TRACE(shot_name(4, s, ""));
        GuiFixture g;
        g.core.screen = {static_cast<int>(s.width / s.scale), static_cast<int>(s.height / s.scale)};
        g.open({.Edition = 4});
        save_shot(*g.window, s, shot_name(4, s, ""));
        EXPECT_LE(g.window->width(), g.core.screen.width);
        EXPECT_LE(g.window->height(), g.core.screen.height);
    }
}

}  // namespace
}  // namespace kadexa::test
