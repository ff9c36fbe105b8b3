// Views of the simple controls: buttons, labels, check boxes, edits, progress bars, up-down
// counters, and the controls that show nothing of their own.
#pragma once

#include <memory>

#include "gui/control_view.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace kadexa::gui {

class ButtonView final : public ControlView {
public:
    ButtonView(std::string name, Control& model);
    QWidget* widget() const override;

private:
    void refresh_own(bool) override {}
    void show_caption(const std::string& caption) override;
    QPushButton* button_;
};

// Label and StaticText: a label wraps its lines, a static text keeps one line.
class LabelView final : public ControlView {
public:
    LabelView(std::string name, ControlKind kind, Control& model);
    QWidget* widget() const override;

private:
    void refresh_own(bool) override {}
    void show_caption(const std::string& caption) override;
    QLabel* label_;
};

class CheckBoxView final : public ControlView {
public:
    CheckBoxView(std::string name, CheckBox& model);
    QWidget* widget() const override;

private:
    void refresh_own(bool first) override;
    void show_caption(const std::string& caption) override;
    CheckBox& box_;
    bool shown_checked_ = false;
    QCheckBox* check_;
};

class EditView final : public ControlView {
public:
    EditView(std::string name, Control& model);
    QWidget* widget() const override;

private:
    void refresh_own(bool) override {}
    void show_caption(const std::string& caption) override;
    Control& edit_;
    QLineEdit* line_;
};

class ProgressView final : public ControlView {
public:
    ProgressView(std::string name, ProgressBar& model);
    QWidget* widget() const override;

private:
    void refresh_own(bool first) override;
    ProgressBar& bar_;
    int min_ = 0, max_ = 0, position_ = 0;
    QProgressBar* progress_;
};

// The platform's up-down counter beside its text: a spin box in four hexadecimal digits.
class UpDownView final : public ControlView {
public:
    UpDownView(std::string name, UpDown& model);
    QWidget* widget() const override;

private:
    void refresh_own(bool first) override;
    UpDown& updown_;
    int min_ = 0, max_ = 0, position_ = 0;
    QSpinBox* spin_;
};

class NullView final : public ControlView {
public:
    NullView(std::string name, ControlKind kind, Control& model)
        : ControlView(std::move(name), kind, model) {}
    QWidget* widget() const override { return nullptr; }

private:
    void refresh_own(bool) override {}
};

// A button without a design caption shows its name, so no button is an empty box.
std::string button_text(const std::string& name, const std::string& caption);

}  // namespace kadexa::gui
