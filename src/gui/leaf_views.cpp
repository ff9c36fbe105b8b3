// The simple controls on Qt widgets.
#include "gui/leaf_views.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>
#include <functional>

#include "gui/qt_text.h"

namespace kadexa::gui {

namespace {

// The least width of a button in pixels; a style can widen it but not narrow it.
constexpr int kButtonMinWidth = 90;

// Four upper-case hexadecimal digits, as the platform's counter text shows the position.
class HexSpinBox final : public QSpinBox {
public:
    // The base makes the spin box accept hexadecimal digits while typing; the two overrides below
    // fix how the value is written and read, so 255 is shown as "00FF" and read back as 255.
    HexSpinBox() { setDisplayIntegerBase(16); }

protected:
    QString textFromValue(int value) const override {
        return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
    }
    // Text that is not a hexadecimal number reads as 0.
    int valueFromText(const QString& text) const override { return text.toInt(nullptr, 16); }
};

// A label reports the release of the left button over it, as the platform's click.
class ClickableLabel final : public QLabel {
public:
    explicit ClickableLabel(std::function<void()> clicked) : clicked_(std::move(clicked)) {}

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        QLabel::mouseReleaseEvent(event);
        // Qt sends the release to the widget that got the press, even when the pointer has left
        // it. The rectangle test lets a person cancel a click by dragging off the label.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            clicked_();
    }

private:
    std::function<void()> clicked_;
};

// Formats as HexSpinBox does, so the caption written to the model matches the text on screen.
std::string hex4(int v) {
    return from_qt(QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper());
}

}  // namespace

std::string button_text(const std::string& name, const std::string& caption) {
    if (!caption.empty()) return caption;
    // Searching backwards from position 0 can only match at the start, so this is a prefix test,
    // and 7 is the length of "Button_". "Button_READ_ALL" becomes "READ ALL".
    std::string text = name.rfind("Button_", 0) == 0 ? name.substr(7) : name;
    for (char& c : text)
        if (c == '_') c = ' ';
    return text;
}

ButtonView::ButtonView(std::string name, Control& model)
    : ControlView(std::move(name), ControlKind::Button, model), button_(new QPushButton) {
    button_->setMinimumWidth(std::max(kButtonMinWidth, style().min_width));
    QObject::connect(button_, &QPushButton::clicked, button_, [this] {
        // The model may have been disabled or hidden since the last refresh(), while the widget
        // still takes clicks, so the model is asked again here.
        if (acts()) user_acted(UserEvent::Click);
    });
}

QWidget* ButtonView::widget() const {
    return button_;
}

void ButtonView::show_caption(const std::string& caption) {
    button_->setText(to_qt(button_text(name(), caption)));
}

LabelView::LabelView(std::string name, ControlKind kind, Control& model)
    : ControlView(std::move(name), kind, model), label_(new ClickableLabel([this] {
          if (acts()) user_acted(UserEvent::Click);
      })) {
    // Without this Qt would guess at rich text and could interpret a caption that contains tags
    // instead of showing it.
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(kind == ControlKind::Label);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);  // text cut short loses its end
    if (style().min_width) label_->setMinimumWidth(style().min_width);
}

QWidget* LabelView::widget() const {
    return label_;
}

void LabelView::show_caption(const std::string& caption) {
    label_->setText(to_qt(caption));
}

CheckBoxView::CheckBoxView(std::string name, CheckBox& model)
    : ControlView(std::move(name), ControlKind::CheckBox, model),
      box_(model),
      check_(new QCheckBox) {
    // The clicked signal comes from a person's click and not from setChecked(), so putting the box
    // back below does not call this again.
    QObject::connect(check_, &QCheckBox::clicked, check_, [this](bool on) {
        if (!acts()) {
            // Qt has already toggled the box by now, so a refused click must be undone on screen.
            check_->setChecked(box_.checked);
            return;
        }
        // Model and shown copy change together before the program hears of it, so a refresh() from
        // within the action finds nothing to redo.
        box_.checked = shown_checked_ = on;
        user_acted(UserEvent::Click);
    });
}

QWidget* CheckBoxView::widget() const {
    return check_;
}

void CheckBoxView::refresh_own(bool first) {
    if (!first && box_.checked == shown_checked_) return;
    check_->setChecked(box_.checked);
    shown_checked_ = box_.checked;
}

void CheckBoxView::show_caption(const std::string& caption) {
    check_->setText(to_qt(caption));
}

EditView::EditView(std::string name, Control& model)
    : ControlView(std::move(name), ControlKind::Edit, model), edit_(model), line_(new QLineEdit) {
    if (style().secret) line_->setEchoMode(QLineEdit::Password);
    // The textEdited signal is sent for typing but not for setText(), so captions set by the
    // program are not reported as input.
    QObject::connect(line_, &QLineEdit::textEdited, line_, [this](const QString& text) {
        edit_.caption = from_qt(text);
        // Must come before the event: otherwise a refresh() during the action would set the same
        // text again and move the cursor to the end.
        caption_taken();
        user_acted(UserEvent::Change);
    });
}

QWidget* EditView::widget() const {
    return line_;
}

void EditView::show_caption(const std::string& caption) {
    line_->setText(to_qt(caption));
}

ProgressView::ProgressView(std::string name, ProgressBar& model)
    : ControlView(std::move(name), ControlKind::ProgressBar, model),
      bar_(model),
      progress_(new QProgressBar) {
    progress_->setTextVisible(false);
    if (style().min_width) progress_->setMinimumWidth(style().min_width);
}

QWidget* ProgressView::widget() const {
    return progress_;
}

void ProgressView::refresh_own(bool first) {
    if (first || bar_.min != min_ || bar_.max != max_) {
        // The range goes in before the value, and a maximum below the minimum is raised to it: 5
        // to 3 becomes 5 to 5.
        progress_->setRange(bar_.min, std::max(bar_.min, bar_.max));
        min_ = bar_.min;
        max_ = bar_.max;
    }
    if (first || bar_.position != position_) {
        // The bar gets the clamped value while position_ keeps the model's. With a range of 0 to
        // 100 a position of 130 shows as 100, and is not set again while the model stays at 130.
        progress_->setValue(std::clamp(bar_.position, bar_.min, std::max(bar_.min, bar_.max)));
        position_ = bar_.position;
    }
}

UpDownView::UpDownView(std::string name, UpDown& model)
    : ControlView(std::move(name), ControlKind::UpDown, model),
      updown_(model),
      spin_(new HexSpinBox) {
    // Unlike textEdited, valueChanged is also sent for setValue(). Only the signal block in
    // refresh() keeps the model's own changes from arriving here as input.
    QObject::connect(spin_, &QSpinBox::valueChanged, spin_, [this](int v) {
        // Both copies of the position and the caption are brought up to date before the event, so
        // the action sees a consistent model.
        updown_.position = position_ = v;
        updown_.caption = hex4(v);
        caption_taken();
        user_acted(UserEvent::Change);
    });
}

QWidget* UpDownView::widget() const {
    return spin_;
}

void UpDownView::refresh_own(bool first) {
    // The range must be set before the value, because a spin box clips what it is given. Under
    // Qt's starting range of 0 to 99 a position of 4096 would end up as 99.
    if (first || updown_.min != min_ || updown_.max != max_) {
        spin_->setRange(updown_.min, std::max(updown_.min, updown_.max));
        min_ = updown_.min;
        max_ = updown_.max;
    }
    if (first || updown_.position != position_) {
        spin_->setValue(updown_.position);
        position_ = updown_.position;
    }
}

}  // namespace kadexa::gui
