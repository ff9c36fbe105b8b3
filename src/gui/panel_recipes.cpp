// The arrangement of the step, status, control, debug and software-list panels, of the
// download-list and print tabs, and of the auto-update station's panels.
#include "gui/panel_recipes.h"

#include <QBoxLayout>
#include <QLabel>
#include <QWidget>
#include <algorithm>
#include <array>

namespace kadexa::gui {

namespace {

constexpr int kMargin = 5;
constexpr int kSpacing = 4;

// Each column is a stretch factor followed by its rows, and each row lists control names from left
// to right. Factor 0 leaves a column at the width its contents ask for; factor 1 lets it take
// spare width, as only the second of Panel_STEP3's four columns does. The array size has to rise
// with every panel added. The table is built on first use and lives until the program ends, so
// pointers into it stay valid.
const std::array<PanelRecipe, 17>& recipes() {
    static const std::array<PanelRecipe, 17> table = {{
        {"Panel_STEP1", {{0, {{"Label_STEP1"}, {"StaticText_STEP1"}}}, {1, {{"Lable_STEP1_EX"}}}}},
        {"Panel_STEP2",
         {{0, {{"Label_STEP2"}, {"StaticText_STEP2"}}},
          {1, {{"Label_STEP2_EX"}}},
          {0,
           {{"Button2"},
            {"Button_CUST_LoadFile"},
            {"Button_Cus_LoadFile"},
            {"StaticText_Cus_id2"}}}}},
        {"Panel_STEP3",
         {{0, {{"Label_STEP3"}, {"StaticText_STEP3"}}},
          {1, {{"Label_STEP3_EX"}}},
          {0,
           {{"Label3", "ProgressBar2"},
            {"Label4", "ProgressBar3"},
            {"Label_PROG_Bar", "ProgressBar_PROG"},
            {"Label_CHECK_Bar", "ProgressBar_CHECK"},
            {"ProgressBar4"}}},
          {0, {{"Button1"}}}}},
        {"Panel_STEP4",
         {{0, {{"Label_STEP4"}, {"StaticText_STEP4"}}},
          {1, {{"Label_STEP4_EX"}}},
          {0, {{"Label10"}, {"Button3"}}}}},
        {"Panel_Status",
         {{1, {{"StaticText_Status1"}, {"StaticText_Status2"}, {"ProgressBar_LOAD"}}},
          {1,
           {{"Label_CUST_Status", "StaticText_CUST_Device_1", "StaticText_Cus_Card_Status2"},
            {"Label_CUST_SN", "StaticText_CUST_ID"},
            {"Label_CUST_AuxNo", "StaticText_CUST_AuxNo"}}}}},
        {"Panel_Control",
         {{1,
           {{"StaticText_Device_1", "StaticText_AuxNo", "StaticText_ID"},
            {"Button_LoadFile", "Edit_FileName"},
            {"StaticText_Software_ID"},
            {"Button_Erase", "Button_Program", "Button_Verify"},
            {"Button_CHECK", "Button_Auto", "Button_Read"},
            {"Button_QC", "Button_QC_Blank", "Button_QC_Loop"},
            {"Button_ReInitialize", "Button_print", "Button_detect_device", "Button_RD_BMW_DATA"},
            {"StaticText_PROG_Size", "StaticText_PROG_FINISH", "StaticText_Checksum"},
            {"UpDown_ReadStartAddr", "UpDown_ReadStopAddr", "CheckBox_write_to_here",
             "Edit_asign_sector_number"},
            {"kdx4_read_sector_start", "kdx4_read_sector_stop", "Button_CF_test"},
            {"ProgressBar1"},
            {"Memo1"}}}}},
        {"Panel_Debug",
         {{1,
           {{"Memo2"},
            {"Button_Debug_Window_Switch", "Button_Debug_Clear", "CheckBox_Debug_fillter"},
            {"StaticText_EraseTime", "StaticText_ProgramTime", "StaticText_VerifyTime",
             "StaticText_AllTime"}}}}},
        {"Panel_FAT_OUT",
         {{1,
           {{"Label_OUT"},
            {"TreeView_FAT_OUT", "ListView_FAT_OUT"},
            {"Label_FreeSpace", "StaticText_FreeSpace", "Label_TotalUseSpace",
             "StaticText_TotalUseSpace"},
            {"Button_DEL", "Button_SelectAll_OUT", "Button_ClearAll_OUT", "Button_read_bmwlog"}}}}},
        {"Panel_FAT_IN",
         {{1,
           {{"Label_IN"},
            {"TreeView_FAT_IN", "ListView_FAT_IN"},
            {"Label_TotalSelectSpace", "StaticText_TotalSelectSpace"},
            {"Button_Install", "Button_SelectAll_IN", "Button_ClearAll_IN", "Button_DeleteIN"}}}}},
        {"TabSheet2",
         {{1,
           {{"Edit_neworder", "Button_new_order"}, {"StringGrid1"}, {"Panel_AutoUpdate_status"}}}}},
        {"TabSheet_Print",
         {{1,
           {{"TreeView_FAT_PrintScreen", "ListView_FAT_PrintScreen"},
            {"Button_printscreen", "Button_printscreen_delete"},
            {"ProgressBar6"}}}}},
        {"Panel2", {{1, {{"Label5"}, {"CheckBox1"}, {"Edit3", "Button4"}, {"Label12"}}}}},
        {"Panel3", {{1, {{"Label6", "Edit1"}, {"Label7", "MaskEdit1"}, {"Label13"}, {"Button5"}}}}},
        {"Panel4", {{1, {{"Label11"}, {"Button6", "Button7"}}}}},
        {"Panel1", {{1, {{"Memo3"}, {"Button8"}}}}},
        {"Panel5", {{1, {{"Label10"}, {"Label8", "ProgressBar6"}, {"Label9", "ProgressBar5"}}}}},
        {"TabSheet_Station",
         {{1,
           {{"Button_Station_Find", "Button_Station_Load", "Button_Station_Install_All",
             "Button_Station_Install_Selected"},
            {"Label_Station_Files"},
            {"ListView_Station"}}}}},
    }};
    return table;
}

// The station's status text and programming bar are the file manager's own controls.
constexpr std::array<SecondPlace, 2> kSecondPlaces = {{
    {"Label10", "Panel5"},
    {"ProgressBar6", "Panel5"},
}};

// The kinds that hold many lines. A row containing one gets the column's spare height in add(),
// and row_stretch() gives these kinds a share of the width too, so a kind left out here gets
// neither.
bool grows_vertically(ControlKind k) {
    return k == ControlKind::Memo || k == ControlKind::ListView || k == ControlKind::TreeView ||
           k == ControlKind::StringGrid || k == ControlKind::FileListBox;
}

// Lists take twice the spare width of the tree beside them.
int row_stretch(ControlKind k) {
    // These are factors for the row's box layout: a list and a tree sharing 300 pixels get about
    // 200 and 100, as far as their size hints allow. Labels and buttons have factor 0.
    if (k == ControlKind::ListView) return 2;
    return grows_vertically(k) ? 1 : 0;
}

// A model size of zero or less means the widget is free in that direction. Equal minimum and
// maximum are the mark of an earlier fixed size, and only then are the limits lifted: width 120
// followed by width 0 goes from 120..120 to 0..QWIDGETSIZE_MAX. A widget with a range of its own,
// say 40 to 200, keeps it.
void fix_size(QWidget* w, int width, int height) {
    if (width > 0) {
        w->setFixedWidth(width);
    } else if (w->minimumWidth() == w->maximumWidth()) {
        w->setMinimumWidth(0);
        w->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    if (height > 0) {
        w->setFixedHeight(height);
    } else if (w->minimumHeight() == w->maximumHeight()) {
        w->setMinimumHeight(0);
        w->setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

// Expanding and not held at a size by the model.
bool can_grow(const QWidget* w, Qt::Orientation o) {
    const auto policy =
        o == Qt::Horizontal ? w->sizePolicy().horizontalPolicy() : w->sizePolicy().verticalPolicy();
    // setFixedWidth and setFixedHeight leave the size policy as it was, so an expanding widget
    // held by the model still carries the expand flag; the limits have to be looked at as well.
    const bool held = o == Qt::Horizontal ? w->minimumWidth() == w->maximumWidth()
                                          : w->minimumHeight() == w->maximumHeight();
    return (policy & QSizePolicy::ExpandFlag) && !held;
}

// Spacers in the row have no widget and are passed over, so the answer is the same before and
// after finish() adds its stretch. An empty row gives false.
bool any_can_grow(const QLayout* row, Qt::Orientation o) {
    for (int i = 0; i < row->count(); ++i)
        if (const QWidget* w = row->itemAt(i)->widget(); w && can_grow(w, o)) return true;
    return false;
}

// A text alone in its row takes the row's width, so long lines wrap at the panel's edge.
bool lone_label(const QLayout* row) {
    return row->count() == 1 && qobject_cast<const QLabel*>(row->itemAt(0)->widget());
}

}  // namespace

// The name must match exactly. Null means the panel has no recipe; otherwise the pointer goes into
// the static table and is not the caller's to free.
const PanelRecipe* find_recipe(std::string_view panel) {
    for (const PanelRecipe& r : recipes())
        if (r.panel == panel) return &r;
    return nullptr;
}

bool shows_one_at_a_time(std::string_view panel) {
    return panel == "autoupdate_panel_base";
}

// KadexaWindow::build() makes a further view for each entry, under the same name and on the same
// model, so both places show one state. The span refers to a constant that outlives its callers.
std::span<const SecondPlace> second_places() {
    return kSecondPlaces;
}

// Builds the whole skeleton of nested layouts before a child arrives, so add() only has to find a
// slot. The columns stand side by side with the rest_ row below them, which takes children the
// recipe does not name. The host owns the layouts through Qt's nesting; the Column and Row records
// only point to them.
RecipeChildren::RecipeChildren(QWidget* host, const PanelRecipe& recipe) : host_(host) {
    auto* outer = new QVBoxLayout(host);
    outer->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    outer->setSpacing(kSpacing);
    auto* columns = new QHBoxLayout;
    // Columns stand 12 pixels apart against 4 between the widgets of a row, so they read as
    // separate groups.
    columns->setSpacing(3 * kSpacing);
    // Factor 1 gives the columns the spare height; the rest_ row below, added without a factor,
    // keeps its natural height.
    outer->addLayout(columns, 1);
    for (const RecipeColumn& rc : recipe.columns) {
        Column column{new QVBoxLayout, {}};
        column.layout->setSpacing(kSpacing);
        columns->addLayout(column.layout, rc.stretch);
        for (const auto& names : rc.rows) {
            Row row{new QHBoxLayout, names, {}};
            row.layout->setSpacing(kSpacing);
            column.layout->addLayout(row.layout);
            column.rows.push_back(std::move(row));
        }
        columns_.push_back(std::move(column));
    }
    rest_.layout = new QHBoxLayout;
    rest_.layout->setSpacing(kSpacing);
    outer->addLayout(rest_.layout);
}

// The caller has checked that the child has a widget. The index counts widgets already in the row,
// so it stays in front of a stretch that finish() may have added at the end.
void RecipeChildren::insert(Row& row, ControlView& child, std::size_t at) {
    row.layout->insertWidget(static_cast<int>(at), child.widget(), row_stretch(child.kind()));
    fix_size(child.widget(), child.model().width, child.model().height);
}

// The first row that names the child takes it, searching column by column; a child no row names
// goes to rest_ in order of arrival. Views without a widget, such as the media player, are left
// out.
void RecipeChildren::add(ControlView& child) {
    if (!child.widget()) return;
    for (Column& column : columns_) {
        for (std::size_t r = 0; r < column.rows.size(); ++r) {
            Row& row = column.rows[r];
            const auto pos = std::find(row.names.begin(), row.names.end(), child.name());
            if (pos == row.names.end()) continue;
            // Keep the recipe's order whatever the order of arrival.
            std::size_t at = 0;
            // Counts the widgets already present whose names come earlier in the recipe. In the
            // row Button_Erase, Button_Program, Button_Verify, if Verify and then Erase have
            // arrived, Program finds only Erase before it and goes in at 1, between the two.
            for (std::string_view a : row.added)
                if (std::find(row.names.begin(), pos, a) != pos) ++at;
            insert(row, child, at);
            row.added.push_back(*pos);
            // The row's number is also its index in the column's layout, because the constructor
            // adds one item per row and finish() puts its stretch after them all. A list in the
            // second row thus sets factor 1 at index 1, and rows without such a child keep 0.
            if (grows_vertically(child.kind())) column.layout->setStretch(static_cast<int>(r), 1);
            return;
        }
    }
    insert(rest_, child, rest_.added.size());
    // Of these names only the number is used: it is the index for the next child, and finish()
    // asks whether there are none.
    rest_.added.push_back(child.name());
}

// Call it once, after the last add(): what can grow depends on the widgets present, and each call
// would append further stretches. They push rows to the left and columns to the top, where the box
// layouts would otherwise spread the widgets over the spare room.
void RecipeChildren::finish() {
    for (Column& column : columns_) {
        bool grows = false;
        for (Row& row : column.rows) {
            // A stretch beside a lone label would compete for the width its text needs to wrap in,
            // so that row gets none.
            if (!any_can_grow(row.layout, Qt::Horizontal) && !lone_label(row.layout))
                row.layout->addStretch(1);
            grows = grows || any_can_grow(row.layout, Qt::Vertical);
        }
        // A list held at a fixed height does not count as growing, so its column is still padded
        // at the bottom.
        if (!grows) column.layout->addStretch(1);
    }
    if (!rest_.added.empty()) rest_.layout->addStretch(1);
}

// Only the size limits are renewed. The child's place in its row and the stretches chosen by add()
// and finish() stay as they were.
void RecipeChildren::geometry_changed(ControlView& child) {
    if (child.widget()) fix_size(child.widget(), child.model().width, child.model().height);
}

}  // namespace kadexa::gui
