// How the file-manager panels, the list tabs and the station's panels arrange their controls:
// columns of rows of control names.
// RecipeChildren builds that arrangement; a size the model gives a child fixes that size,
// and a child the recipe does not name goes to a last row, so new controls still show.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "gui/control_view.h"

class QBoxLayout;
class QHBoxLayout;
class QVBoxLayout;

namespace kadexa::gui {

struct RecipeColumn {
    int stretch;  // share of the panel's spare width
    std::vector<std::vector<std::string_view>> rows;
};

struct PanelRecipe {
    std::string_view panel;
    std::vector<RecipeColumn> columns;
};

// Null when the panel has no recipe.
const PanelRecipe* find_recipe(std::string_view panel);

// A panel whose children are screens the program shows one at a time, each filling it.
bool shows_one_at_a_time(std::string_view panel);

// A control that a panel of another screen shows as well: a second view of the same control.
struct SecondPlace {
    std::string_view control;
    std::string_view panel;
};
std::span<const SecondPlace> second_places();

class RecipeChildren final : public ChildLayout {
public:
    RecipeChildren(QWidget* host, const PanelRecipe& recipe);
    QWidget* host() override { return host_; }
    void add(ControlView& child) override;
    void finish() override;
    void geometry_changed(ControlView& child) override;

private:
    struct Row {
        QHBoxLayout* layout;
        std::vector<std::string_view> names;  // in the recipe's order
        std::vector<std::string_view> added;
    };
    struct Column {
        QVBoxLayout* layout;
        std::vector<Row> rows;
    };
    void insert(Row& row, ControlView& child, std::size_t at);

    QWidget* host_;
    std::vector<Column> columns_;
    Row rest_;
};

}  // namespace kadexa::gui
