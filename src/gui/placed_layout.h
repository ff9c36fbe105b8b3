// PlacedLayout: the layout of a container whose children may carry a position. A child with
// a width and a height is placed at its left/top/width/height, as the model says; the others
// are stacked from the top, full width, sharing the height left over between the expanding
// ones. The model is read at every layout pass, so a moved control only needs invalidate().
#pragma once

#include <QLayout>
#include <vector>

#include "core/app/controls.h"

namespace kadexa::gui {

class PlacedLayout final : public QLayout {
public:
    explicit PlacedLayout(QWidget* parent);
    ~PlacedLayout() override;

    // model may be null: the widget is always stacked.
    void add_widget(QWidget* widget, const Control* model);

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(entries_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override { return extent(false); }
    QSize minimumSize() const override { return extent(true); }
    void setGeometry(const QRect& rect) override;
    Qt::Orientations expandingDirections() const override;

private:
    struct Entry {
        QLayoutItem* item;
        const Control* model;
    };
    static bool positioned(const Entry& e);
    QSize extent(bool minimum) const;
    int stacked_width(const Entry& e, int area_width) const;

    std::vector<Entry> entries_;
};

}  // namespace kadexa::gui
