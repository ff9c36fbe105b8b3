// KadexaWindow: TForm_MAIN's controls as a Qt main window. refresh() brings the widgets up to
// the view model (the program's loop calls it on every turn); a person's actions are written
// back to the model and run the handler of the action table.
// Example: KadexaWindow w(form); w.open(); while (!w.closed()) loop.pump(50);
#pragma once

#include <QMainWindow>
#include <memory>
#include <string_view>
#include <vector>

#include "core/window/tform_main.h"
#include "gui/control_view.h"
#include "gui/outside_files.h"

namespace kadexa::gui {

class CardMapStrip;
class PageControlView;
class PlacedChildren;
class WaitWindow;

class KadexaWindow final : public QMainWindow {
public:
    explicit KadexaWindow(TForm_MAIN& form);
    ~KadexaWindow() override;

    void refresh();
    // Shows the window as the model says: normal, or maximised on a small screen.
    void open();
    bool closed() const { return closed_; }

    // The widget showing a control in its own place, found by the control's name; null when
    // there is none.
    QWidget* widget_for(std::string_view control) const;
    WaitWindow& wait_window() { return *wait_; }

    // Presses a control as a key does: shown_only clicks it only where a click could reach it;
    // otherwise its row's Click handler runs unless the window is busy. True when it ran.
    bool press(std::string_view control, bool shown_only);
    // Software files to load as LOAD loads them, once a card is detected.
    void take_files(const std::vector<std::string>& paths);

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    bool dispatch(ControlView& view, UserEvent event);
    void show_form(bool first);
    void show_title_buttons(const Form& f);
    void load_outside_files_when_ready();

    TForm_MAIN& form_;
    std::unique_ptr<PlacedChildren> root_;
    std::vector<std::unique_ptr<ControlView>> views_;
    std::vector<PageControlView*> page_controls_;
    std::unique_ptr<WaitWindow> wait_;
    OutsideFiles outside_files_;
    bool load_posted_ = false;
    CardMapStrip* card_map_ = nullptr;  // owned by the card's software list
    Form shown_;
    bool first_ = true;
    bool refreshing_ = false;
    bool closed_ = false;
};

}  // namespace kadexa::gui
