// OverlaidChildren: a container whose children each fill all of it, for screens the program
// shows one at a time; the model's positions of those children are not used.
#pragma once

#include "gui/control_view.h"

class QGridLayout;

namespace kadexa::gui {

class OverlaidChildren final : public ChildLayout {
public:
    explicit OverlaidChildren(QWidget* host);
    QWidget* host() override { return host_; }
    void add(ControlView& child) override;
    void geometry_changed(ControlView&) override {}

private:
    QWidget* host_;
    QGridLayout* layout_;
};

}  // namespace kadexa::gui
