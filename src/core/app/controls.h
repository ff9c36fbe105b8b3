// The view model: what a person sees of each control (caption, state, colours, rows).
// The core sets these fields; front-ends render them and feed actions back as handlers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kadexa {

enum class ControlKind {
    Form,
    PageControl,
    TabSheet,
    Panel,
    GroupBox,
    Label,
    StaticText,
    Button,
    Edit,
    CheckBox,
    UpDown,
    ProgressBar,
    Memo,
    ListView,
    TreeView,
    StringGrid,
    FileListBox,
    MediaPlayer,
    OpenDialog
};

// Colours as 0xRRGGBB.
inline constexpr std::uint32_t kBlack = 0x000000, kBlue = 0x0000FF, kRed = 0xFF0000,
                               kWhite = 0xFFFFFF, kSilver = 0xC0C0C0, kDefaultColour = 0xF0F0F0;
// Key codes the key handlers take.
inline constexpr std::uint16_t kKeySpace = 0x20, kKeyDelete = 0x2E;
// Font character sets of the platform's fonts (1: default; 128 Shift-JIS; 136 Big5).
inline constexpr int kDefaultCharset = 1, kShiftJisCharset = 128, kBig5Charset = 136;

struct Control {
    std::string caption;  // caption or text
    bool enabled = true;
    bool visible = true;
    int left = 0, top = 0, width = 0, height = 0;
    std::uint32_t font_colour = kBlack;
    std::uint32_t colour = kDefaultColour;
    int font_charset = kDefaultCharset;
    int font_size = 9;
};

struct Form : Control {
    bool sizeable = false;  // single border until a small screen makes it sizeable
    bool maximised = false;
    bool system_menu = true, minimise_button = true, maximise_button = true;
};

struct PageControl : Control {
    std::string active_page;  // name of the active TabSheet
};

struct TabSheet : Control {
    bool tab_visible = true;
};

using Panel = Control;
using GroupBox = Control;
using Label = Control;
using StaticText = Control;
using Button = Control;
using Edit = Control;
using FileListBox = Control;
using MediaPlayer = Control;

struct CheckBox : Control {
    bool checked = false;
};

struct UpDown : Control {
    int position = 0;
    int min = 0, max = 0xFFFF;
};

struct ProgressBar : Control {
    int min = 0, max = 100, position = 0;
};

struct Memo : Control {
    std::vector<std::string> lines;
    bool read_only = true;
    void add(std::string line) { lines.push_back(std::move(line)); }
    void clear() { lines.clear(); }
};

struct ListColumn {
    std::string caption;
    int width = 50;
    bool align_right = false;
};

struct ListItem {
    std::string caption;
    std::vector<std::string> sub_items;
    bool checked = false;
    bool selected = false;
    std::uint32_t font_colour = kBlack;
    long data = 0;  // index of the record behind the row
    bool bold = false;
};

struct ListView : Control {
    std::vector<ListColumn> columns;
    std::vector<ListItem> items;
    bool checkboxes = false;
    int item_index = -1;  // the row with the focus; -1 for none
    void clear() {
        items.clear();
        item_index = -1;
    }
    int selected_count() const;
};

struct TreeNode {
    std::string text;
    int level = 0;  // 0 for a root; children follow their parent with level + 1
    bool selected = false;
    bool expanded = false;
    long data = 0;
};

struct TreeView : Control {
    std::vector<TreeNode> nodes;
    int indent = 0;  // pixels per level; 0 for the platform's own
    void clear() { nodes.clear(); }
    // The first selected node, or -1.
    int selected_index() const;
};

struct StringGrid : Control {
    int col_count = 5, row_count = 5;
    int fixed_cols = 1, fixed_rows = 1;
    std::vector<int> col_widths;         // pixels per column; empty for the platform's own
    std::string hint;                    // shown under the pointer; empty for none
    bool hand_cursor = false;            // the pointer over a cell that acts on a double click
    int click_col = -1, click_row = -1;  // the cell of the last click, as the front-end saw it
    std::vector<std::vector<std::string>> cells;  // [row][col]
    void set_cell(int col, int row, std::string text);
    std::string cell(int col, int row) const;
};

struct OpenDialog : Control {
    std::string filter;
    int filter_index = 1;
    std::string initial_dir;
    bool multi_select = true;
};

}  // namespace kadexa
