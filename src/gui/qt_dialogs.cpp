// The Dialogs port on Qt: message, input and file boxes, beep, browser and outside programs.
#include "gui/qt_dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QStringList>
#include <QUrl>

#include "core/app/event_loop.h"
#include "gui/file_filter.h"
#include "gui/qt_text.h"

namespace kadexa::gui {

namespace {

// Builds each box on the stack with the active window as its parent, hands it to run_modal and
// reads its fields only after that returns. With an EventLoop, run_modal pumps it in short turns
// until the box reports its end; without one it falls back on Qt's nested loop. run_and_wait makes
// the same choice while an outside program runs. Texts pass through to_qt on the way in and
// from_qt on the way out, and a cancelled input or file box becomes nullopt.
constexpr int kPumpMs = 10;

QMessageBox::Icon icon_for(BoxKind kind) {
    switch (kind) {
        case BoxKind::Information:
            return QMessageBox::Information;
        case BoxKind::Warning:
            return QMessageBox::Warning;
        case BoxKind::Error:
            return QMessageBox::Critical;
        case BoxKind::Confirmation:
            return QMessageBox::Question;
    }
    // Reached only by a value that matches none of the cases; the switch has no default, so a
    // compiler can warn when a new kind is added.
    return QMessageBox::NoIcon;
}

}  // namespace

int QtDialogs::run_modal(QDialog& dialog) {
    if (!loop_) return dialog.exec();
    bool finished = false;
    int result = QDialog::Rejected;
    // Connected before the box opens, because this signal is the only thing that ends the pumping
    // loop below. The lambda writes to locals, so the function must not return before it has
    // fired.
    QObject::connect(&dialog, &QDialog::finished, &dialog, [&](int r) {
        finished = true;
        result = r;
    });
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.open();
    while (!finished) loop_->pump(kPumpMs);
    return result;
}

BoxAnswer QtDialogs::message_box(BoxKind kind, const std::string& title, const std::string& text,
                                 BoxButtons buttons) {
    QMessageBox box(
        icon_for(kind), to_qt(title), to_qt(text),
        buttons == BoxButtons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
        QApplication::activeWindow());
    if (buttons == BoxButtons::YesNo) {
        // Enter takes the default and Esc says No; a confirmation of what cannot be undone
        // defaults to No, so that a stray Enter changes nothing.
        box.setDefaultButton(kind == BoxKind::Confirmation ? QMessageBox::No : QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
    }
    const int r = run_modal(box);
    if (buttons == BoxButtons::Ok) return BoxAnswer::Ok;
    // Closing the box without choosing counts as No: nothing is done on a guess.
    return r == QMessageBox::Yes ? BoxAnswer::Yes : BoxAnswer::No;
}

std::optional<std::string> QtDialogs::input_box(const std::string& title, const std::string& prompt,
                                                const std::string& initial) {
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(to_qt(title));
    dialog.setLabelText(to_qt(prompt));
    dialog.setTextValue(to_qt(initial));
    if (run_modal(dialog) != QDialog::Accepted) return std::nullopt;
    return from_qt(dialog.textValue());
}

std::optional<std::string> QtDialogs::password_box(const std::string& title,
                                                   const std::string& prompt) {
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(to_qt(title));
    dialog.setLabelText(to_qt(prompt));
    dialog.setTextEchoMode(QLineEdit::Password);
    if (run_modal(dialog) != QDialog::Accepted) return std::nullopt;
    return from_qt(dialog.textValue());
}

std::optional<OpenFileResult> QtDialogs::open_file(const OpenFileRequest& request) {
    QFileDialog dialog(QApplication::activeWindow(), to_qt(request.title),
                       to_qt(request.initial_dir));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(request.multi_select ? QFileDialog::ExistingFiles
                                            : QFileDialog::ExistingFile);
    QStringList filters;
    for (const std::string& f : qt_name_filters(request.filter)) filters << to_qt(f);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // The request counts filters from 1: filter_index 2 selects filters[1]. An index of 0 or
        // one past the end selects nothing, and the dialog keeps its own default.
        const int i = request.filter_index - 1;
        if (i >= 0 && i < filters.size()) dialog.selectNameFilter(filters[i]);
    }
    if (run_modal(dialog) != QDialog::Accepted) return std::nullopt;
    OpenFileResult result;
    for (const QString& f : dialog.selectedFiles()) result.files.push_back(from_qt(f));
    const qsizetype chosen = filters.indexOf(dialog.selectedNameFilter());
    // Goes back to counting from 1, so position 1 is returned as 2. If the dialog's filter is not
    // in the list, as when no filters were given, the caller gets its own index back.
    result.filter_index = chosen >= 0 ? static_cast<int>(chosen) + 1 : request.filter_index;
    return result;
}

void QtDialogs::beep() {
    QApplication::beep();
}

bool QtDialogs::open_url(const std::string& url) {
    return QDesktopServices::openUrl(QUrl(to_qt(url)));
}

int QtDialogs::run_and_wait(const std::string& program, const std::vector<std::string>& args,
                            const std::string& dir) {
    QProcess process;
    QStringList arguments;
    for (const std::string& a : args) arguments << to_qt(a);
    if (!dir.empty()) process.setWorkingDirectory(to_qt(dir));
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(to_qt(program), arguments);
    // -1 stands for a program that did not start, and further down for one that crashed; otherwise
    // the result is the program's own exit code.
    if (!process.waitForStarted()) return -1;
    if (loop_) {
        // Looks without blocking, so the wait ends even if Qt's events are not pumped.
        while (!process.waitForFinished(0) && process.state() != QProcess::NotRunning)
            loop_->pump(kPumpMs);
    } else {
        // -1 turns off Qt's default time limit of 30 seconds, so a long-running program is waited
        // for to its end.
        process.waitForFinished(-1);
    }
    if (process.exitStatus() != QProcess::NormalExit) return -1;
    return process.exitCode();
}

}  // namespace kadexa::gui
