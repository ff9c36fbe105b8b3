// Building the widget tree from the control list, refreshing it, and handing actions back.
#include "gui/main_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <map>
#include <string>

#include "gui/card_map_strip.h"
#include "gui/container_views.h"
#include "gui/control_actions.h"
#include "gui/panel_recipes.h"
#include "gui/placed_layout.h"
#include "gui/qt_text.h"
#include "gui/view_factory.h"
#include "gui/wait_window.h"
#include "gui/window_icon.h"
#include "gui/window_keys.h"

namespace kadexa::gui {

namespace {

constexpr int kTitleAndTaskBar = 60;  // what a window's frame and the desktop's bars take

}  // namespace

KadexaWindow::KadexaWindow(TForm_MAIN& form) : form_(form) {
    setObjectName(QStringLiteral("Main_Window"));
    setWindowIcon(kadexa_icon());
    setAcceptDrops(true);
    QApplication::instance()->installEventFilter(this);
    auto* central = new QWidget;
    setCentralWidget(central);
    root_ = std::make_unique<PlacedChildren>(central);
    root_->layout().setContentsMargins(0, 0, 0, 0);  // the page control fills the window
    build();
    card_map_ = CardMapStrip::attach(widget_for("ListView_FAT_OUT"), form_);
    wait_ = std::make_unique<WaitWindow>(form_.Form_Wait, this);
    add_window_keys(*this, form_.Edition);
    refresh();
}

KadexaWindow::~KadexaWindow() {
    // Tearing the widgets down must not come back as user actions on a half-gone window.
    for (const auto& v : views_)
        if (v->widget()) v->widget()->blockSignals(true);
    wait_.reset();
    delete takeCentralWidget();
}

void KadexaWindow::build() {
    struct Entry {
        ControlView* view;
        std::string parent;
    };
    std::vector<Entry> entries;
    std::map<std::string, ControlView*, std::less<>> by_name;
    const auto add_view = [&](const char* name, ControlKind kind, std::string parent,
                              Control& control) {
        auto view = make_view(name, kind, control);
        if (view->widget()) view->widget()->setObjectName(QString::fromUtf8(name));
        view->on_user_action([this](ControlView& v, UserEvent e) { return dispatch(v, e); });
        if (auto* pc = dynamic_cast<PageControlView*>(view.get())) page_controls_.push_back(pc);
        by_name.try_emplace(name, view.get());  // the control's own place comes first
        entries.push_back({view.get(), std::move(parent)});
        views_.push_back(std::move(view));
    };
    form_.for_each_control(
        [&](const char* name, ControlKind kind, const char* parent, Control& control) {
            add_view(name, kind, parent, control);
            for (const SecondPlace& p : second_places())
                if (p.control == name) add_view(name, kind, std::string(p.panel), control);
        });
    // Attached in list order once all exist, so a child may be listed before its parent.
    for (const Entry& e : entries) {
        const auto found = by_name.find(e.parent);
        ChildLayout* host = found != by_name.end() && found->second->children()
                                ? found->second->children()
                                : root_.get();
        e.view->set_placement(host);
        host->add(*e.view);
    }
    for (const auto& v : views_)
        if (ChildLayout* c = v->children()) c->finish();
}

QWidget* KadexaWindow::widget_for(std::string_view control) const {
    for (const auto& v : views_)
        if (v->name() == control) return v->widget();
    return nullptr;
}

void KadexaWindow::refresh() {
    if (refreshing_) return;
    refreshing_ = true;
    for (const auto& v : views_) v->refresh();
    if (card_map_) card_map_->refresh();
    show_form(first_);
    wait_->refresh();
    first_ = false;
    refreshing_ = false;
    load_outside_files_when_ready();
}

bool KadexaWindow::press(std::string_view control, bool shown_only) {
    if (shown_only) {
        auto* button = qobject_cast<QAbstractButton*>(widget_for(control));
        if (!button || !button->isVisible() || !button->isEnabled()) return false;
        button->click();
        return true;
    }
    if (!form_.Main_Window.enabled || form_.Operation_Busy) return false;
    for (const auto& v : views_)
        if (v->name() == control) return dispatch(*v, UserEvent::Click);
    return false;
}

void KadexaWindow::take_files(const std::vector<std::string>& paths) {
    outside_files_.add(paths);
    load_outside_files_when_ready();
}

// Loads from the event loop rather than inside refresh(), so the window keeps refreshing
// while the load's boxes are open.
void KadexaWindow::load_outside_files_when_ready() {
    if (outside_files_.empty() || load_posted_ || !OutsideFiles::ready(form_)) return;
    load_posted_ = true;
    QTimer::singleShot(0, this, [this] {
        load_posted_ = false;
        if (outside_files_.load(form_)) refresh();
    });
}

// The style draws the focus mark only after a key moved the focus; a mouse user who then goes
// on with the keyboard must see it too, so every focus change in the window keeps it shown.
bool KadexaWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this && !testAttribute(Qt::WA_KeyboardFocusChange)) {
            setAttribute(Qt::WA_KeyboardFocusChange);
            w->update();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void KadexaWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls() && !dropped_files(event->mimeData()->urls()).empty())
        event->acceptProposedAction();
}

