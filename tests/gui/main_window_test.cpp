// Each edition's window: title, visible tabs, a file-manager tab whose panels hold their
// controls, and a screenshot for people to look at.
#include <gtest/gtest.h>

#include <QDir>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <array>
#include <string>

#include "core/app/messages.h"
#include "gui/qt_text.h"
#include "gui_fixture.h"

namespace kadexa::test {
namespace {

// The order must be that of the pages in PageControl_KDX, since the test uses an entry's position
// here as the tab index.
constexpr std::array<const char*, 5> kTabs = {"TabSheet1", "TabSheet2", "TabSheet3",
                                              "TabSheet_Print", "TabSheet_Station"};

// The most pixels by which the window may exceed the model in each direction: a model 600 wide
// allows a window from 600 to 608.
constexpr int kFrameAllowance = 8;

struct EditionCase {
    std::uint8_t edition;
    const char* title;
    std::array<bool, 5> tabs;  // in the order of kTabs
    // The page that must be current once the window has opened.
    const char* active;
    const char* why;
};

constexpr EditionCase kEditions[] = {
    {0,
     "File Manager DEBUG V8.00",
     {true, true, false, true, false},
     "TabSheet1",
     "R&D debug tool"},
    {1, "File Manager R&D V8.00", {true, true, false, true, false}, "TabSheet1", "R&D tool"},
    {2,
     "File Manager V8.00",
     {true, true, false, true, false},
     "TabSheet1",
     "customer file manager"},
    {3,
     "BMW Programming Data Install v2.00",
     {false, false, true, true, false},
     "TabSheet3",
     "BMW installer: its own tab, the file-manager tabs hidden"},
    {4,
     "Auto-Update System v3.00 SP1",
     {false, false, true, false, true},
     "TabSheet3",
     "auto-update station: its panels and the station tab"},
};

// Creates the folder when needed, since saving a picture does not; mkpath also succeeds when it is
// already there. Edition 3 gives edition3.png.
std::string screenshot_path(int edition) {
    const QString dir = QStringLiteral(KADEXA_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    return (dir + QStringLiteral("/edition%1.png").arg(edition)).toStdString();
}

TEST(MainWindow, EachEditionShowsItsTitleTabsAndAScreenshot) {
    for (const EditionCase& c : kEditions) {
        SCOPED_TRACE(c.why);
        // The edition goes in when the form is made, so each case needs a window of its own.
        GuiFixture g;
        auto& window = g.open({.Edition = c.edition});
        EXPECT_EQ(window.windowTitle().toStdString(), c.title);

        auto* tabs = g.widget<QTabWidget>("PageControl_KDX");
        ASSERT_NE(tabs, nullptr);
        // Hidden tabs are counted too: every edition has all five pages and only hides some. That
        // keeps the index of each tab the same in all editions, so c.tabs can be compared by
        // position.
        ASSERT_EQ(tabs->count(), static_cast<int>(kTabs.size()));
        for (std::size_t i = 0; i < kTabs.size(); ++i) {
            SCOPED_TRACE(kTabs[i]);
            EXPECT_EQ(tabs->isTabVisible(static_cast<int>(i)), c.tabs[i]);
        }
        EXPECT_EQ(tabs->currentWidget(), g.window->widget_for(c.active));
        // The model's size, grown at most by the page control's frame to show all it holds.
        const Form& model = g.form->Main_Window;
        // A person cannot resize this window, so its opening size has to be enough.
        EXPECT_FALSE(model.sizeable);
        EXPECT_GE(window.width(), model.width);
        EXPECT_LE(window.width(), model.width + kFrameAllowance);
        EXPECT_GE(window.height(), model.height);
        EXPECT_LE(window.height(), model.height + kFrameAllowance);

        const QPixmap shot = window.grab();
        ASSERT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(QString::fromStdString(screenshot_path(c.edition))));
    }
}

TEST(MainWindow, TabCaptionsAndTitleAreInTheBuildsLanguage) {
    GuiFixture g;
    auto& window = g.open({.Edition = 2, .Language = 1});
    auto* tabs = g.widget<QTabWidget>("PageControl_KDX");
    ASSERT_NE(tabs, nullptr);
    // The expected texts come from the message tables, with the same language number 1 as the
    // build, so rewording a message does not break this test.
    EXPECT_EQ(tabs->tabText(0).toStdString(), Get_Message(MessageTable::B, 0, 1));
    EXPECT_EQ(tabs->tabText(1).toStdString(), Get_Message(MessageTable::B, 1, 1));
    EXPECT_EQ(window.windowTitle().toStdString(),
              Get_Message(MessageTable::A, 0, 1) + " " + Get_Message(MessageTable::A, 1, 1));
}

// Every visible control of a visible file-manager panel lies inside its panel with room for
// at least one line, and the window shows the whole tab without scrolling: nothing is cut off.
TEST(MainWindow, FileManagerPanelsHoldTheirControlsWithoutScrolling) {
    // Editions 3 and 4 are left out because they hide TabSheet1, as kEditions states.
    for (std::uint8_t edition : {0, 1, 2}) {
        SCOPED_TRACE(edition);
        GuiFixture g;
        g.open({.Edition = edition});
        // The page is itself the scroll area, so a scroll bar that shows means the contents did
        // not fit.
        auto* page = g.widget<QScrollArea>("TabSheet1");
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(page->horizontalScrollBar()->isVisible());
        EXPECT_FALSE(page->verticalScrollBar()->isVisible());

        int panels = 0;
        g.form->for_each_control(
            [&](const char* name, ControlKind kind, const char* parent, Control&) {
                // Takes the panels placed directly on the tab; a panel inside another one is met
                // as a child of its parent below.
                if (kind != ControlKind::Panel || std::string(parent) != "TabSheet1") return;
                QWidget* panel = g.window->widget_for(name);
                if (!panel || !panel->isVisible()) return;
                ++panels;
                // Only direct children, because geometry() is relative to the parent: a
                // grandchild's rectangle could not be compared with this panel's.
                for (QWidget* child : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                    if (!child->isVisible()) continue;
                    // The parentheses build a std::string first; name and " > " alone are two char
                    // pointers, which cannot be added.
                    SCOPED_TRACE(name + (" > " + child->objectName().toStdString()));
                    EXPECT_TRUE(panel->rect().contains(child->geometry()));
                    // A widget that has no minimum hint reports a height of -1 and passes.
                    EXPECT_GE(child->height(), child->minimumSizeHint().height());
                }
            });
        // Keeps the test from passing with nothing checked, should the panels be renamed, moved or
        // hidden.
        EXPECT_GE(panels, 3);
    }
}

}  // namespace
}  // namespace kadexa::test
