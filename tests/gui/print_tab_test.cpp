// The print tab in the window: a simulated generation-VI card with two screenshots under
// PrintScreen, listed by folder; printing them to a stand-in customer-records program that
// records its requests, and deleting one; a screenshot for people to look at.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "device/device_fixture.h"
#include "gui/main_window.h"
#include "gui_fixture.h"
#include "support/card_image_builder.h"

namespace kadexa::test {
namespace {

namespace fs = std::filesystem;
// Takes pictures on a simulated card through the print tab: listing, printing and deleting. SetUp
// builds the card's content with the form's own functions, so the tab reads what the program
// itself wrote. Printing starts a small shell script installed in the customer program's place,
// which logs a copy of each request and answers it. The test then reads that log and the recorded
// dialogs. Storage is counted in units of kUnit bytes, and a picture takes whole units.
constexpr std::size_t kUnit = 65536;

// Keeps each request as log/N.txt and answers it: customer C042, then "ok".
constexpr const char* kCrmScript = R"sh(#!/bin/sh
log="$1"
n=$(ls "$log" | wc -l)
cp CRMREQ.txt "$log/$n.txt"
case "$(head -n 1 CRMREQ.txt)" in
  1) printf 'C042\nAnn Lee\n' > CRMOUT.txt ;;
  *) echo ok > CRMOUT.txt ;;
esac
)sh";

struct Picture {
    const char* name;
    std::size_t bytes;
    const char* space;  // as the list shows it
};
// The space shown is the size rounded up to units: 768000 / 65536 is 11.7, so 12, and 192000 /
// 65536 is 2.9, so 3.
constexpr Picture kPictures[] = {{"scr_0001.raw15", 768000, "12Units"},
                                 {"scr_0002.raw4", 192000, "3Units"}};

