// The software lists in the window: a card's catalogue by folder and brand with its columns,
// new rows in red bold, the space texts, double-click and the Delete key; and a screenshot of
// the file-manager tab for people to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "device/device_fixture.h"
#include "gui_fixture.h"
#include "support/card_image_builder.h"

namespace kadexa::test {
namespace {

// A generation III card of 128 sectors: the system, brands in nested folders, one group of two
// names sharing their data, and one entry queued for installation (not on the card yet).
void fill_card(TForm_MAIN& form) {
    // The third and fourth values are the first sector and the length, and they run on without
    // gaps: 0 + 8, 8 + 12 = 20, 20 + 9 = 29, 29 + 6 = 35, 35 + 7 = 42, 42 + 5 = 47. PEUGEOT and
    // CITROEN both name 29 and 6, which makes them one group.
    const std::vector<KDX_FatData> entries{
        fat_entry(2, "OBDII", 0, 8, {}, "91V4.00", "R47"),
        fat_entry(2, "BMW", 8, 12, "Europe\\Germany", "V3.20", "E-series"),
        fat_entry(2, "MERCEDES", 20, 9, "Europe\\Germany", "V2.05"),
        fat_entry(2, "PEUGEOT", 29, 6, "Europe\\France", "V1.40"),
        fat_entry(2, "CITROEN", 29, 6, "Europe\\France", "V1.40"),
        fat_entry(2, "FORD", 35, 7, "America", "V5.00", "2019"),
        fat_entry(2, "AUDI", 42, 5, "Europe\\Germany", "V1.10", "new"),
    };
    form.Device_SectorCount = 128;
    form.FatHeader_OUT.EntryCount = static_cast<std::int32_t>(entries.size());
    form.FatData_OUT.assign(entries);
    // The marks count from 1, so 7 is AUDI, the seventh entry; the test below expects its row and
    // the folder above it in bold.
    form.NewMark_OUT[7] = 1;
    // Runs after the count, the entries and the marks are set, because the tree and the list are
    // built from them.
    form.ItemFAT_OUT();

    const std::vector<KDX_FatData> loaded{
        fat_entry(2, "TOYOTA", 0, 4, "Asia\\Japan", "V2.00"),
        fat_entry(2, "NISSAN", 4, 3, "Asia\\Japan", "V1.70"),
        fat_entry(2, "KIA", 7, 2, "Asia\\Korea", "V1.00"),
    };
    form.FatCount_IN = static_cast<std::int32_t>(loaded.size());
    form.FatData_IN.assign(loaded);
    form.ItemFAT_IN();
}

QTreeWidgetItem* row(QTreeWidget* list, const char* caption) {
    // Without a recursive flag only top-level items are searched, and the caption has to match in
    // full, so folder rows are looked up with their brackets.
    const auto found = list->findItems(QString::fromUtf8(caption), Qt::MatchExactly, 0);
    return found.isEmpty() ? nullptr : found.front();
}

// As a person's double-click: the row becomes the current one, then the double-click.
void double_click(GuiFixture& g, QTreeWidget* list, QTreeWidgetItem* item) {
    // Emitting the signal by hand does not move the current row, so that is done first. The
    // handler may refill the list, so item is not to be used after this call.
    list->setCurrentItem(item);
    emit list->itemDoubleClicked(item, 0);
    g.settle();
}

std::string screenshot_path(const char* name, int edition) {
    const QString dir = QStringLiteral(KADEXA_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    return (dir + QStringLiteral("/%1_edition%2.png").arg(QString::fromUtf8(name)).arg(edition))
        .toStdString();
}

TEST(SoftwareListsWindow, ACardByFolderAndBrandWithAScreenshot) {
    for (std::uint8_t edition : {1, 2}) {
        SCOPED_TRACE(edition);
        GuiFixture g;
        g.open({.Edition = edition});
        fill_card(*g.form);
        g.settle();

        auto* tree = g.widget<QTreeWidget>("TreeView_FAT_OUT");
        auto* list = g.widget<QTreeWidget>("ListView_FAT_OUT");
        ASSERT_TRUE(tree && list);
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        EXPECT_EQ(tree->topLevelItem(0)->text(0).toStdString(), "ROOT");
        EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
        EXPECT_TRUE(tree->topLevelItem(0)->isSelected());
        EXPECT_EQ(tree->indentation(), 19);

        ASSERT_EQ(list->columnCount(), 3) << "the key stays hidden";
        EXPECT_EQ(list->headerItem()->text(0).toStdString(), "Vehicle brand");
        EXPECT_EQ(list->headerItem()->text(2).toStdString(), "Space");
        EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
        QTreeWidgetItem* europe = row(list, "[Europe]");
        ASSERT_NE(europe, nullptr);
        // Europe holds five names but four groups: BMW, MERCEDES and the PEUGEOT/CITROEN pair are
        // the 3 on the card, and AUDI is the +1. The count reaches down into Germany and France.
        EXPECT_EQ(europe->text(1).toStdString(), "3 files (+1)");
        // AUDI's new mark, two levels below, also shows on the folder that leads to it.
        EXPECT_TRUE(europe->font(0).bold());
        EXPECT_EQ(europe->foreground(0).color(), QColor(255, 0, 0));
        QTreeWidgetItem* system = row(list, "OBDII");
        ASSERT_NE(system, nullptr);
        EXPECT_FALSE(system->font(0).bold());
        EXPECT_EQ(system->text(2).toStdString(), "8Units");
        EXPECT_TRUE(system->textAlignment(2) & Qt::AlignRight);

        auto* free = g.widget<QLabel>("StaticText_FreeSpace");
        ASSERT_NE(free, nullptr);
        // The queued AUDI's 5 already count as used, and the shared 6 is taken once; taking it for
        // both names would leave 75.
        EXPECT_EQ(free->text().toStdString(), "81Unit");  // 128 - (8 + 12 + 9 + 6 + 7 + 5)
        EXPECT_TRUE(free->isVisible());

        // A double-click on a folder row opens the folder in the tree.
        double_click(g, list, europe);
        europe = nullptr;  // the list was refilled
        QTreeWidgetItem* germany = row(list, "[Germany]");
        ASSERT_NE(germany, nullptr);
        double_click(g, list, germany);
        ASSERT_NE(row(list, "AUDI"), nullptr);
        EXPECT_TRUE(row(list, "AUDI")->font(0).bold());
        EXPECT_FALSE(row(list, "BMW")->font(0).bold());
        // The folder was opened from the list, so the tree's selection has to have followed it.
        ASSERT_EQ(tree->selectedItems().size(), 1);
        EXPECT_EQ(tree->selectedItems().front()->text(0).toStdString(), "Germany");

        const QPixmap shot = g.window->grab();
        ASSERT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(QString::fromStdString(screenshot_path("software_lists", edition))));
    }
}

TEST(SoftwareListsWindow, TheDeleteKeyDropsTheSelectedInItems) {
    GuiFixture g;
    g.open({.Edition = 1});
    fill_card(*g.form);
    g.settle();
    auto* list = g.widget<QTreeWidget>("ListView_FAT_IN");
    ASSERT_NE(list, nullptr);
    QTreeWidgetItem* asia = row(list, "[Asia]");
    ASSERT_NE(asia, nullptr);
    double_click(g, list, asia);
    QTreeWidgetItem* korea = row(list, "[Korea]");
    ASSERT_NE(korea, nullptr);
    // Selected, not opened: the folder row stands for KIA beneath it, whose 2 sectors give the
    // total below.
    korea->setSelected(true);
    g.settle();
    EXPECT_EQ(g.form->StaticText_TotalSelectSpace.caption, "2Unit");
    EXPECT_TRUE(g.form->Button_DeleteIN.enabled);

    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // sendEvent delivers at once, so the event may live on the stack; it goes to the list itself,
    // whether or not the list has the focus.
    QApplication::sendEvent(list, &press);
    g.settle();
    // Three loaded entries less KIA leave 2.
    EXPECT_EQ(g.form->ShowCount_IN, 2);
    EXPECT_EQ(row(list, "[Korea]"), nullptr);
    EXPECT_NE(row(list, "[Japan]"), nullptr) << "the folder the person was in stays open";
}

TEST(SoftwareListsWindow, EnteringTheTreeClearsTheListsSelection) {
    GuiFixture g;
    g.open({.Edition = 1});
    fill_card(*g.form);
    auto* tree = g.widget<QTreeWidget>("TreeView_FAT_OUT");
    ASSERT_NE(tree, nullptr);
    g.form->Button_SelectAll_OUTClick();
    g.settle();

    // Qt gives this reason when the window becomes active again. Nothing was clicked, so the
    // selection has to survive.
    QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(tree, &back);
    EXPECT_GT(g.form->ListView_FAT_OUT.selected_count(), 0) << "coming back to the window";

    QFocusEvent click(QEvent::FocusIn, Qt::MouseFocusReason);
    // The same event with the mouse reason means the person went to the tree, so this one clears
    // the selection, both in the form's list and, after settling, in Qt's.
    QApplication::sendEvent(tree, &click);
    g.settle();
    EXPECT_EQ(g.form->ListView_FAT_OUT.selected_count(), 0);
    EXPECT_TRUE(g.form->Button_DEL.enabled);
    EXPECT_FALSE(g.form->Button_ClearAll_OUT.enabled);
    EXPECT_TRUE(g.widget<QTreeWidget>("ListView_FAT_OUT")->selectedItems().isEmpty());
}

// A generation-III card in the simulator, detected as a person plugs it in: its catalogue is
// read from the card and shown by folder and brand.
TEST(SoftwareListsWindow, ADetectedCardWithAScreenshot) {
    for (std::uint8_t edition : {1, 2}) {
        SCOPED_TRACE(edition);
        DeviceFixture dev;
        CardImageBuilder card(1024);
        // The sectors again run on without gaps: 8 + 12 + 9 + 4 + 6 + 3 = 42, the used total
        // checked below. HONDA and HONDA MOTO lie three folders deep, so their count has to add up
        // through nested folders.
        for (const KDX_FatData& e :
             {fat_entry(2, "OBDII", 0, 8, {}, "91V4.00", "R47"),
              fat_entry(2, "BMW", 8, 12, "Europe\\Germany", "V3.20", "E-series"),
              fat_entry(2, "MERCEDES", 20, 9, "Europe\\Germany", "V2.05"),
              fat_entry(2, "RENAULT", 29, 4, "Europe\\France", "V1.02"),
              fat_entry(2, "HONDA", 33, 6, "Asia\\Japan\\Cars", "V2.30"),
              fat_entry(2, "HONDA MOTO", 39, 3, "Asia\\Japan\\Motorcycles", "V1.00")})
            card.entry(e);
        load_card_image(dev.card("COM1", 3).cartridge().flash(), card.build());
        TForm_MAIN& form = dev.window("COM1", {.Edition = edition});
        gui::KadexaWindow window(form);
        window.open();
        ASSERT_TRUE(form.Function_Detect());
        // The settling is done by hand here: Qt's events first, then the form's state into the
        // widgets. It is repeated because a refresh can post events that the next pass handles.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            window.refresh();
        }

        auto* tree = dynamic_cast<QTreeWidget*>(window.widget_for("TreeView_FAT_OUT"));
        auto* list = dynamic_cast<QTreeWidget*>(window.widget_for("ListView_FAT_OUT"));
        ASSERT_TRUE(tree && list);
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        // OBDII has no folder, so it is a row in the root's list and adds no tree node.
        EXPECT_EQ(tree->topLevelItem(0)->childCount(), 2) << "Europe and Asia";
        ASSERT_NE(row(list, "[Asia]"), nullptr);
        EXPECT_EQ(row(list, "[Asia]")->text(1).toStdString(), "2 files");
        // 12 + 9 + 4 sectors, summed over Germany and France.
        EXPECT_EQ(row(list, "[Europe]")->text(2).toStdString(), "25Units");
        ASSERT_NE(row(list, "OBDII"), nullptr);
        EXPECT_EQ(form.StaticText_TotalUseSpace.caption, "42Unit");

        const QPixmap shot = window.grab();
        ASSERT_FALSE(shot.isNull());
        EXPECT_TRUE(
            shot.save(QString::fromStdString(screenshot_path("software_lists_detected", edition))));
    }
}

}  // namespace
}  // namespace kadexa::test
