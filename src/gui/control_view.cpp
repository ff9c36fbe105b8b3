// What every view shares: visibility, enabled state, font and colours, the caption hook.
#include "gui/control_view.h"

#include <QApplication>
#include <QSignalBlocker>
#include <QWidget>

#include "gui/qt_text.h"

namespace kadexa::gui {

namespace {

// A model size equal to this one means "the application's own size", so show_font() leaves the
// point size alone.
constexpr int kDesignFontSize = 9;

bool same_font(const Control& a, const Control& b) {
    return a.font_size == b.font_size && a.font_charset == b.font_charset;
}

bool same_colours(const Control& a, const Control& b) {
    return a.font_colour == b.font_colour && a.colour == b.colour;
}

bool same_geometry(const Control& a, const Control& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

}  // namespace

// The style is looked up by name_, because name has been moved from by then. That relies on name_
// being declared before style_.
ControlView::ControlView(std::string name, ControlKind kind, Control& model)
    : name_(std::move(name)), kind_(kind), model_(model), style_(style_for(name_)) {}

// Compares the model with shown_ and touches the widget only where they differ; the first call
// applies nearly everything. The model is copied to shown_ only after all parts have been compared
// with the old copy.
void ControlView::refresh() {
    const bool first = first_;
    QWidget* w = widget();
    {
        // Changes made here are the model's own: they must not come back as user input.
        const QSignalBlocker block(w);
        if (w) {
            if (first || model_.enabled != shown_.enabled) w->setEnabled(model_.enabled);
            if (first || !same_font(model_, shown_)) show_font();
            // On the first pass a control with default colours keeps the palette it was created
            // with. Later any difference is applied, including a return to the defaults.
            const bool plain = model_.font_colour == kBlack && model_.colour == kDefaultColour;
            if (first ? !plain : !same_colours(model_, shown_)) show_colours();
        }
        if (first || model_.caption != shown_.caption) show_caption(model_.caption);
        refresh_own(first);
        if (w && (first || model_.visible != shown_.visible)) show_visible(model_.visible);
    }
    // This has to be worked out before shown_ is overwritten. The first pass reports no move, as
    // there is no earlier position to compare.
    const bool moved = !first && !same_geometry(model_, shown_);
    shown_ = model_;
    first_ = false;
    if (moved && placement_) placement_->geometry_changed(*this);
}

void ControlView::show_visible(bool visible) {
    widget()->setVisible(visible);
}

// Without an action set the answer is false, so the event counts as not handled.
bool ControlView::user_acted(UserEvent event) {
    return action_ && action_(*this, event);
}

bool ControlView::user_key(UserEvent event, std::uint16_t key) {
    // The key is stored before the action runs, because the action reads it back through key().
    key_ = key;
    return user_acted(event);
}

bool ControlView::user_cell(UserEvent event, int col, int row) {
    cell_col_ = col;
    cell_row_ = row;
    return user_acted(event);
}

void ControlView::show_font() {
    // Starting from the application font keeps size_delta from adding up over repeated calls. With
    // a model size of 12 and a delta of 3 the result is 15 points each time.
    QFont font = QApplication::font();
    if (model_.font_size != kDesignFontSize && model_.font_size > 0)
        font.setPointSize(model_.font_size);
    if (style_.size_delta) font.setPointSize(font.pointSize() + style_.size_delta);
    if (style_.bold) font.setBold(true);
    if (style_.monospace) {
        font.setFamily(QStringLiteral("monospace"));
        font.setStyleHint(QFont::TypeWriter);
    }
    // Character sets need nothing here: every text is Unicode already.
    widget()->setFont(font);
}

void ControlView::show_colours() {
    QWidget* w = widget();
    QPalette pal = w->palette();
    const QPalette& app = QApplication::palette();
    // Black stands for "no colour chosen" and takes the application's colour for the role, so the
    // text stays readable under a dark theme.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(
            role, model_.font_colour == kBlack ? app.color(role) : to_qcolor(model_.font_colour));
    const bool own_background = model_.colour != kDefaultColour;
    pal.setColor(QPalette::Window,
                 own_background ? to_qcolor(model_.colour) : app.color(QPalette::Window));
    // A plain child widget does not paint its Window colour by itself, so filling is turned on
    // just for controls with a background of their own.
    w->setAutoFillBackground(own_background);
    w->setPalette(pal);
}

}  // namespace kadexa::gui
