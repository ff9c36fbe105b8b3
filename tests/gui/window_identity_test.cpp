// What the window says of itself: an icon, the product's name beside the title, every tab named,
// and no Chinese or Japanese caption in the English build.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QTabWidget>
#include <string>
#include <vector>

#include "gui/window_icon.h"
#include "gui_fixture.h"

namespace kadexa::test {
namespace {

// Characters of the CJK blocks: ideographs, kana, CJK punctuation and full-width forms.
bool has_cjk(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x3000 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) ||
            (u >= 0xFF00 && u <= 0xFFEF))
            return true;
    }
    return false;
}

// The texts a person reads on the window's widgets, each with the widget's name.
std::vector<std::string> cjk_texts(const QWidget& window) {
    std::vector<std::string> found;
    const auto check = [&](const QObject* w, const QString& text) {
        if (has_cjk(text))
            found.push_back(w->objectName().toStdString() + ": " + text.toStdString());
    };
    for (const QLabel* l : window.findChildren<QLabel*>()) check(l, l->text());
    for (const QAbstractButton* b : window.findChildren<QAbstractButton*>()) check(b, b->text());
    for (const QGroupBox* g : window.findChildren<QGroupBox*>()) check(g, g->title());
    for (const QTabWidget* t : window.findChildren<QTabWidget*>())
        for (int i = 0; i < t->count(); ++i) check(t, t->tabText(i));
    return found;
}

TEST(WindowIdentity, TheEnglishBuildShowsNoChineseCaption) {
    for (std::uint8_t edition = kEditionDebug; edition <= kEditionAutoUpdate; ++edition) {
        SCOPED_TRACE(testing::Message() << "edition " << int(edition));
        GuiFixture g;
        g.open({.Edition = edition, .Language = kEnglish});
        EXPECT_EQ(cjk_texts(*g.window), std::vector<std::string>{});
    }
    GuiFixture g;  // the same check finds what it looks for
    g.open({.Edition = kEditionBMW, .Language = kTraditionalChinese});
    EXPECT_NE(cjk_texts(*g.window), std::vector<std::string>{});
}

TEST(WindowIdentity, EveryShownTabIsNamed) {
    for (std::uint8_t edition = kEditionDebug; edition <= kEditionAutoUpdate; ++edition) {
        SCOPED_TRACE(testing::Message() << "edition " << int(edition));
        GuiFixture g;
        g.open({.Edition = edition});
        auto* tabs = g.widget<QTabWidget>("PageControl_KDX");
        ASSERT_NE(tabs, nullptr);
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i)) continue;
            SCOPED_TRACE(tabs->widget(i)->objectName().toStdString());
            EXPECT_FALSE(tabs->tabText(i).trimmed().isEmpty());
        }
    }
}

TEST(WindowIdentity, TheWindowHasAnIconAndTheProductsName) {
    gui::set_application_identity();
    EXPECT_EQ(QGuiApplication::applicationDisplayName().toStdString(), "Kadexa File Manager");
    EXPECT_FALSE(QGuiApplication::windowIcon().isNull());
    GuiFixture g;
    g.open({.Edition = kEditionCustomer});
    EXPECT_FALSE(g.window->windowIcon().isNull());
    EXPECT_FALSE(g.window->windowIcon().pixmap(32, 32).isNull());
}

}  // namespace
}  // namespace kadexa::test
