// The many-line controls on Qt widgets.
#include "gui/list_views.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QToolTip>
#include <QTreeWidget>
#include <algorithm>
#include <functional>

#include "gui/qt_text.h"

namespace kadexa::gui {

namespace {

constexpr int kMinColumnWidth = 40;

// Sees a widget's events before it does; the hook returns true to keep one from it.
class EventHook final : public QObject {
public:
    using Hook = std::function<bool(QEvent*)>;
    // The hook becomes a child of its target and is deleted with it, which is why callers create
    // one with new and keep no pointer.
    EventHook(QObject* target, Hook hook) : QObject(target), hook_(std::move(hook)) {
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override { return hook_(event); }

private:
    Hook hook_;
};

// Given both ends of both lists, std::equal also reports lists of different length as different.
bool same_columns(const std::vector<ListColumn>& a, const std::vector<ListColumn>& b) {
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(), [](const ListColumn& x, const ListColumn& y) {
            return x.caption == y.caption && x.width == y.width && x.align_right == y.align_right;
        });
}

// Same rows apart from what a person or a refresh changes in place.
bool same_rows(const std::vector<ListItem>& a, const std::vector<ListItem>& b) {
    // Check marks, selection, colour and bold are left out on purpose: they can be changed on
    // existing items, while a difference found here makes refresh_own() rebuild the list and lose
    // the scroll position.
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(), [](const ListItem& x, const ListItem& y) {
            return x.caption == y.caption && x.sub_items == y.sub_items && x.data == y.data;
        });
}

// The counterpart of same_rows(): the fields that show_row_state() can apply to an item already in
// the tree.
bool same_row_state(const ListItem& x, const ListItem& y) {
    return x.checked == y.checked && x.selected == y.selected && x.font_colour == y.font_colour &&
           x.bold == y.bold;
}

// Leaves out selected and expanded, which are applied to existing items without a rebuild.
bool same_nodes(const std::vector<TreeNode>& a, const std::vector<TreeNode>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const TreeNode& x, const TreeNode& y) {
                          return x.text == y.text && x.level == y.level && x.data == y.data;
                      });
}

// The item must already be in a tree: its font is read from there, and selection is held by the
// tree rather than by the item.
void show_row_state(QTreeWidgetItem* item, const ListItem& row, bool checkboxes, int columns) {
    // Setting a check state is what makes Qt draw a box, so lists without check boxes must not get
    // one.
    if (checkboxes) item->setCheckState(0, row.checked ? Qt::Checked : Qt::Unchecked);
    item->setSelected(row.selected);
    QFont bold = item->treeWidget()->font();
    bold.setBold(true);
    for (int c = 0; c < columns; ++c) {
        // Black clears the item's own colour instead of setting black, so the row follows the
        // theme and shows properly when selected.
        if (row.font_colour == kBlack)
            item->setData(c, Qt::ForegroundRole, QVariant());
        else
            item->setForeground(c, to_qcolor(row.font_colour));
        // Without a font of its own the row follows the list's font.
        if (row.bold)
            item->setFont(c, bold);
        else
            item->setData(c, Qt::FontRole, QVariant());
    }
}

