// Views of the controls that hold many lines: memos, report-style lists, trees, the grid and
// the file list. A memo that only grew gets the new lines appended; a list whose rows only
// changed selection, check mark or colour is updated in place; anything else is rebuilt.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "gui/control_view.h"

class QEvent;
class QListWidget;
class QPlainTextEdit;
class QTableWidget;
class QTreeWidget;

namespace kadexa::gui {

class MemoView final : public ControlView {
public:
    MemoView(std::string name, Memo& model);
    QWidget* widget() const override;

private:
    void refresh_own(bool first) override;
    void remember();
    Memo& memo_;
    // What is shown, cheaply: the line count with the first and last line.
    std::size_t count_ = 0;
    std::string first_line_, last_line_;
    bool read_only_ = true;
    QPlainTextEdit* edit_;
};

// ListView in report style: one row per item, its sub-items in the following columns (texts
// beyond the last column stay hidden); a row may be coloured and bold. Double-click, Delete
// and the space bar reach the program.
class ReportListView final : public ControlView {
public:
    ReportListView(std::string name, ListView& model);
    QWidget* widget() const override;

private:
    void refresh_own(bool first) override;
    void rebuild();
    void fit_columns();
    void take_user_state();
    void show_focus();
    ListView& list_;
    std::vector<ListColumn> columns_;
    std::vector<ListItem> items_;
    bool checkboxes_ = false;
    int item_index_ = -1;
    QTreeWidget* tree_;
};

// TreeView: nodes by level; taking the focus reaches the program as Enter.
class TreeNodesView final : public ControlView {
public:
    TreeNodesView(std::string name, TreeView& model);
    QWidget* widget() const override;

private:
    void refresh_own(bool first) override;
    void rebuild();
    void take_user_state();
    TreeView& tree_model_;
    std::vector<TreeNode> nodes_;
    int indent_ = 0;
    QTreeWidget* tree_;
};

class GridView final : public ControlView {
public:
    GridView(std::string name, StringGrid& model);
    QWidget* widget() const override;

private:
    void refresh_own(bool first) override;
    void show_pointer(bool first);
    bool pointer_moved(QEvent* event);
    StringGrid& grid_;
    int cols_ = -1, rows_ = -1;
    int hover_col_ = -2, hover_row_ = -2;  // none reported yet
    bool shown_hand_ = false;
    std::string shown_hint_;
    std::vector<std::vector<std::string>> cells_;
    QTableWidget* table_;
};

class FileListView final : public ControlView {
public:
    FileListView(std::string name, Control& model);
    QWidget* widget() const override;

private:
    void refresh_own(bool) override {}
    QListWidget* list_;
};

}  // namespace kadexa::gui
