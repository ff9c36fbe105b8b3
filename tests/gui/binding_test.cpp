// The binding both ways: what the model says reaches the widgets on refresh, and what a
// person does reaches the model and runs the handler of the action table.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <algorithm>

#include "core/app/messages.h"
#include "core/download/auto_update_screen.h"
#include "core/download/auto_update_state.h"
#include "gui/control_actions.h"
#include "gui/wait_window.h"
#include "gui_fixture.h"
#include "support/card_image_builder.h"

namespace kadexa::test {
namespace {

// Drives the window from both ends. A case opens one edition through GuiFixture and looks widgets
// up by control name; the lookup gives null for a widget of another type, so pointers are asserted
// before use. For the model-to-widget direction a case writes model fields, calls settle(), which
// runs the event loop and refresh(), and then reads the widgets. For the other direction it clicks
// or sets a widget, which runs the handler at once, and reads the model. A settle() left out after
// a model change would let the checks see the old widget state.
TEST(Binding, TrafficLogButtonsRunTheirHandlers) {
    GuiFixture g;
    g.open({.Edition = 0});
    auto* sw = g.widget<QPushButton>("Button_Debug_Window_Switch");
    auto* clear = g.widget<QPushButton>("Button_Debug_Clear");
    auto* memo = g.widget<QPlainTextEdit>("Memo2");
    ASSERT_TRUE(sw && clear && memo);

    // The box must show the lines joined by a single line break with none after the last, so an
    // extra break at the end would fail the comparison.
    g.form->Memo2.add("< 80");
    g.form->Memo2.add("[ 81 90");
    g.settle();
    EXPECT_EQ(memo->toPlainText().toStdString(), "< 80\n[ 81 90");

    // No settle() follows the click, so the caption and the enabled state of the memo must already
    // agree with the model when click() returns. The second click has to undo both, which shows
    // that the handler toggles.
    sw->click();
    EXPECT_FALSE(g.form->Debug_Log_On);
    EXPECT_EQ(sw->text().toStdString(), "Switch On");
    EXPECT_FALSE(memo->isEnabled());
    sw->click();
    EXPECT_TRUE(g.form->Debug_Log_On);
    EXPECT_TRUE(memo->isEnabled());

    clear->click();
    EXPECT_TRUE(g.form->Memo2.lines.empty());
    EXPECT_TRUE(memo->toPlainText().isEmpty());
}

TEST(Binding, FilterBoxTicksTheModel) {
    GuiFixture g;
    g.open({.Edition = 0});
    auto* box = g.widget<QCheckBox>("CheckBox_Debug_fillter");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isChecked());
    box->click();
    EXPECT_FALSE(g.form->CheckBox_Debug_fillter.checked);
    // With the filter off a tagged line must still get into the log. The count of exactly one also
    // needs Memo2 to be empty after opening.
    g.form->Memo2_Lines_Add("KDX3_Return_Value", "tagged line");
    EXPECT_EQ(g.form->Memo2.lines.size(), 1u);
}

TEST(Binding, ChoosingATabSetsTheActivePage) {
    GuiFixture g;
    g.open({.Edition = 2});
    auto* tabs = g.widget<QTabWidget>("PageControl_KDX");
    ASSERT_NE(tabs, nullptr);
    // The widget counts tabs from 0 while the model keeps the control name of the page, so index 1
    // has to come out as "TabSheet2". The other direction, below, starts from a name and needs
    // settle() before the widget follows.
    tabs->setCurrentIndex(1);
    EXPECT_EQ(g.form->PageControl_KDX.active_page, "TabSheet2");
    g.form->PageControl_KDX.active_page = "TabSheet_Print";
    g.settle();
    EXPECT_EQ(tabs->currentWidget(), g.window->widget_for("TabSheet_Print"));
}

TEST(Binding, ModelChangesReachTheWidgets) {
    GuiFixture g;
    g.open({.Edition = 1});
    auto* status = g.widget<QLabel>("StaticText_Status2");
    auto* memo = g.widget<QPlainTextEdit>("Memo1");
    auto* bar = g.widget<QProgressBar>("ProgressBar1");
    auto* install = g.widget<QPushButton>("Button_Install");
    ASSERT_TRUE(status && memo && bar && install);

    // Both reports add a line to Memo1, but the status label keeps only the latest, so the fault
    // replaces the phase there while the log shows the two in order.
    g.form->Report_Phase("Erasing.....");
    g.form->Report_Fault("0004");
    // Step 1 of 3 is 33.3 percent, and the bar shows the whole part, 33.
    g.form->UI_Program_ProgressBar_Status(1, 3);
    g.form->Button_Install.enabled = true;
    g.settle();
    EXPECT_EQ(status->text().toStdString(), "Fault code:0004");
    EXPECT_EQ(memo->toPlainText().toStdString(), "Erasing.....\nFault code:0004");
    EXPECT_EQ(bar->value(), 33);
    EXPECT_TRUE(install->isEnabled());

    // A log that was cleared and refilled is shown anew, not appended to.
    g.form->Memo1.clear();
    // No refresh runs between the clear and this add, so the window never sees an empty log. It
    // goes straight from two shown lines to a single different one and must notice that from the
    // content.
    g.form->Memo1.add("Erase OK!");
    g.settle();
    EXPECT_EQ(memo->toPlainText().toStdString(), "Erase OK!");

    g.form->Panel_Debug.visible = false;
    g.settle();
    EXPECT_FALSE(g.window->widget_for("Panel_Debug")->isVisible());
}

// The driver notice covers the whole window once the core gives it a place and shows it.
TEST(Binding, APanelGivenAPlaceLaterCoversWhatItIsGiven) {
    GuiFixture g;
    g.open({.Edition = 2});
    Panel& note = g.form->Panel1_note;
    note.caption = "USB driver changed, please un-plug USB cable and restart windows";
    note.left = note.top = 0;
    note.width = 300;
    note.height = 200;
    // Place, size, caption and visibility all change before one settle(), so the refresh has to
    // move the panel as well as show it.
    note.visible = true;
    g.settle();
    QWidget* panel = g.window->widget_for("Panel1_note");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->geometry(), QRect(0, 0, 300, 200));
    const auto labels = panel->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->text().toStdString(), note.caption);
}

