// The window end to end: a real KadexaWindow with Qt's own boxes and file dialog, on real time
// over a pty to kadexa-sim, and a driver that answers each box as a person would.
// Example: WindowSession s(sim.link(), {.Edition = 2}); s.open(); s.pump_until(detected, 20000);
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/app/clock.h"
#include "core/app/event_loop.h"
#include "core/device/port_list.h"
#include "core/device/udev_notifier.h"
#include "core/link/termios_port.h"
#include "core/window/tform_main.h"
#include "gui/main_window.h"
#include "gui/qt_dialogs.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/test_platform.h"

namespace kadexa::e2e {

inline const std::string kSimProgram = std::string(KADEXA_BINARY_DIR) + "/src/sim/kadexa-sim";

// A kadexa-sim that can be pulled and plugged in again on the same image and link path.
class PluggableCard {
public:
    PluggableCard(std::vector<std::string> args, std::string link)
        : args_(std::move(args)), link_(std::move(link)) {
        args_.insert(args_.end(), {"--link", link_});
    }
    bool plug() {
        sim_ = std::make_unique<test::ChildProcess>(kSimProgram, args_);
        pty_ = sim_->first_line(5000);
        return pty_.rfind("/dev/", 0) == 0;
    }
    // As a person pulling the cable: the pty and its link go away.
    void pull() {
        if (sim_) sim_->stop(SIGTERM, 3000);
        sim_.reset();
    }
    const std::string& link() const { return link_; }
    const std::string& pty() const { return pty_; }

private:
    std::vector<std::string> args_;
    std::string link_, pty_;
    std::unique_ptr<test::ChildProcess> sim_;
};

// Answers the modal boxes as they open. A step gets the box and says whether it was its box;
// a box no step takes is answered No (or OK) and noted as unexpected.
class BoxDriver {
public:
    using Step = std::function<bool(QDialog&)>;

    void expect(Step step) { steps_.push_back(std::move(step)); }
    // Looks for a new modal box and answers it.
    void look() {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (box == nullptr || box->property("answered").toBool()) return;
        box->setProperty("answered", true);
        texts.push_back(text_of(*box));
        if (!steps_.empty() && steps_.front()(*box)) {
            steps_.pop_front();
            return;
        }
        unexpected.push_back(texts.back());
        if (auto* m = qobject_cast<QMessageBox*>(box)) {
            QAbstractButton* b = m->button(QMessageBox::No);
            if (b == nullptr) b = m->button(QMessageBox::Ok);
            if (b != nullptr) QTimer::singleShot(0, b, &QAbstractButton::click);
            return;
        }
        QTimer::singleShot(0, box, &QDialog::reject);
    }
    bool done() const { return steps_.empty(); }

    static std::string text_of(QDialog& box) {
        if (auto* m = qobject_cast<QMessageBox*>(&box)) return m->text().toStdString();
        if (qobject_cast<QFileDialog*>(&box)) return "(file dialog)";
        for (auto* l : box.findChildren<QLabel*>())
            if (!l->text().isEmpty()) return l->text().toStdString();
        return "(box)";
    }