Qt::Alignment column_alignment(const ListColumn& column) {
    // An alignment set on an item replaces the default as a whole, so the vertical part has to be
    // given too.
    return (column.align_right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

}  // namespace

// ---- Memo ----

MemoView::MemoView(std::string name, Memo& model)
    : ControlView(std::move(name), ControlKind::Memo, model),
      memo_(model),
      edit_(new QPlainTextEdit) {
    edit_->setLineWrapMode(style().wraps ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    QObject::connect(edit_, &QPlainTextEdit::textChanged, edit_, [this] {
        // A read-only memo is written by the program alone, so its text is never copied back to
        // the model.
        if (memo_.read_only) return;
        memo_.lines.clear();
        // Empty text splits into one empty string, so a memo cleared by hand leaves one empty line
        // in the model, not zero lines.
        for (const QString& line : edit_->toPlainText().split(QLatin1Char('\n')))
            memo_.lines.push_back(from_qt(line));
        // Recorded before the event, so that the next refresh_own() takes the typed text as shown
        // and does not replace it, which would move the cursor.
        remember();
        user_acted(UserEvent::Change);
    });
}

QWidget* MemoView::widget() const {
    return edit_;
}

// Keeps the line count and the two end lines instead of a full copy, so that checking a long log
// costs the same as checking a short one.
void MemoView::remember() {
    count_ = memo_.lines.size();
    first_line_ = count_ ? memo_.lines.front() : std::string();
    last_line_ = count_ ? memo_.lines.back() : std::string();
}

// There are three outcomes: nothing to do, new lines added at the end, or the whole text set
// again. A log that keeps growing takes the second way and is not laid out anew for each line.
void MemoView::refresh_own(bool first) {
    if (first || memo_.read_only != read_only_) {
        edit_->setReadOnly(memo_.read_only);
        read_only_ = memo_.read_only;
    }
    const auto& lines = memo_.lines;
    // For an empty memo the count alone decides, as there is no first or last line to compare.
    const bool unchanged =
        !first && lines.size() == count_ &&
        (count_ == 0 || (lines.front() == first_line_ && lines.back() == last_line_));
    if (unchanged) return;
    const bool grew = !first && count_ > 0 && lines.size() > count_ &&
                      lines.front() == first_line_ && lines[count_ - 1] == last_line_;
    if (grew) {
        for (std::size_t i = count_; i < lines.size(); ++i) edit_->appendPlainText(to_qt(lines[i]));
    } else {
        QStringList all;
        for (const std::string& line : lines) all << to_qt(line);
        edit_->setPlainText(all.join(QLatin1Char('\n')));
        // Setting the text puts the cursor at the top; moving it to the end brings the newest
        // lines into view.
        edit_->moveCursor(QTextCursor::End);
    }
    remember();
}

// ---- ListView ----

ReportListView::ReportListView(std::string name, ListView& model)
    : ControlView(std::move(name), ControlKind::ListView, model),
      list_(model),
      tree_(new QTreeWidget) {
    tree_->setRootIsDecorated(false);
    tree_->setUniformRowHeights(true);
    tree_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree_->setAllColumnsShowFocus(true);
    // The list's width is known only once it is laid out, and changes with a scroll bar.
    new EventHook(tree_->viewport(), [this](QEvent* event) {
        if (event->type() == QEvent::Resize) fit_columns();
        return false;
    });
    QObject::connect(tree_, &QTreeWidget::itemSelectionChanged, tree_, [this] {
        take_user_state();
        user_acted(UserEvent::Change);
    });
    QObject::connect(tree_, &QTreeWidget::itemChanged, tree_, [this](QTreeWidgetItem*, int) {
        take_user_state();
        user_acted(UserEvent::Change);
    });
    QObject::connect(tree_, &QTreeWidget::itemDoubleClicked, tree_, [this](QTreeWidgetItem*, int) {
        take_user_state();
        user_acted(UserEvent::DoubleClick);
    });
    // Delete reaches the program as a key going down, the space bar as a character typed;
    // a key the program takes does nothing else.
    new EventHook(tree_, [this](QEvent* event) {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Delete && key != Qt::Key_Space) return false;
        take_user_state();
        return key == Qt::Key_Delete ? user_key(UserEvent::KeyDown, kKeyDelete)
                                     : user_key(UserEvent::KeyPress, kKeySpace);
    });
}

QWidget* ReportListView::widget() const {
    return tree_;
}

// Copies selection, check marks and the current row from the tree to the model. Row i of the tree
// stands for items[i], which holds because rebuild() adds the rows in model order and the tree is
// not sorted.
void ReportListView::take_user_state() {
    // The model may have gained or lost rows since the last refresh(), so only the rows present on
    // both sides are read.
    const int n = std::min(tree_->topLevelItemCount(), static_cast<int>(list_.items.size()));
    for (int i = 0; i < n; ++i) {
        const QTreeWidgetItem* item = tree_->topLevelItem(i);
        ListItem& row = list_.items[static_cast<std::size_t>(i)];
        row.selected = item->isSelected();
        if (list_.checkboxes) row.checked = item->checkState(0) == Qt::Checked;
    }
    QTreeWidgetItem* current = tree_->currentItem();
    list_.item_index = current ? tree_->indexOfTopLevelItem(current) : -1;
    // What the person did is already on screen, so it is recorded as shown and the next
    // refresh_own() does not apply it again.
    items_ = list_.items;
    item_index_ = list_.item_index;
}

void ReportListView::show_focus() {
    const int i = list_.item_index;
    QTreeWidgetItem* item =
        i >= 0 && i < tree_->topLevelItemCount() ? tree_->topLevelItem(i) : nullptr;
    // NoUpdate moves the focus row without touching the selection; setCurrentItem() would select
    // the row as well. An index outside the list, such as -1, clears the focus row.
    tree_->selectionModel()->setCurrentIndex(item ? tree_->indexFromItem(item) : QModelIndex(),
                                             QItemSelectionModel::NoUpdate);
}

void ReportListView::rebuild() {
    tree_->clear();
    const int columns = std::max<int>(1, static_cast<int>(list_.columns.size()));
    tree_->setColumnCount(columns);
    tree_->setHeaderHidden(list_.columns.empty());
    QStringList headers;
    for (const ListColumn& c : list_.columns) headers << to_qt(c.caption);
    tree_->setHeaderLabels(headers);
    for (std::size_t c = 0; c < list_.columns.size(); ++c)
        tree_->headerItem()->setTextAlignment(static_cast<int>(c),
                                              column_alignment(list_.columns[c]));
    fit_columns();
    QList<QTreeWidgetItem*> rows;
    for (const ListItem& row : list_.items) {
        QStringList texts{to_qt(row.caption)};
        for (const std::string& s : row.sub_items) texts << to_qt(s);
        auto* item = new QTreeWidgetItem(texts);
        if (list_.checkboxes) item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        for (std::size_t c = 0; c < list_.columns.size(); ++c)
            if (list_.columns[c].align_right)
                item->setTextAlignment(static_cast<int>(c), column_alignment(list_.columns[c]));
        rows << item;
    }
    tree_->addTopLevelItems(rows);
    for (int i = 0; i < rows.size(); ++i)
        show_row_state(rows[i], list_.items[static_cast<std::size_t>(i)], list_.checkboxes,
                       columns);
}

// The columns as the model sizes them; where together they are wider than the list, the
// text columns give way so that the last one (the space a row takes) stays whole in view.
void ReportListView::fit_columns() {
    const int n = static_cast<int>(list_.columns.size());
    int total = 0;
    for (const ListColumn& c : list_.columns) total += c.width;
    const int room = tree_->viewport()->width();
    const int last = n > 0 ? list_.columns.back().width : 0;
    const int text = total - last;
    const bool squeeze = n > 1 && room > 0 && total > room && text > 0;
    for (int c = 0; c < n; ++c) {
        int w = list_.columns[static_cast<std::size_t>(c)].width;
        if (squeeze && c < n - 1)
            w = std::max(kMinColumnWidth, w * std::max(room - last, 0) / text);
        tree_->setColumnWidth(c, w);
    }
}

void ReportListView::refresh_own(bool first) {
    // The first pass counts as a different layout, which forces the rebuild that creates the rows.
    const bool same_layout = !first && same_columns(list_.columns, columns_) &&
                             list_.checkboxes == checkboxes_ && same_rows(list_.items, items_);
    bool changed = !same_layout;
    if (!same_layout) {
        rebuild();
    } else {
        const int columns = tree_->columnCount();
        for (std::size_t i = 0; i < list_.items.size(); ++i) {
            // When the layout is the same, same_rows() has shown that items_ and list_.items have
            // equal length, so one index serves both lists and the tree.
            if (same_row_state(list_.items[i], items_[i])) continue;
            show_row_state(tree_->topLevelItem(static_cast<int>(i)), list_.items[i],
                           list_.checkboxes, columns);
            changed = true;
        }
    }
    // A rebuild deletes the current item, so the focus row is set again even when its index has
    // not changed.
    if (!same_layout || list_.item_index != item_index_) {
        show_focus();
        changed = true;
    }
    if (!changed) return;  // the common case: nothing to copy
    columns_ = list_.columns;
    items_ = list_.items;
    checkboxes_ = list_.checkboxes;
    item_index_ = list_.item_index;
}

// ---- TreeView ----

TreeNodesView::TreeNodesView(std::string name, TreeView& model)
    : ControlView(std::move(name), ControlKind::TreeView, model),
      tree_model_(model),
      tree_(new QTreeWidget) {
    tree_->setHeaderHidden(true);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    // A long folder name scrolls sideways rather than being cut short.
    tree_->header()->setStretchLastSection(false);
    // The column grows with its widest visible text; stretching the last section is off because it
    // would override that width.
    tree_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    QObject::connect(tree_, &QTreeWidget::itemSelectionChanged, tree_, [this] {
        take_user_state();
        user_acted(UserEvent::Change);
    });
    for (auto signal : {&QTreeWidget::itemExpanded, &QTreeWidget::itemCollapsed})
        QObject::connect(tree_, signal, tree_, [this](QTreeWidgetItem*) { take_user_state(); });
    // Coming back to the window or from a menu is no entering.
    new EventHook(tree_, [this](QEvent* event) {
        if (event->type() != QEvent::FocusIn) return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // The event is only reported, not taken: the hook returns false either way, so the tree
        // still gets its focus.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            user_acted(UserEvent::Enter);
        return false;
    });
}

QWidget* TreeNodesView::widget() const {
    return tree_;
}

void TreeNodesView::take_user_state() {
    QTreeWidgetItemIterator it(tree_);
    for (; *it; ++it) {
        // Rows are found by the node index that rebuild() stored in each item, since walking the
        // tree gives no list position by itself. An index past the end belongs to a node the model
        // has since dropped.
        const auto i = (*it)->data(0, Qt::UserRole).toULongLong();
        if (i >= tree_model_.nodes.size()) continue;
        tree_model_.nodes[i].selected = (*it)->isSelected();
        tree_model_.nodes[i].expanded = (*it)->isExpanded();
    }
    nodes_ = tree_model_.nodes;
}

// Turns the flat list, where a node's level tells its depth, into a tree. For levels 0, 1, 2, 1
// the fourth node cuts parents back to one entry and so hangs under the first node.
void TreeNodesView::rebuild() {
    tree_->clear();
    std::vector<QTreeWidgetItem*> parents;  // the last item seen on each level
    std::vector<QTreeWidgetItem*> made;
    for (std::size_t i = 0; i < tree_model_.nodes.size(); ++i) {
        const TreeNode& node = tree_model_.nodes[i];
        // A node can be at most one level below the one before it: level 5 right after level 0 is
        // treated as 1. A negative level counts as 0, and the first node is a root whatever its
        // level.
        const std::size_t level = std::min<std::size_t>(
            static_cast<std::size_t>(std::max(node.level, 0)), parents.size());
        parents.resize(level);
        auto* item = level == 0 ? new QTreeWidgetItem(tree_) : new QTreeWidgetItem(parents.back());
        item->setText(0, to_qt(node.text));
        item->setData(0, Qt::UserRole, static_cast<qulonglong>(i));
        parents.push_back(item);
        made.push_back(item);
    }
    // Expansion and selection belong to the tree view and not to the item, so they are set in a
    // second pass, when the items and their children are in place.
    for (std::size_t i = 0; i < made.size(); ++i) {
        made[i]->setExpanded(tree_model_.nodes[i].expanded);
        made[i]->setSelected(tree_model_.nodes[i].selected);
    }
}

void TreeNodesView::refresh_own(bool first) {
    if (first || tree_model_.indent != indent_) {
        // An indent of 0 or less leaves the widget's present indentation as it is.
        if (tree_model_.indent > 0) tree_->setIndentation(tree_model_.indent);
        indent_ = tree_model_.indent;
    }
    // Rebuilding collapses and scrolls the tree, so it is kept for changed texts, levels or data;
    // other changes go to the existing items.
    bool changed = first || !same_nodes(tree_model_.nodes, nodes_);
    if (changed) {
        rebuild();
    } else {
        QTreeWidgetItemIterator it(tree_);
        for (; *it; ++it) {
            const auto i = (*it)->data(0, Qt::UserRole).toULongLong();
            // Here nodes, nodes_ and the tree were made from equal lists, so the stored index is
            // valid in both vectors.
            const TreeNode& node = tree_model_.nodes[i];
            // The tree's signals are blocked by refresh(). Without that, the first setExpanded()
            // would call take_user_state() and overwrite model changes not yet applied to later
            // nodes.
            if (node.expanded != nodes_[i].expanded) {
                (*it)->setExpanded(node.expanded);
                changed = true;
            }
            if (node.selected != nodes_[i].selected) {
                (*it)->setSelected(node.selected);
                changed = true;
            }
        }
    }
    if (changed) nodes_ = tree_model_.nodes;
}

// ---- StringGrid ----

GridView::GridView(std::string name, StringGrid& model)
    : ControlView(std::move(name), ControlKind::StringGrid, model),
      grid_(model),
      table_(new QTableWidget) {
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->hide();
    table_->verticalHeader()->hide();
    // A click is the release of the button over a cell; a double click follows its click.
    QObject::connect(table_, &QTableWidget::cellClicked, table_, [this](int row, int col) {
        // The signal gives the row first, while the model and user_cell() name the column first.
        // The cell is stored before the event so that the action can read it.
        grid_.click_col = col;
        grid_.click_row = row;
        user_acted(UserEvent::Click);
    });
    QObject::connect(table_, &QTableWidget::cellDoubleClicked, table_, [this](int row, int col) {
        grid_.click_col = col;
        grid_.click_row = row;
        user_acted(UserEvent::DoubleClick);
    });
    // Without tracking, Qt reports pointer moves only while a button is held down.
    table_->viewport()->setMouseTracking(true);
    // Mouse and tooltip events of a scrolling widget go to its viewport, so a hook on the table
    // itself would miss them.
    new EventHook(table_->viewport(), [this](QEvent* e) { return pointer_moved(e); });
}

QWidget* GridView::widget() const {
    return table_;
}

// The program hears of the pointer only when it reaches another cell, not at every pixel.
bool GridView::pointer_moved(QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        const QModelIndex at =
            table_->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        // A pointer beside the cells is reported as -1, -1, so leaving the cells counts as one
        // more change of cell.
        const int col = at.isValid() ? at.column() : -1;
        const int row = at.isValid() ? at.row() : -1;
        if (col != hover_col_ || row != hover_row_) {
            // The cell is noted even when the control does not act, so enabling it later does not
            // report a cell the pointer was already on.
            hover_col_ = col;
            hover_row_ = row;
            if (acts()) user_cell(UserEvent::MouseMove, col, row);
        }
    } else if (event->type() == QEvent::ToolTip) {
        // The grid's hint, not the cells' own tooltips (they have none).
        if (shown_hint_.empty())
            QToolTip::hideText();
        else
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), to_qt(shown_hint_),
                               table_->viewport());
        // Taking the event keeps the table from showing a tooltip of its own over this one.
        return true;
    }
    // Moves are passed on, so selecting cells by dragging still works.
    return false;
}