TEST(Binding, ListsShowRowsAndTakeTheSelection) {
    GuiFixture g;
    g.open({.Edition = 1});
    auto* list = g.widget<QTreeWidget>("ListView_FAT_OUT");
    auto* tree = g.widget<QTreeWidget>("TreeView_FAT_OUT");
    ASSERT_TRUE(list && tree);

    ListView& lv = g.form->ListView_FAT_OUT;
    // An item's first text fills column 0 and its list fills the columns after it: "BMW" is in
    // column 0, "V2.1" in column 1 and "5" in column 2.
    lv.columns = {{"Brand", 150}, {"Version", 150}, {"Space", 45}};
    lv.items = {{"AUDI", {"V1.0", "3"}}, {"BMW", {"V2.1", "5"}}};
    // The tree is a flat list of texts with levels, and a level 1 node belongs to the level 0 node
    // before it. Europe therefore gets AUDI and BMW as children, and Asia is the second top item,
    // with none.
    g.form->TreeView_FAT_OUT.nodes = {{"Europe", 0}, {"AUDI", 1}, {"BMW", 1}, {"Asia", 0}};
    g.settle();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(1)->text(1).toStdString(), "V2.1");
    EXPECT_EQ(list->headerItem()->text(2).toStdString(), "Space");
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 2);

    // Selecting a row in the widget marks the matching model item at once, without settle(), and
    // must leave the other row alone.
    list->topLevelItem(1)->setSelected(true);
    EXPECT_TRUE(lv.items[1].selected);
    EXPECT_FALSE(lv.items[0].selected);

    // The core's selection reaches the list without rebuilding it.
    QTreeWidgetItem* first = list->topLevelItem(0);
    // A rebuilt list would hold new item objects, so finding the same pointer at row 0 after the
    // refresh shows that only the selection was passed on.
    lv.items[0].selected = true;
    g.settle();
    EXPECT_EQ(list->topLevelItem(0), first);
    EXPECT_TRUE(first->isSelected());

    // Last, as a folder chosen in the tree refills the list.
    tree->topLevelItem(0)->child(1)->setSelected(true);
    // Child 1 of Europe is BMW, which is index 2 in the flat node list: Europe 0, AUDI 1, BMW 2.
    EXPECT_TRUE(g.form->TreeView_FAT_OUT.nodes[2].selected);
}

