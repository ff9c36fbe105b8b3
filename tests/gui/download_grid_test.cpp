// The download list's grid in the window: a click names the cell, a double click runs the row
// action; on the header it does nothing.
#include <gtest/gtest.h>

#include <QTableWidget>

#include "gui_fixture.h"

namespace kadexa::test {
namespace {

TEST(DownloadGrid, ADoubleClickRunsTheRowActionOfTheCellClicked) {
    GuiFixture g;
    g.open({.Edition = 2});
    auto* table = g.widget<QTableWidget>("StringGrid1");
    ASSERT_NE(table, nullptr);
    g.form->StringGrid1.set_cell(1, 1, "00018000");
    g.settle();
    EXPECT_EQ(table->columnCount(), 6);
    EXPECT_EQ(table->columnWidth(2), 302);

    Q_EMIT table->cellClicked(0, 4);
    Q_EMIT table->cellDoubleClicked(0, 4);
    EXPECT_EQ(g.form->Grid_Row, 0);
    EXPECT_TRUE(g.core.dialogs.boxes.empty()) << "the header does nothing";

    Q_EMIT table->cellClicked(1, 4);
    Q_EMIT table->cellDoubleClicked(1, 4);
    EXPECT_EQ(g.form->Grid_Row, 1);
    EXPECT_EQ(g.form->Grid_Col, 4);
    ASSERT_EQ(g.core.dialogs.boxes.size(), 1u);
    EXPECT_EQ(g.core.dialogs.boxes[0].text, g.form->Msg_B(13) + "00018000" + g.form->Msg_B(14))
        << "no order yet: a new one is offered";
}

}  // namespace
}  // namespace kadexa::test
