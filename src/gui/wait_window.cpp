// The progress window on Qt.
#include "gui/wait_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "gui/qt_text.h"
#include "gui/view_factory.h"

namespace kadexa::gui {

WaitWindow::WaitWindow(TForm_Wait& model, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      model_(model),
      label_(make_view("Label_WaitInfo", ControlKind::Label, model.Label_WaitInfo)),
      bar_(make_view("ProgressBar_Wait", ControlKind::ProgressBar, model.ProgressBar_Wait)) {
    setObjectName(QStringLiteral("Form_Wait"));
    setModal(false);
    label_->widget()->setObjectName(QStringLiteral("Label_WaitInfo"));
    // One line that the window widens to: a wrapped second line would fall below its height.
    if (auto* text = qobject_cast<QLabel*>(label_->widget())) text->setWordWrap(false);
    bar_->widget()->setObjectName(QStringLiteral("ProgressBar_Wait"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_->widget());
    layout->addWidget(bar_->widget());
}

WaitWindow::~WaitWindow() = default;

void WaitWindow::closeEvent(QCloseEvent* event) {
    // An ignored close event leaves the window open; hiding is left to refresh().
    event->ignore();
}

void WaitWindow::refresh() {
    label_->refresh();
    bar_->refresh();
    const Form& w = model_.Window;
    if (first_ || w.caption != shown_.caption) setWindowTitle(to_qt(w.caption));
    // The window grows with a text longer than its designed width, so no word is cut off.
    const std::string& text = model_.Label_WaitInfo.caption;
    if (first_ || w.width != shown_.width || w.height != shown_.height || text != shown_text_) {
        layout()->activate();
        setFixedSize(QSize(w.width, w.height).expandedTo(minimumSizeHint()));
        shown_text_ = text;
    }
    if (first_ || w.visible != shown_.visible) {
        if (w.visible) {
            if (model_.centred_over_owner && parentWidget()) {
                QRect r = geometry();
                r.moveCenter(parentWidget()->frameGeometry().center());
                move(r.topLeft());
            }
            show();
            raise();
        } else {
            hide();
        }
    }
    shown_ = w;
    first_ = false;
}

}  // namespace kadexa::gui
