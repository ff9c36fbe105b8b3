// WaitWindow: TForm_Wait shown as a modeless progress window (caption, one line, one bar)
// while its model says it is visible. Only the operations that opened it close it.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "core/app/form_wait.h"
#include "gui/control_view.h"

namespace kadexa::gui {

class WaitWindow final : public QDialog {
public:
    WaitWindow(TForm_Wait& model, QWidget* owner);
    ~WaitWindow() override;
    void refresh();

protected:
    void reject() override {}  // Escape does not close it
    void closeEvent(QCloseEvent* event) override;

private:
    TForm_Wait& model_;
    std::unique_ptr<ControlView> label_, bar_;
    Form shown_;
    std::string shown_text_;  // the label text the size was last fitted to
    bool first_ = true;
};

}  // namespace kadexa::gui