TEST(Binding, WaitWindowFollowsItsModel) {
    GuiFixture g;
    g.open({.Edition = 2});
    QDialog& wait = g.window->wait_window();
    EXPECT_FALSE(wait.isVisible());

    g.form->Form_Wait.Show();
    g.form->Form_Wait.Label_WaitInfo.caption = "Erasing sector 3";
    g.form->Form_Wait.ProgressBar_Wait.position = 40;
    g.settle();
    EXPECT_TRUE(wait.isVisible());
    EXPECT_EQ(wait.windowTitle().toStdString(), Get_Message(MessageTable::A, 23, 0));
    EXPECT_EQ(wait.findChild<QLabel*>("Label_WaitInfo")->text().toStdString(), "Erasing sector 3");
    EXPECT_EQ(wait.findChild<QProgressBar*>("ProgressBar_Wait")->value(), 40);
    EXPECT_FALSE(wait.isModal());

    // The longest wait text fits whole.
    g.form->Form_Wait.Label_WaitInfo.caption = Get_Message(MessageTable::A, 43, 0);
    g.settle();
    const auto* label = wait.findChild<QLabel*>("Label_WaitInfo");
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
        << "\"" << label->text().toStdString() << "\" is cut";

    g.form->Form_Wait.Close();
    g.settle();
    EXPECT_FALSE(wait.isVisible());
}

TEST(Binding, EveryActionNamesAControlOfTheList) {
    GuiFixture g;
    g.open({.Edition = 0});
    // The tables refer to controls by name, so a misspelt name shows up here as a null widget. The
    // trace puts the name into the failure message, which would otherwise not tell which entry of
    // the loop failed.
    for (const gui::ControlAction& a : gui::control_actions()) {
        SCOPED_TRACE(std::string(a.control));
        EXPECT_NE(g.window->widget_for(a.control), nullptr);
        EXPECT_NE(a.handler, nullptr);
    }
    for (const gui::KeyAction& a : gui::key_actions()) {
        SCOPED_TRACE(std::string(a.control));
        EXPECT_NE(g.window->widget_for(a.control), nullptr);
        EXPECT_NE(a.handler, nullptr);
    }
    for (const gui::CellAction& a : gui::cell_actions()) {
        SCOPED_TRACE(std::string(a.control));
        EXPECT_NE(g.window->widget_for(a.control), nullptr);
        EXPECT_NE(a.handler, nullptr);
    }
}

TEST(Binding, TheReadButtonAndTheReadRangeRunTheirHandlers) {
    GuiFixture g;
    g.open({.Edition = 0});
    auto* read = g.widget<QPushButton>("Button_Read");
    auto* stop = g.widget<QSpinBox>("UpDown_ReadStopAddr");
    ASSERT_TRUE(read && stop);

    g.form->UpDown_ReadStopAddr.enabled = true;
    g.form->UpDown_ReadStopAddr.max = 0x3F;
    // The position starts away from 0 so that setting 0 below is a real change: a spin box signals
    // only when its value differs.
    g.form->UpDown_ReadStopAddr.position = 5;
    g.settle();
    stop->setValue(0);  // the stop at its minimum jumps to the maximum
    g.settle();
    EXPECT_EQ(g.form->UpDown_ReadStopAddr.position, 0x3F);
    EXPECT_EQ(stop->value(), 0x3F);

    // click() does nothing on a disabled button, so the model enables it first and settle()
    // carries that to the widget.
    g.form->Button_Read.enabled = true;
    g.settle();
    read->click();  // no card: the first sector delivers nothing
    g.settle();
    const auto& lines = g.form->Memo1.lines;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Read fail!!"), lines.end());
    EXPECT_EQ(g.core.dialogs.beeps, 3);
    // After a failed read the main window must take input again and the wait window must be gone,
    // or the user would be stuck.
    EXPECT_TRUE(g.form->Main_Window.enabled);
    EXPECT_FALSE(g.window->wait_window().isVisible());
}