void KadexaWindow::dropEvent(QDropEvent* event) {
    const std::vector<std::string> paths = dropped_files(event->mimeData()->urls());
    if (paths.empty()) return;
    event->acceptProposedAction();
    take_files(paths);
}

bool KadexaWindow::dispatch(ControlView& view, UserEvent event) {
    bool handled = false;
    if (KeyHandler k = find_key_action(view.name(), event)) {
        (form_.*k)(view.key());
        handled = true;
    } else if (CellHandler c = find_cell_action(view.name(), event)) {
        (form_.*c)(view.cell_col(), view.cell_row());
        handled = true;
    } else if (Handler h = find_action(view.name(), event)) {
        (form_.*h)();
        handled = true;
    }
    refresh();
    return handled;
}

void KadexaWindow::show_form(bool first) {
    const Form& f = form_.Main_Window;
    if (first || f.caption != shown_.caption) setWindowTitle(to_qt(f.caption));
    const bool resized = first || f.width != shown_.width || f.height != shown_.height ||
                         f.sizeable != shown_.sizeable;
    if (resized) {
        QSize want(f.width > 0 ? f.width : sizeHint().width(),
                   f.height > 0 ? f.height : sizeHint().height());
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        if (f.sizeable) {
            resize(want);
        } else {
            // The model's size is the least; the window grows to show what its tabs hold now.
            // Content that appears later scrolls, as the window keeps its size.
            // The window is all client area, so the central widget's least size is the window's.
            for (PageControlView* pc : page_controls_) pc->set_fit_pages(true);
            want = want.expandedTo(centralWidget()->minimumSizeHint());
            for (PageControlView* pc : page_controls_) pc->set_fit_pages(false);
            // Never larger than the screen: what cannot fit there scrolls instead.
            const ScreenSize& screen = form_.Screen;
            if (screen.width > 0 && screen.height > kTitleAndTaskBar)
                want = want.boundedTo(QSize(screen.width, screen.height - kTitleAndTaskBar));
            setFixedSize(want);
        }
    }
    if (first || f.system_menu != shown_.system_menu ||
        f.minimise_button != shown_.minimise_button ||
        f.maximise_button != shown_.maximise_button || f.sizeable != shown_.sizeable)
        show_title_buttons(f);
    if (!first && f.maximised != shown_.maximised && isVisible())
        f.maximised ? showMaximized() : showNormal();
    shown_ = f;
}

void KadexaWindow::show_title_buttons(const Form& f) {
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (f.system_menu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (f.minimise_button) flags |= Qt::WindowMinimizeButtonHint;
    // A window of fixed size cannot be maximised, whatever its buttons say.
    if (f.maximise_button && f.sizeable) flags |= Qt::WindowMaximizeButtonHint;
    if (flags == windowFlags()) return;
    const bool was_visible = isVisible();
    setWindowFlags(flags);  // hides the window
    if (was_visible) show();
}

void KadexaWindow::open() {
    if (form_.Main_Window.maximised)
        showMaximized();
    else
        show();
    refresh();
}

void KadexaWindow::closeEvent(QCloseEvent* event) {
    closed_ = true;
    form_.FormCloseQuery();
    wait_->hide();
    event->accept();
}

}  // namespace kadexa::gui
