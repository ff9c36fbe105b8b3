// Placing and stacking the children of a container.
#include "gui/placed_layout.h"

#include <QWidget>
#include <algorithm>

namespace kadexa::gui {

namespace {

// Lays out a container's children in two ways at once, chosen per child from its model. A child
// with both a width and a height in the model is placed at the model's coordinates; the others are
// stacked from the top in the order they were added. The model is read again on every pass, so a
// child can move from one group to the other when its size changes. extent() measures the same
// split that setGeometry() carries out, and the two must be kept in step. Hidden children are left
// out of both.
constexpr int kMargin = 6;
constexpr int kSpacing = 4;

}  // namespace

// The margins and spacing shape the stack; placed children are measured from the container's edge
// and ignore them.
PlacedLayout::PlacedLayout(QWidget* parent) : QLayout(parent) {
    setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    setSpacing(kSpacing);
}

PlacedLayout::~PlacedLayout() {
    // Deletes the layout items, not the widgets they wrap, which belong to their parent widget.
    for (Entry& e : entries_) delete e.item;
}

// The model is kept as a pointer and read on each layout pass, so it must outlive the entry.
// addChildWidget() gives the widget its parent, which QLayout leaves to the subclass.
void PlacedLayout::add_widget(QWidget* widget, const Control* model) {
    addChildWidget(widget);
    entries_.push_back({new QWidgetItem(widget), model});
    invalidate();
}

void PlacedLayout::addItem(QLayoutItem* item) {
    // Items that come in through Qt's general interface have no model and are therefore always
    // stacked.
    entries_.push_back({item, nullptr});
}

QLayoutItem* PlacedLayout::itemAt(int index) const {
    return index >= 0 && index < count() ? entries_[static_cast<std::size_t>(index)].item : nullptr;
}

// The caller takes over the item. Null for an index out of range is how Qt's callers know that
// they have reached the end.
QLayoutItem* PlacedLayout::takeAt(int index) {
    if (index < 0 || index >= count()) return nullptr;
    QLayoutItem* item = entries_[static_cast<std::size_t>(index)].item;
    entries_.erase(entries_.begin() + index);
    return item;
}

// Both sizes are needed: a child with width 80 and height 0 is stacked, though it keeps its width
// of 80.
bool PlacedLayout::positioned(const Entry& e) {
    return e.model && e.model->width > 0 && e.model->height > 0;
}

// Placed children have a set size and so never ask for more room.
Qt::Orientations PlacedLayout::expandingDirections() const {
    Qt::Orientations o;
    for (const Entry& e : entries_)
        if (!positioned(e) && !e.item->isEmpty()) o |= e.item->expandingDirections();
    return o;
}

int PlacedLayout::stacked_width(const Entry& e, int area_width) const {
    // Capped at the area, so a model width of 300 in an area of 200 gives 200.
    if (e.model && e.model->width > 0) return std::min(e.model->width, area_width);
    // Buttons keep their own width; everything else spans the container.
    const QWidget* w = e.item->widget();
    const auto policy = w ? w->sizePolicy().horizontalPolicy() : QSizePolicy::Preferred;
    if (policy == QSizePolicy::Minimum || policy == QSizePolicy::Fixed)
        return std::min(e.item->sizeHint().width(), area_width);
    return area_width;
}

QSize PlacedLayout::extent(bool minimum) const {
    int placed_w = 0, placed_h = 0, stacked_w = 0, stacked_h = 0, stacked = 0;
    for (const Entry& e : entries_) {
        if (e.item->isEmpty()) continue;
        if (positioned(e)) {
            // Placed children may overlap, so the furthest right and bottom edges count, not a
            // sum: left 10 and width 100 need 110.
            placed_w = std::max(placed_w, e.model->left + e.model->width);
            placed_h = std::max(placed_h, e.model->top + e.model->height);
            continue;
        }
        QSize s = minimum ? e.item->minimumSize() : e.item->sizeHint();
        if (e.model && e.model->width > 0) s.setWidth(e.model->width);
        if (e.model && e.model->height > 0) s.setHeight(e.model->height);
        stacked_w = std::max(stacked_w, s.width());
        stacked_h += s.height();
        ++stacked;
    }
    // Margins and gaps are added only when something is stacked. Two children of heights 20 and 30
    // with margins of 6 and spacing 4 need 20 + 30 + 12 + 4 = 66.
    if (stacked) {
        const QMargins m = contentsMargins();
        stacked_w += m.left() + m.right();
        stacked_h += m.top() + m.bottom() + spacing() * (stacked - 1);
    }
    // Both groups share the same area, so the larger need wins on each axis.
    return {std::max(placed_w, stacked_w), std::max(placed_h, stacked_h)};
}

void PlacedLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    struct Slot {
        const Entry* e;
        int width, height;
        bool grows;
    };
    std::vector<Slot> stack;
    int fixed = 0, growing = 0;
    for (const Entry& e : entries_) {
        if (e.item->isEmpty()) continue;
        if (positioned(e)) {
            // Offset from rect, not from area, to agree with extent().
            e.item->setGeometry(QRect(rect.x() + e.model->left, rect.y() + e.model->top,
                                      e.model->width, e.model->height));
            continue;
        }
        Slot s{&e, stacked_width(e, area.width()), 0, false};
        // A height from the model comes before the wish to expand. Growing children stay at 0 for
        // now and so add nothing to the fixed sum.
        if (e.model && e.model->height > 0) {
            s.height = e.model->height;
        } else if (e.item->expandingDirections() & Qt::Vertical) {
            s.grows = true;
        } else {
            // Wrapped text gets taller as it gets narrower, which is why the width is settled
            // first.
            s.height = e.item->hasHeightForWidth() ? e.item->heightForWidth(s.width)
                                                   : e.item->sizeHint().height();
        }
        fixed += s.height;
        growing += s.grows ? 1 : 0;
        stack.push_back(s);
    }
    if (stack.empty()) return;
    // With an area height of 200, three stacked children and 60 of fixed height, 200 - 60 - 2 * 4
    // = 132 is left for those that grow.
    const int left_over = area.height() - fixed - spacing() * (static_cast<int>(stack.size()) - 1);
    int y = area.y();
    for (Slot& s : stack) {
        // The growing children share evenly, 66 each if two share 132, but none goes below its
        // minimum, even if the stack then runs past the area. The division is reached only when at
        // least one child grows, so growing is not zero.
        if (s.grows) s.height = std::max(s.e->item->minimumSize().height(), left_over / growing);
        s.e->item->setGeometry(QRect(area.x(), y, s.width, s.height));
        y += s.height + spacing();
    }
}

}  // namespace kadexa::gui