TEST(Binding, TheInstallAndDeleteButtonsRunTheirHandlers) {
    GuiFixture g;
    g.open({.Edition = 1});
    TForm_MAIN& f = *g.form;
    f.Device_SectorCount = 64;
    f.FatHeader_OUT.EntryCount = 2;
    f.FatData_OUT.assign({fat_entry(2, "OBDII", 0, 2), fat_entry(2, "FORD", 2, 3)});
    f.ItemFAT_OUT();
    // Shown and enabled, as the editions that have them show them.
    for (Button* b : {&f.Button_Install, &f.Button_Copy2Card, &f.Button1, &f.Button_DEL})
        b->enabled = b->visible = true;
    for (const char* name : {"Button_Install", "Button_Copy2Card", "Button1"}) {
        SCOPED_TRACE(name);
        f.Panel_STEP3.visible = false;
        g.settle();
        auto* button = g.widget<QPushButton>(name);
        ASSERT_TRUE(button);
        button->click();  // nothing loaded: edition 1 shows the programming step
        g.settle();
        EXPECT_TRUE(f.Panel_STEP3.visible);
        EXPECT_TRUE(f.Button_Program.enabled);
    }
    auto* del = g.widget<QPushButton>("Button_DEL");
    ASSERT_TRUE(del);
    f.Button_DEL.enabled = true;  // the installs rebuilt the OUT list, which disabled it
    g.settle();
    del->click();  // the confirmation, answered No
    g.settle();
    EXPECT_EQ(g.core.dialogs.texts(),
              (std::vector<std::string>{"Remove2 items??\n\nOBDII V1.00\nFORD V1.00"}))
        << "nothing was selected: the question names what it chose";
    EXPECT_EQ(g.core.dialogs.boxes[0].kind, BoxKind::Confirmation);
    EXPECT_EQ(f.FatData_OUT[2].Kind, 2);
}

