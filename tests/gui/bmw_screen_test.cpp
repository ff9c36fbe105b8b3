// The BMW installer's screen in its working state: a supported tool found, a data set being
// written; its vehicle buttons run their commands, and a screenshot for people to look at.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QPixmap>
#include <QProgressBar>

#include "gui_fixture.h"

namespace kadexa::test {
namespace {

TEST(BmwScreen, AFoundToolAndARunInProgressAreShownAndTheButtonsAct) {
    GuiFixture g;
    auto& window = g.open({.Edition = 3});
    TForm_MAIN& form = *g.form;
    form.Device_Generation = Generation::KDX6;
    form.Device_Connected = false;
    form.BMWProgData_UI(4, "");
    form.BMWProgData_UI(5, "E90.BN2");
    form.BMWProgData_UI(6, "E90.BN2");
    form.ProgressBar_BMW_DATA.position = form.ProgressBar_BMW_DATA.max / 2;
    g.settle();

    auto* e65 = g.widget<QAbstractButton>("Button10");
    ASSERT_NE(e65, nullptr);
    EXPECT_EQ(e65->text().toStdString(), "E65");
    EXPECT_TRUE(e65->isEnabled()) << "a generation-VI tool enables the software buttons";
    auto* bar = g.widget<QProgressBar>("ProgressBar_BMW_DATA");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->value(), form.ProgressBar_BMW_DATA.max / 2);
    auto* all = g.widget<QAbstractButton>("SpeedButton6");
    ASSERT_NE(all, nullptr);
    EXPECT_TRUE(all->isVisible());

    const QString dir = QStringLiteral(KADEXA_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    const QPixmap shot = window.grab();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(dir + QStringLiteral("/edition3_working.png")));

    // A click reaches the command: the missing set is said in a box.
    e65->click();
    g.settle();
    ASSERT_FALSE(g.core.dialogs.boxes.empty());
    EXPECT_EQ(g.core.dialogs.boxes.back().text, "E65.BN2 not Exist!!!");
}

}  // namespace
}  // namespace kadexa::test
