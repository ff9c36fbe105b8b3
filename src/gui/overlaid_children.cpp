// Every child in the one cell of a grid: hidden children take no room, the shown one takes all.
#include "gui/overlaid_children.h"

#include <QGridLayout>
#include <QWidget>

namespace kadexa::gui {

OverlaidChildren::OverlaidChildren(QWidget* host) : host_(host), layout_(new QGridLayout(host)) {
    layout_->setContentsMargins(0, 0, 0, 0);
}

void OverlaidChildren::add(ControlView& child) {
    if (child.widget()) layout_->addWidget(child.widget(), 0, 0);
}

}  // namespace kadexa::gui