// Gives an empty string when the file cannot be opened or is empty.
std::string first_line(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// Searches column 0 for the exact text, inside folders too, and gives the first match, or null if
// there is none.
QTreeWidgetItem* find_row(QTreeWidget* view, const char* text) {
    const auto found =
        view->findItems(QString::fromUtf8(text), Qt::MatchExactly | Qt::MatchRecursive, 0);
    return found.isEmpty() ? nullptr : found.front();
}

// Owns the simulated device and the window on its form. The form belongs to dev, so the window is
// released in TearDown, while the form still exists.
class PrintTab : public ::testing::Test {
protected:
    DeviceFixture dev;
    TForm_MAIN* form = nullptr;
    std::unique_ptr<gui::KadexaWindow> window;
    std::string log;

    // The customer edition with the card detected and the pictures written to it.
    void SetUp() override {
        dev.card("COM1", 6);
        form = &dev.window("COM1", {.Edition = 2});
        window = std::make_unique<gui::KadexaWindow>(*form);
        window->open();
        ASSERT_TRUE(form->Function_Detect());
        for (const Picture& p : kPictures) {
            // Adding kUnit - 1 before dividing rounds up, so a part-filled last unit counts:
            // 768000 bytes give 12.
            const auto units = static_cast<std::uint32_t>((p.bytes + kUnit - 1) / kUnit);
            // Must be read before the resize below, as the picture starts where the image ends
            // now. From an empty image the first starts at unit 0 and the second at unit 12.
            const auto first = static_cast<std::uint32_t>(form->Load_Image.size() / kUnit);
            form->Load_Image.resize(form->Load_Image.size() + units * kUnit, 0x5A);
            // The count is raised before it is used as the index, so a new entry sits at the index
            // equal to the new count, and that number is what is picked for adding below.
            form->FatData_IN[static_cast<std::size_t>(++form->FatCount_IN)] =
                fat_entry(2, p.name, first, units, "PrintScreen", "");
            const std::uint16_t picked[] = {static_cast<std::uint16_t>(form->FatCount_IN)};
            ASSERT_TRUE(form->KDX6_Function_FATADD(picked)) << p.name;
        }
        ASSERT_TRUE(form->KDX6_Function_Program());
        ASSERT_TRUE(form->KDX6_Write_Both_Tables());
        form->KDX6_Build_FAT_OUT_UI();
        form->ItemFAT_OUT();
        form->ProgressBar6.position = 0;  // the scan tool took the pictures, not a run of ours
        install_crm();
        // Boxes raised while the card was prepared are dropped, so a test sees only those of its
        // own steps.
        dev.dialogs.boxes.clear();
        settle();
    }
    void TearDown() override { window.reset(); }

    void install_crm() {
        const std::string crm = dev.data.path() + "CRM/";
        log = dev.data.path() + "crm_log";
        fs::create_directories(crm);
        fs::create_directories(log);
        const std::string script = dev.data.path() + "crm.sh";
        // The stream is a temporary, closed at the end of the statement, so the script is complete
        // on disk before anything runs it.
        std::ofstream(script) << kCrmScript;
        const std::string program = crm + "CRM";
        // This wrapper hands the log folder to the script as its first argument, quoted in case
        // the path has spaces. A file made by a stream is not executable, hence the mode set next.
        std::ofstream(program) << "#!/bin/sh\nexec sh '" << script << "' '" << log << "'\n";
        ::chmod(program.c_str(), 0755);
    }
    // The script names a request after the number of files already in the log, so numbering starts
    // at 0 and the first missing number ends the list. Only the first line, the request's kind, is
    // returned.
    std::vector<std::string> requests() const {
        std::vector<std::string> r;
        for (int n = 0; fs::exists(log + "/" + std::to_string(n) + ".txt"); ++n)
            r.push_back(first_line(log + "/" + std::to_string(n) + ".txt"));
        return r;
    }
    void settle() { settle_window(*window); }
    template <class W>
    W* widget(const char* control) {
        return window_widget<W>(*window, control);
    }
    // An ASSERT that fails here leaves only this function, and the calling test goes on. The state
    // is checked first because click() does nothing on a disabled button.
    void click(const char* button) {
        auto* b = widget<QPushButton>(button);
        ASSERT_NE(b, nullptr) << button;
        ASSERT_TRUE(b->isVisible() && b->isEnabled()) << button;
        b->click();
        settle();
    }
};

TEST_F(PrintTab, PicturesAreListedPrintedAndDeletedFromTheTab) {
    auto* tabs = widget<QTabWidget>("PageControl_KDX");
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentWidget(window->widget_for("TabSheet_Print"));  // choosing the tab lists them
    settle();
    auto* tree = widget<QTreeWidget>("TreeView_FAT_PrintScreen");
    auto* list = widget<QTreeWidget>("ListView_FAT_PrintScreen");
    ASSERT_TRUE(tree && list);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0).toStdString(), "ROOT");
    ASSERT_EQ(list->columnCount(), 3);
    EXPECT_EQ(list->headerItem()->text(0).toStdString(), "Vehicle brand");
    EXPECT_EQ(list->headerItem()->text(1).toStdString(), "Version information");
    EXPECT_EQ(list->headerItem()->text(2).toStdString(), "Space");
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    ASSERT_EQ(list->topLevelItemCount(), 1) << "the top shows the folder";
    EXPECT_EQ(list->topLevelItem(0)->text(0).toStdString(), "[PrintScreen]");
    EXPECT_EQ(list->topLevelItem(0)->text(1).toStdString(), "2 files");

    QTreeWidgetItem* folder = find_row(tree, "PrintScreen");
    ASSERT_NE(folder, nullptr);
    tree->setCurrentItem(folder);  // the tree's choice fills the list
    settle();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    for (const Picture& p : kPictures) {
        SCOPED_TRACE(p.name);
        QTreeWidgetItem* row = find_row(list, p.name);
        ASSERT_NE(row, nullptr);
        // Extended selection lets the second row be added while the first stays selected, so both
        // pictures are printed below.
        row->setSelected(true);
        EXPECT_EQ(row->text(2).toStdString(), p.space);
    }
    settle();
    const QString dir = QStringLiteral(KADEXA_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    const QPixmap shot = window->grab();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(dir + QStringLiteral("/print_tab.png")));

    click("Button_printscreen");
    EXPECT_EQ(requests(), (std::vector<std::string>{"1", "2", "2", "3"}))
        << "one customer, both pictures filed, one closing request";
    EXPECT_TRUE(dev.dialogs.boxes.empty()) << dev.dialogs.texts().front();

    list->clearSelection();
    // The row is looked up again, since an item pointer from before the printing would dangle if
    // the list had been refilled.
    ASSERT_NE(find_row(list, kPictures[0].name), nullptr);
    find_row(list, kPictures[0].name)->setSelected(true);
    // Deleting asks first, and Yes is the scripted answer to that one question.
    dev.dialogs.answers = {BoxAnswer::Yes};
    click("Button_printscreen_delete");
    ASSERT_FALSE(dev.dialogs.boxes.empty());
    // The number in the question is the count of selected rows, 1 here. No box was open after
    // printing, so the first one recorded is this question.
    EXPECT_EQ(dev.dialogs.boxes.front().text, "Remove1 items??");
    ASSERT_EQ(list->topLevelItemCount(), 1) << "the other picture stays in its folder";
    EXPECT_EQ(list->topLevelItem(0)->text(0).toStdString(), kPictures[1].name);
}

}  // namespace
}  // namespace kadexa::test