// Each load button opens the open-file dialog; cancelled, the load says so.
TEST(Binding, TheLoadButtonsOpenTheFileDialog) {
    struct Case {
        std::uint8_t edition;
        const char* button;
        Button TForm_MAIN::*model;
        const char* why;
    };
    const Case cases[] = {
        {kEditionCustomer, "Button2", &TForm_MAIN::Button2, "LOAD of the customer window"},
        {kEditionDebug, "Button_LoadFile", &TForm_MAIN::Button_LoadFile, "R&D LoadFile"},
        {kEditionDebug, "Button_CUST_LoadFile", &TForm_MAIN::Button_CUST_LoadFile,
         "R&D CUST LoadFile"},
        {kEditionRD, "Button_Cus_LoadFile", &TForm_MAIN::Button_Cus_LoadFile,
         "the step panel's load button"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        GuiFixture g;
        g.open({.Edition = c.edition});
        Button& model = g.form->*c.model;
        model.visible = model.enabled = true;
        g.settle();
        auto* button = g.widget<QPushButton>(c.button);
        ASSERT_NE(button, nullptr);
        button->click();
        g.settle();
        EXPECT_EQ(g.core.dialogs.file_requests.size(), 1u);
        EXPECT_EQ(g.form->StaticText_Status1.caption, "Load Cancel!");
    }
}

TEST(Binding, ReInitializeAsksFirst) {
    GuiFixture g;
    g.open({.Edition = kEditionDebug});
    g.form->Button_ReInitialize.visible = g.form->Button_ReInitialize.enabled = true;
    g.settle();
    auto* button = g.widget<QPushButton>("Button_ReInitialize");
    ASSERT_NE(button, nullptr);
    button->click();  // answered No: nothing is formatted
    g.settle();
    ASSERT_EQ(g.core.dialogs.boxes.size(), 1u);
    EXPECT_EQ(g.core.dialogs.boxes[0].buttons, BoxButtons::YesNo);
    EXPECT_TRUE(g.form->Main_Window.enabled);
}

// The station's serial entry: the tick and the typed serial enable Enter, which leads on to
// the login panel, the one screen shown.
TEST(Binding, TheStationsSerialEntryRunsItsHandlers) {
    GuiFixture g;
    g.open({.Edition = kEditionAutoUpdate});
    auto* tick = g.widget<QCheckBox>("CheckBox1");
    auto* serial = g.widget<QLineEdit>("Edit3");
    auto* enter = g.widget<QPushButton>("Button4");
    ASSERT_TRUE(tick && serial && enter);
    EXPECT_TRUE(g.window->widget_for("Panel2")->isVisible());
    EXPECT_FALSE(enter->isEnabled());

    tick->click();
    EXPECT_FALSE(enter->isEnabled()) << "no serial typed yet";
    serial->setText(QStringLiteral("0001601C"));
    // setText() does not emit textEdited, which Qt keeps for typing by the user, so the test emits
    // it itself to run the handler.
    emit serial->textEdited(serial->text());
    EXPECT_TRUE(enter->isEnabled());

    enter->click();
    g.settle();
    EXPECT_TRUE(g.window->widget_for("Panel3")->isVisible());
    EXPECT_FALSE(g.window->widget_for("Panel2")->isVisible());
}

TEST(Binding, TheStationsButtonsRunTheirHandlers) {
    struct Case {
        Panel TForm_MAIN::*shown;
        const char* button;
        bool driver_before, driver_after;  // Timer2
        std::uint8_t order_request;        // AutoUpdate_Order_Request after the click
        Panel TForm_MAIN::*then;
        const char* why;
    };
    const Case cases[] = {
        {&TForm_MAIN::Panel3, "Button5", false, true, 0, &TForm_MAIN::Panel3, "login: the driver"},
        {&TForm_MAIN::Panel4, "Button6", false, true, 1, &TForm_MAIN::Panel4, "YES: an order next"},
        {&TForm_MAIN::Panel4, "Button7", false, false, 0, &TForm_MAIN::Panel2,
         "NO: the serial entry"},
        {&TForm_MAIN::Panel1, "Button8", true, false, 0, &TForm_MAIN::Panel2,
         "next order: stopped"},
    };
    GuiFixture g;
    g.open({.Edition = kEditionAutoUpdate});
    TForm_MAIN& f = *g.form;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        AutoUpdate_Show(f, f.*c.shown);
        f.Button8.visible = true;
        f.Timer2.set_enabled(c.driver_before);
        g.settle();
        auto* button = g.widget<QPushButton>(c.button);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        button->click();
        g.settle();
        EXPECT_EQ(f.Timer2.enabled(), c.driver_after);
        EXPECT_EQ(f.auto_update().AutoUpdate_Order_Request, c.order_request);
        EXPECT_TRUE((f.*c.then).visible);
        EXPECT_TRUE(g.window->widget_for(c.button)->isVisible() == (c.then == c.shown));
    }
}

TEST(Binding, ClosingTheWindowIsSeen) {
    GuiFixture g;
    auto& window = g.open({.Edition = 2});
    EXPECT_FALSE(window.closed());
    // close() delivers the close event before it returns, so closed() can be read without
    // settle().
    window.close();
    EXPECT_TRUE(window.closed());
}

}  // namespace
}  // namespace kadexa::test
