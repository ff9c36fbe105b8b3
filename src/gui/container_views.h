// Views of the controls that hold others: panels, group boxes, tab sheets and the page
// control. A panel or tab sheet with a recipe is arranged by it, a panel of screens shown one
// at a time overlays them; every other container places its children by their positions.
#pragma once

#include <memory>
#include <vector>

#include "gui/control_view.h"

class QFrame;
class QGroupBox;
class QLabel;
class QScrollArea;
class QTabWidget;

namespace kadexa::gui {

class PlacedLayout;

class PlacedChildren final : public ChildLayout {
public:
    explicit PlacedChildren(QWidget* host);
    QWidget* host() override { return host_; }
    void add(ControlView& child) override;
    void geometry_changed(ControlView& child) override;
    PlacedLayout& layout() { return *layout_; }

private:
    QWidget* host_;
    PlacedLayout* layout_;
};

class PanelView final : public ControlView {
public:
    PanelView(std::string name, Control& model);
    QWidget* widget() const override;
    ChildLayout* children() override { return children_.get(); }

private:
    void refresh_own(bool) override {}
    void show_caption(const std::string& caption) override;
    QFrame* frame_;
    QLabel* caption_ = nullptr;  // only without a recipe: the platform's centred panel text
    std::unique_ptr<ChildLayout> children_;
};

class GroupBoxView final : public ControlView {
public:
    GroupBoxView(std::string name, Control& model);
    QWidget* widget() const override;
    ChildLayout* children() override { return children_.get(); }

private:
    void refresh_own(bool) override {}
    void show_caption(const std::string& caption) override;
    QGroupBox* box_;
    std::unique_ptr<PlacedChildren> children_;
};

class PageScroll;

// A tab sheet: its page scrolls when the window is smaller than what it holds.
class TabSheetView final : public ControlView {
public:
    TabSheetView(std::string name, TabSheet& model);
    QWidget* widget() const override;
    ChildLayout* children() override { return children_.get(); }
    const TabSheet& sheet() const { return sheet_; }
    // fit: the page asks for room for all it holds instead of scrolling.
    void set_fit(bool fit);

private:
    void refresh_own(bool) override {}
    void show_visible(bool visible) override;
    TabSheet& sheet_;
    PageScroll* page_;
    QWidget* content_;
    std::unique_ptr<ChildLayout> children_;
};

class PageControlView final : public ControlView, private ChildLayout {
public:
    PageControlView(std::string name, PageControl& model);
    QWidget* widget() const override;
    ChildLayout* children() override { return this; }
    // fit: pages of visible tabs ask for room for all they hold; otherwise they scroll.
    void set_fit_pages(bool fit);

private:
    QWidget* host() override;
    void add(ControlView& child) override;
    void geometry_changed(ControlView&) override {}
    void refresh_own(bool first) override;

    struct Page {
        TabSheetView* view;
        std::string caption;
        bool tab_visible = true;
    };
    PageControl& pages_model_;
    std::vector<Page> pages_;
    std::string active_;
    QTabWidget* tabs_;
};

}  // namespace kadexa::gui
