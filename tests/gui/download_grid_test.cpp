// The download list's grid in the window: a click names the cell, a double click runs the row
// action; on the header it does nothing. The pointer over the next-step column shows a hand and
// the hint; a click on the account name asks for the account.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTableWidget>

#include "core/download/download_list_state.h"
#include "gui_fixture.h"

namespace kadexa::test {
namespace {

// Delivers one mouse event straight to the widget, with the point in that widget's own
// coordinates. sendEvent returns after the handlers have run, so the caller can check their effect
// at once.
void send_mouse(QWidget* to, QEvent::Type type, QPoint at, Qt::MouseButton button) {
    // The fifth argument is the set of buttons held after the event: a press includes its own
    // button, while a release no longer does and a move has none.
    QMouseEvent event(type, at, to->mapToGlobal(at), button,
                      type == QEvent::MouseButtonPress ? button : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(to, &event);
}

// visualRect gives the cell in viewport coordinates, so the move has to go to the viewport; sent
// to the table itself, the same point would be offset by the frame and any headers.
void move_to_cell(QTableWidget* table, int row, int col) {
    const QPoint at = table->visualRect(table->model()->index(row, col)).center();
    send_mouse(table->viewport(), QEvent::MouseMove, at, Qt::NoButton);
}

TEST(DownloadGrid, ADoubleClickRunsTheRowActionOfTheCellClicked) {
    GuiFixture g;
    g.open({.Edition = 2});
    auto* table = g.widget<QTableWidget>("StringGrid1");
    ASSERT_NE(table, nullptr);
    // Puts a serial in the model's cell first; settle then lets the window catch up, and the box
    // below must quote this serial.
    g.form->StringGrid1.set_cell(1, 1, "00018000");
    g.settle();
    EXPECT_EQ(table->columnCount(), 6);
    EXPECT_EQ(table->columnWidth(2), 302);

    // The header is row 0 of the table itself. Its click is still expected to leave Grid_Row at 0;
    // only the row action is held back.
    Q_EMIT table->cellClicked(0, 4);
    Q_EMIT table->cellDoubleClicked(0, 4);
    EXPECT_EQ(g.form->download_list().Grid_Row, 0);
    EXPECT_TRUE(g.core.dialogs.boxes.empty()) << "the header does nothing";

    Q_EMIT table->cellClicked(1, 4);
    Q_EMIT table->cellDoubleClicked(1, 4);
    EXPECT_EQ(g.form->download_list().Grid_Row, 1);
    EXPECT_EQ(g.form->download_list().Grid_Col, 4);
    ASSERT_EQ(g.core.dialogs.boxes.size(), 1u);
    EXPECT_EQ(g.core.dialogs.boxes[0].text, g.form->Msg_B(13) + "00018000" + g.form->Msg_B(14))
        << "no order yet: a new one is offered";
}

struct PointerCase {
    int row, col;
    bool hand;
    const char* why;
};

// The cases run in this order in one window, so a row without the hand that follows one with it,
// as 1,2 after 1,4, also proves that the hand and the hint are taken away again.
constexpr PointerCase kPointerCases[] = {
    {1, 4, true, "the next step of an order acts on a double click"},
    {1, 2, false, "the status does not"},
    {0, 4, true, "the header too: the hint goes by the column alone"},
    {2, 4, true, "another row's next step, straight after one without"},
    {2, 5, false, "the empty column after it"},
    {3, 1, false, "the serial"},
};

TEST(DownloadGrid, ThePointerOverTheNextStepShowsAHandAndTheHintAndElsewhereNeither) {
    GuiFixture g;
    g.open({.Edition = 2});
    auto* table = g.widget<QTableWidget>("StringGrid1");
    ASSERT_NE(table, nullptr);
    QWidget* cells = table->viewport();
    for (const PointerCase& c : kPointerCases) {
        SCOPED_TRACE(c.why);
        move_to_cell(table, c.row, c.col);
        EXPECT_EQ(cells->cursor().shape(), c.hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
        EXPECT_EQ(cells->toolTip().toStdString(), c.hand ? "double click" : "");
    }
}

TEST(DownloadGrid, AClickOnTheAccountNameAsksForTheAccount) {
    GuiFixture g;
    g.open({.Edition = 2});
    auto* label = g.widget<QLabel>("Label_autoupdate_user_id");
    ASSERT_NE(label, nullptr);
    // Scripted answers, used in the order of asking: the user ID first, then the password.
    g.core.dialogs.inputs = {"buyer7", "secret"};

    const QPoint inside = label->rect().center();
    // QLabel has no clicked signal, so a click is made up of a press and a release inside it.
    send_mouse(label, QEvent::MouseButtonPress, inside, Qt::RightButton);
    send_mouse(label, QEvent::MouseButtonRelease, inside, Qt::RightButton);
    EXPECT_TRUE(g.core.dialogs.prompts.empty()) << "the right button is no click";

    send_mouse(label, QEvent::MouseButtonPress, inside, Qt::LeftButton);
    send_mouse(label, QEvent::MouseButtonRelease, inside, Qt::LeftButton);
    // Both questions count in prompts, while password_prompts holds the password's alone, hence 2
    // and 1.
    ASSERT_EQ(g.core.dialogs.prompts.size(), 2u);
    EXPECT_EQ(g.core.dialogs.prompts[0], "Please input User ID:");
    EXPECT_EQ(g.core.dialogs.password_prompts.size(), 1u);
    EXPECT_EQ(g.form->User_ID, "buyer7");
    EXPECT_EQ(label->text().toStdString(), "buyer7") << "the new name is shown at once";
}

}  // namespace
}  // namespace kadexa::test