    std::vector<std::string> texts;       // every box, in order
    std::vector<std::string> unexpected;  // those no step took

private:
    std::deque<Step> steps_;
};

// A step that presses the button of a message box whose text contains part.
inline BoxDriver::Step answer_box(std::string part, QMessageBox::StandardButton button) {
    return [part, button](QDialog& d) {
        auto* m = qobject_cast<QMessageBox*>(&d);
        if (m == nullptr || m->text().toStdString().find(part) == std::string::npos) return false;
        QAbstractButton* b = m->button(button);
        if (b == nullptr) return false;
        QTimer::singleShot(0, b, &QAbstractButton::click);
        return true;
    };
}

// A step that chooses files in Qt's own file dialog as a person does: their names typed
// into the name field (quoted, for several), then Open. before runs first (a screenshot).
inline BoxDriver::Step choose_files(std::vector<std::string> names,
                                    std::function<void(QDialog&)> before = {}) {
    return [names, before](QDialog& d) {
        auto* dialog = qobject_cast<QFileDialog*>(&d);
        if (dialog == nullptr) return false;
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (edit == nullptr) return false;
        QString typed;
        for (const std::string& n : names)
            typed += (typed.isEmpty() ? "\"" : " \"") + QString::fromStdString(n) + "\"";
        edit->setText(typed);
        if (before) before(d);
        QTimer::singleShot(0, dialog, &QDialog::accept);
        return true;
    };
}

// One window of an edition on a port path, with Qt's boxes, driven by a person's events.
class WindowSession {
public:
    WindowSession(const std::string& port, BuildSettings build) {
        notifier_ = std::make_unique<UdevNotifier>(loop, split_port_names(port), 100);
        Platform p = world_.make(clock, loop, dialogs, &comm, data_.path(), config_.path());
        p.port_facts = system_port_facts;
        p.port_names = port;
        p.only_named_ports = true;
        // Further ports for probing several at once (the station's search for its cards).
        p.make_port = [this] { return std::make_unique<TermiosPort>(loop); };
        p.notifier = notifier_.get();
        p.screen = {1920, 1080};
        form = std::make_unique<TForm_MAIN>(build, p);
        window = std::make_unique<gui::KadexaWindow>(*form);
    }
    ~WindowSession() {
        if (opened_) {
            window->close();
            pump_until([&] { return window->closed(); }, 2000);
            form->FormClose();
        }
        loop.set_external_events(nullptr, 0);
        window.reset();
        form.reset();
        comm.close();
    }

    // Opens the window as the program does; the loop drives Qt and the box driver.
    void open() {
        loop.set_external_events(
            [this] {
                window->refresh();
                QCoreApplication::processEvents();
                boxes.look();
                if (watch) watch();
            },
            10);
        window->open();
        form->FormShow();
        opened_ = true;
    }
    bool pump_until(const std::function<bool()>& done, int timeout_ms) {
        return loop.pump_until(done, loop.now_ms() + static_cast<std::uint64_t>(timeout_ms));
    }
    // Clicks a control's button from the event loop, as a person's click arrives.
    bool click(const char* control) {
        auto* b = qobject_cast<QAbstractButton*>(window->widget_for(control));
        if (b == nullptr || !b->isVisible() || !b->isEnabled()) return false;
        QTimer::singleShot(0, b, &QAbstractButton::click);
        return true;
    }
    std::string text(const char* control) const {
        QWidget* w = window->widget_for(control);
        if (auto* l = qobject_cast<QLabel*>(w)) return l->text().toStdString();
        if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text().toStdString();
        return {};
    }
    // Saves what the window (or a box over it) shows as build/screenshots/e2e/name.png.
    static void shot(QWidget& w, const std::string& name) {
        const QString dir = QStringLiteral(KADEXA_BINARY_DIR "/screenshots/e2e");
        QDir().mkpath(dir);
        QCoreApplication::processEvents();
        w.grab().save(dir + "/" + QString::fromStdString(name) + ".png");
    }
    void shot(const std::string& name) {
        window->refresh();
        shot(*window, name);
    }
    std::string data_dir() const { return data_.path(); }

    RealClock clock;
    EventLoop loop{clock};
    gui::QtDialogs dialogs{&loop};
    TermiosPort comm{loop};
    BoxDriver boxes;
    std::function<void()> watch;  // called on every turn of the loop
    std::unique_ptr<TForm_MAIN> form;
    std::unique_ptr<gui::KadexaWindow> window;

private:
    test::TempDir data_, config_;
    test::TestPlatform world_;
    std::unique_ptr<UdevNotifier> notifier_;
    bool opened_ = false;
};

}  // namespace kadexa::e2e
