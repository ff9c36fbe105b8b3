// ControlView: one control of the view model shown as a Qt widget. refresh() applies what
// changed in the model since the last call (a cached copy of what is shown is compared);
// user input is written back to the model and reported as a UserEvent.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/app/controls.h"
#include "gui/control_styles.h"

class QWidget;

namespace kadexa::gui {

// Enter: the control took the focus. KeyDown and KeyPress carry the key (ControlView::key());
// MouseMove carries the cell now under the pointer (ControlView::cell_col() and cell_row()).
enum class UserEvent { Click, Change, DoubleClick, Enter, KeyDown, KeyPress, MouseMove };

class ControlView;

// Where child views sit: a container's way of laying out and placing its children.
class ChildLayout {
public:
    virtual ~ChildLayout() = default;
    virtual QWidget* host() = 0;
    virtual void add(ControlView& child) = 0;
    // Called after every child is added.
    virtual void finish() {}
    virtual void geometry_changed(ControlView& child) = 0;
};

class ControlView {
public:
    // True when the program reacted to the event.
    using UserAction = std::function<bool(ControlView&, UserEvent)>;

    ControlView(std::string name, ControlKind kind, Control& model);
    virtual ~ControlView() = default;
    ControlView(const ControlView&) = delete;
    ControlView& operator=(const ControlView&) = delete;

    const std::string& name() const { return name_; }
    ControlKind kind() const { return kind_; }
    const Control& model() const { return model_; }
    const ControlStyle& style() const { return style_; }
    // The key of the last KeyDown (a virtual-key code) or KeyPress (a character).
    std::uint16_t key() const { return key_; }
    // The cell of the last MouseMove; -1 off the cells.
    int cell_col() const { return cell_col_; }
    int cell_row() const { return cell_row_; }

    // Null for controls that show nothing themselves (dialog settings, the media player).
    virtual QWidget* widget() const = 0;
    // Non-null for containers.
    virtual ChildLayout* children() { return nullptr; }

    void set_placement(ChildLayout* parent) { placement_ = parent; }
    void on_user_action(UserAction action) { action_ = std::move(action); }

    void refresh();

protected:
    // Kind-specific part of refresh(); first: nothing has been shown yet.
    virtual void refresh_own(bool first) = 0;
    virtual void show_caption(const std::string&) {}
    virtual void show_visible(bool visible);
    // The person did something; the model is already updated. True when the program reacted.
    bool user_acted(UserEvent event);
    bool user_key(UserEvent event, std::uint16_t key);
    bool user_cell(UserEvent event, int col, int row);
    // Accepts the model's caption as shown (after the person typed it).
    void caption_taken() { shown_.caption = model_.caption; }
    bool acts() const { return model_.enabled && model_.visible; }

private:
    void show_font();
    void show_colours();

    std::string name_;
    ControlKind kind_;
    Control& model_;
    ControlStyle style_;
    Control shown_;
    bool first_ = true;
    ChildLayout* placement_ = nullptr;
    UserAction action_;
    std::uint16_t key_ = 0;
    int cell_col_ = -1, cell_row_ = -1;
};

}  // namespace kadexa::gui