void GridView::show_pointer(bool first) {
    // Cursor and hint are compared apart from the cells, so an action that changes them as the
    // pointer moves does not cause the table to be filled again.
    if (first || grid_.hand_cursor != shown_hand_) {
        if (grid_.hand_cursor)
            table_->viewport()->setCursor(Qt::PointingHandCursor);
        else
            table_->viewport()->unsetCursor();
        shown_hand_ = grid_.hand_cursor;
    }
    if (first || grid_.hint != shown_hint_) {
        table_->viewport()->setToolTip(to_qt(grid_.hint));
        shown_hint_ = grid_.hint;
    }
}

void GridView::refresh_own(bool first) {
    show_pointer(first);
    // Comparing the cells here lets an unchanged grid skip the loop below, which reads the text of
    // each cell.
    if (!first && grid_.col_count == cols_ && grid_.row_count == rows_ && grid_.cells == cells_)
        return;
    // Negative counts are shown as an empty table.
    table_->setColumnCount(std::max(grid_.col_count, 0));
    table_->setRowCount(std::max(grid_.row_count, 0));
    // The list of widths may be shorter or longer than the columns; surplus widths are ignored and
    // columns without one keep theirs.
    for (std::size_t c = 0;
         c < grid_.col_widths.size() && c < static_cast<std::size_t>(table_->columnCount()); ++c)
        table_->setColumnWidth(static_cast<int>(c), grid_.col_widths[c]);
    for (int r = 0; r < table_->rowCount(); ++r)
        for (int c = 0; c < table_->columnCount(); ++c) {
            const QString text = to_qt(grid_.cell(c, r));
            QTableWidgetItem* item = table_->item(r, c);
            if (!item) {
                // An empty cell gets no item, which keeps a large, mostly empty grid light. A cell
                // that becomes empty later already has an item and is cleared through setText().
                if (text.isEmpty()) continue;
                table_->setItem(r, c, new QTableWidgetItem(text));
            } else if (item->text() != text) {
                item->setText(text);
            }
        }
    // Copied only after the table has been filled, so these hold what is on screen and the next
    // call compares against that.
    cols_ = grid_.col_count;
    rows_ = grid_.row_count;
    cells_ = grid_.cells;
}

// ---- FileListBox ----

FileListView::FileListView(std::string name, Control& model)
    : ControlView(std::move(name), ControlKind::FileListBox, model), list_(new QListWidget) {}

// The shared refresh() applies font, colours, enabled state and visibility through this pointer,
// so it must stay valid as long as the view is refreshed.
QWidget* FileListView::widget() const {
    return list_;
}

}  // namespace kadexa::gui
