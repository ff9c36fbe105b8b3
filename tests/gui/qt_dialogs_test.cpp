// The Qt dialogs: boxes answered while the program's loop keeps running, the file dialog's
// filters and choice, outside programs started without a shell.
#include "gui/qt_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <fstream>
#include <functional>

#include "core/app/event_loop.h"
#include "gui/file_filter.h"
#include "gui_fixture.h"
#include "support/temp_dir.h"

namespace kadexa::test {
namespace {

// A loop on virtual time that drives Qt, as the program's does.
class DialogFixture {
public:
    DialogFixture() {
        // Each turn of the loop can thus hand Qt its events, so a box is drawn and answered while
        // the program's own tasks and timers go on.
        loop.set_external_events([] { QCoreApplication::processEvents(); }, 10);
    }
    // Runs act on the box once one is open (the loop turns while the box waits).
    template <class Box>
    void when_open(std::function<void(Box&)> act) {
        // Must be called before the dialog is opened, since that call does not return until the
        // dialog is answered. The task is only queued here and first runs when the loop turns
        // inside that wait.
        loop.post([this, act] { poll<Box>(act, 0); });
    }

    // The order of these members matters: the loop keeps to the clock and the dialogs get a
    // pointer to the loop, so each must be built before the one that uses it and destroyed after
    // it.
    VirtualClock clock;
    EventLoop loop{clock};
    gui::QtDialogs dialogs{&loop};
    int timer_ticks = 0;

private:
    // Looks for an open modal dialog of type Box. The cast gives null both when none is open and
    // when it is of another type; then the look is posted again for a later turn, so the loop is
    // never blocked. Tries 0 to 999 post another, so after 1001 looks it gives up without running
    // act.
    template <class Box>
    void poll(std::function<void(Box&)> act, int tries) {
        if (auto* box = dynamic_cast<Box*>(QApplication::activeModalWidget())) {
            act(*box);
        } else if (tries < 1000) {
            loop.post([this, act, tries] { poll<Box>(act, tries + 1); });
        }
    }
};

TEST(QtDialogs, MessageBoxAnswersWhileTheLoopRuns) {
    DialogFixture f;
    Timer tick;
    tick.attach(f.loop, [&] { ++f.timer_ticks; });
    tick.set_interval(100);
    tick.set_enabled(true);
    f.when_open<QMessageBox>([&](QMessageBox& box) {
        EXPECT_EQ(box.text().toStdString(), "Do you want to exit??");
        f.clock.advance(350);  // time passes while the person reads
        // The click is posted, not made here, so that the loop goes on with the box still open
        // after the clock has moved and the timer can fall due.
        f.loop.post([&box] { box.button(QMessageBox::Yes)->click(); });
    });
    EXPECT_EQ(f.dialogs.message_box(BoxKind::Confirmation, "Kadexa", "Do you want to exit??",
                                    BoxButtons::YesNo),
              BoxAnswer::Yes);
    // The 350 covers three intervals of 100, but one tick is enough to show that the loop ran
    // behind the box.
    EXPECT_GE(f.timer_ticks, 1);

    f.when_open<QMessageBox>([](QMessageBox& box) { box.button(QMessageBox::No)->click(); });
    EXPECT_EQ(f.dialogs.message_box(BoxKind::Warning, "Kadexa", "Overwrite", BoxButtons::YesNo),
              BoxAnswer::No);

    f.when_open<QMessageBox>([](QMessageBox& box) {
        EXPECT_EQ(box.icon(), QMessageBox::Critical);
        box.button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(f.dialogs.message_box(BoxKind::Error, "Kadexa", "file exception 5!!", BoxButtons::Ok),
              BoxAnswer::Ok);
}

// Enter takes the box's default, Esc says No; a confirmation defaults to No.
TEST(QtDialogs, EnterAndEscAnswerBoxes) {
    struct Case {
        BoxKind kind;
        Qt::Key key;
        BoxButtons buttons;
        BoxAnswer answer;
        const char* why;
    };
    // The first and third rows differ only in the kind of box, which alone turns Enter from Yes to
    // No. With a single Ok button, Esc has no other answer to give.
    constexpr Case cases[] = {
        {BoxKind::Information, Qt::Key_Return, BoxButtons::YesNo, BoxAnswer::Yes,
         "a question: Enter is Yes"},
        {BoxKind::Information, Qt::Key_Escape, BoxButtons::YesNo, BoxAnswer::No, "Esc is No"},
        {BoxKind::Confirmation, Qt::Key_Return, BoxButtons::YesNo, BoxAnswer::No,
         "what cannot be undone: Enter is No"},
        {BoxKind::Confirmation, Qt::Key_Escape, BoxButtons::YesNo, BoxAnswer::No, "Esc is No"},
        {BoxKind::Error, Qt::Key_Return, BoxButtons::Ok, BoxAnswer::Ok, "a notice: Enter is OK"},
        {BoxKind::Error, Qt::Key_Escape, BoxButtons::Ok, BoxAnswer::Ok, "Esc closes it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        DialogFixture f;
        // Shows that the answer came from the key press, and not from a call that returned without
        // opening a box.
        bool answered = false;
        f.when_open<QMessageBox>([&](QMessageBox& box) {
            answered = true;
            // Sent to the box itself and not to a button, so the box has to find its own default
            // or escape button.
            QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
            QApplication::sendEvent(&box, &press);
        });
        EXPECT_EQ(f.dialogs.message_box(c.kind, "Kadexa", "Remove3 items??", c.buttons), c.answer);
        EXPECT_TRUE(answered);
    }
}

// A cancelled box gives nullopt, which callers can tell from an empty text that was accepted.
TEST(QtDialogs, InputBoxGivesTheTextOrNothing) {
    DialogFixture f;
    f.when_open<QInputDialog>([](QInputDialog& d) {
        EXPECT_EQ(d.textValue().toStdString(), "old");
        d.setTextValue(QStringLiteral("KDX123"));
        d.accept();
    });
    EXPECT_EQ(f.dialogs.input_box("Kadexa", "User ID", "old"), "KDX123");

    f.when_open<QInputDialog>([](QInputDialog& d) { d.reject(); });
    EXPECT_EQ(f.dialogs.input_box("Kadexa", "User ID", ""), std::nullopt);
}

TEST(QtDialogs, PasswordBoxHidesWhatIsTyped) {
    DialogFixture f;
    f.when_open<QInputDialog>([](QInputDialog& d) {
        EXPECT_EQ(d.textEchoMode(), QLineEdit::Password);
        EXPECT_TRUE(d.textValue().isEmpty());
        // The & and = must come back unchanged: the dialog neither escapes nor cuts the text.
        d.setTextValue(QStringLiteral("s&e=cret"));
        d.accept();
    });
    EXPECT_EQ(f.dialogs.password_box("Customer Info", "Please input User password:"), "s&e=cret");
    f.when_open<QInputDialog>([](QInputDialog& d) { d.reject(); });
    EXPECT_EQ(f.dialogs.password_box("Customer Info", "Password"), std::nullopt);
}

TEST(QtDialogs, FileDialogUsesTheProgramsFiltersAndReportsTheChoice) {
    DialogFixture f;
    TempDir dir;
    // Each temporary stream closes at the end of its statement, so both files exist before the
    // dialog opens; ExistingFiles accepts no others.
    for (const char* name : {"one.bn", "two.BIN"}) std::ofstream(dir.path() + name) << "x";
    OpenFileRequest request;
    request.filter = "Korvelin binary |*.bn|Binary |*.bin";
    // Filters are counted from 1, so 2 is the Binary one, which the dialog must show as selected.
    request.filter_index = 2;
    request.initial_dir = dir.path();
    request.multi_select = true;

    f.when_open<QFileDialog>([&](QFileDialog& d) {
        EXPECT_EQ(d.nameFilters(), (QStringList{"Korvelin binary (*.bn)", "Binary (*.bin)"}));
        EXPECT_EQ(d.selectedNameFilter().toStdString(), "Binary (*.bin)");
        EXPECT_EQ(d.fileMode(), QFileDialog::ExistingFiles);
        // Changes the filter from the one requested, so the index 1 checked below can only come
        // from the person's choice and not from the request.
        d.selectNameFilter(QStringLiteral("Korvelin binary (*.bn)"));
        d.selectFile(QString::fromStdString(dir.path() + "one.bn"));
        // accept is protected in QFileDialog but public in QDialog. It is virtual, so the call
        // through the base still runs the file dialog's own version.
        static_cast<QDialog&>(d).accept();
    });
    const auto chosen = f.dialogs.open_file(request);
    ASSERT_TRUE(chosen.has_value());
    ASSERT_EQ(chosen->files.size(), 1u);
    EXPECT_EQ(chosen->files[0], dir.path() + "one.bn");
    EXPECT_EQ(chosen->filter_index, 1);

    f.when_open<QFileDialog>([](QFileDialog& d) { d.reject(); });
    EXPECT_EQ(f.dialogs.open_file(request), std::nullopt);
}

TEST(QtDialogs, ProgramsRunWithoutAShell) {
    DialogFixture f;
    struct Case {
        const char* program;
        std::vector<std::string> args;
        int exit_code;
        const char* why;
    };
    // With sh -c, the argument after the script becomes $0, so exit $0 returns 7 only if "7"
    // arrived as an argument of its own. A shell reading "; exit 5" would end with 5, whereas echo
    // just prints it and ends with 0. A failed start is reported as -1.
    const Case cases[] = {
        {"/bin/sh", {"-c", "exit 3"}, 3, "the program's exit code comes back"},
        {"/bin/sh", {"-c", "exit $0", "7"}, 7, "arguments arrive one by one"},
        {"/bin/echo", {"; exit 5"}, 0, "no shell reads the arguments"},
        {"/nonexistent/program", {}, -1, "a program that cannot start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(f.dialogs.run_and_wait(c.program, c.args, "/"), c.exit_code);
    }
}

TEST(FileFilter, ProgramFilterTextBecomesQtFilters) {
    struct Case {
        const char* filter;
        std::vector<std::string> expected;
        const char* why;
    };
    // The text is a run of name|pattern pairs. The bar decides the odd cases: "Name only" has
    // none, so no pattern follows and it is dropped, while "All |" has an empty pattern, which
    // becomes *. Semicolons between patterns turn into the spaces Qt expects, and the blank before
    // the bar is not doubled in the result.
    const Case cases[] = {
        {"Korvelin binary |*.bn|Korvelin binary2 |*.bn2|Motorala S-Record |*.hx|Binary |*.bin",
         {"Korvelin binary (*.bn)", "Korvelin binary2 (*.bn2)", "Motorala S-Record (*.hx)",
          "Binary (*.bin)"},
         "the file manager's four filters"},
        {"Motorala S-Record |*.HX;*.CHX",
         {"Motorala S-Record (*.HX *.CHX)"},
         "several patterns in one filter"},
        {"", {}, "no filter"},
        {"Name only", {}, "a name without a pattern is dropped"},
        {"A |*.a|B", {"A (*.a)"}, "a trailing name without a pattern is dropped"},
        {"|*.x", {"*.x (*.x)"}, "a pattern without a name is named by itself"},
        {"All |", {"All (*)"}, "an empty pattern matches every file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(gui::qt_name_filters(c.filter), c.expected);
    }
}

}  // namespace
}  // namespace kadexa::test
