// The containers on Qt widgets.
#include "gui/container_views.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>

#include "gui/overlaid_children.h"
#include "gui/panel_recipes.h"
#include "gui/placed_layout.h"
#include "gui/qt_text.h"

namespace kadexa::gui {

// A tab page that either scrolls or, when it must fit, asks for all the room its content needs.
class PageScroll final : public QScrollArea {
public:
    // A resizable content widget grows with the page; scroll bars appear once the page is smaller
    // than the content's minimum size.
    PageScroll() {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
    }
    // The size hints depend on fit_, so the enclosing layout must be told to ask for them again.
    // An unchanged value returns early and causes no new layout pass.
    void set_fit(bool fit) {
        if (fit == fit_) return;
        fit_ = fit;
        updateGeometry();
    }
    // Without fit, the small fixed minimum lets the window shrink below the content's size. The
    // widget() test covers the time before setWidget has been called.
    QSize minimumSizeHint() const override {
        return fit_ && widget() ? widget()->minimumSizeHint() : QSize(50, 50);
    }
    QSize sizeHint() const override {
        return fit_ && widget() ? widget()->sizeHint() : QScrollArea::sizeHint();
    }

private:
    bool fit_ = false;
};

// ---- PlacedChildren ----

PlacedChildren::PlacedChildren(QWidget* host) : host_(host), layout_(new PlacedLayout(host)) {}

// A view without a widget takes no place in the layout. The model goes along with the widget
// because the position comes from it.
void PlacedChildren::add(ControlView& child) {
    if (child.widget()) layout_->add_widget(child.widget(), &child.model());
}

void PlacedChildren::geometry_changed(ControlView&) {
    layout_->invalidate();
}

// ---- Panel ----

PanelView::PanelView(std::string name, Control& model)
    : ControlView(std::move(name), ControlKind::Panel, model), frame_(new QFrame) {
    // The child arrangement is chosen once, here: a recipe comes first, then overlaid screens,
    // then placement by position. The name parameter has been moved into the base class by now, so
    // the lookups must read this->name().
    frame_->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    if (const PanelRecipe* recipe = find_recipe(this->name())) {
        children_ = std::make_unique<RecipeChildren>(frame_, *recipe);
        return;
    }
    if (shows_one_at_a_time(this->name())) {
        frame_->setFrameStyle(QFrame::NoFrame);
        children_ = std::make_unique<OverlaidChildren>(frame_);
        return;
    }
    auto placed = std::make_unique<PlacedChildren>(frame_);
    caption_ = new QLabel;
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setWordWrap(true);
    caption_->hide();
    // The label has no control behind it, so it is added with a null model. It stays hidden until
    // show_caption receives a text that is not empty.
    placed->layout().add_widget(caption_, nullptr);
    children_ = std::move(placed);
}

QWidget* PanelView::widget() const {
    return frame_;
}

void PanelView::show_caption(const std::string& caption) {
    // Panels with a recipe or with overlaid screens have no label, and their caption is dropped.
    if (!caption_) return;
    caption_->setText(to_qt(caption));
    caption_->setVisible(!caption.empty());
}

// ---- GroupBox ----

GroupBoxView::GroupBoxView(std::string name, Control& model)
    : ControlView(std::move(name), ControlKind::GroupBox, model),
      box_(new QGroupBox),
      children_(std::make_unique<PlacedChildren>(box_)) {}

QWidget* GroupBoxView::widget() const {
    return box_;
}

void GroupBoxView::show_caption(const std::string& caption) {
    box_->setTitle(to_qt(caption));
}

// ---- TabSheet ----

TabSheetView::TabSheetView(std::string name, TabSheet& model)
    : ControlView(std::move(name), ControlKind::TabSheet, model),
      sheet_(model),
      page_(new PageScroll),
      content_(new QWidget) {
    if (const PanelRecipe* recipe = find_recipe(this->name()))
        children_ = std::make_unique<RecipeChildren>(content_, *recipe);
    else
        children_ = std::make_unique<PlacedChildren>(content_);
    // The scroll area takes ownership of content_. It is handed over after the child arrangement
    // is made, since a scroll area expects its widget's layout to be in place already.
    page_->setWidget(content_);
}

QWidget* TabSheetView::widget() const {
    return page_;
}

void TabSheetView::set_fit(bool fit) {
    page_->set_fit(fit);
}

// The page itself belongs to the tab widget; only what it holds is hidden.
void TabSheetView::show_visible(bool visible) {
    content_->setVisible(visible);
}

// ---- PageControl ----

PageControlView::PageControlView(std::string name, PageControl& model)
    : ControlView(std::move(name), ControlKind::PageControl, model),
      pages_model_(model),
      tabs_(new QTabWidget) {
    // A tab index is used directly as an index into pages_, so both must keep the same order. The
    // range check also matters while pages are added: the first addTab makes tab 0 current before
    // pages_ has an entry, and that signal is ignored. The model and active_ are updated before
    // user_acted, so a handler already sees the new page.
    QObject::connect(tabs_, &QTabWidget::currentChanged, tabs_, [this](int index) {
        if (index < 0 || index >= static_cast<int>(pages_.size())) return;
        pages_model_.active_page = active_ = pages_[static_cast<std::size_t>(index)].view->name();
        user_acted(UserEvent::Change);
    });
}

QWidget* PageControlView::widget() const {
    return tabs_;
}

QWidget* PageControlView::host() {
    return tabs_;
}

void PageControlView::add(ControlView& child) {
    auto* sheet = dynamic_cast<TabSheetView*>(&child);
    if (!sheet) return;  // only tab sheets live on a page control
    // The tab gets an empty title here; the first refresh_own fills it in from the sheet's
    // caption.
    tabs_->addTab(sheet->widget(), QString());
    pages_.push_back({sheet, {}, true});
}

void PageControlView::set_fit_pages(bool fit) {
    // tab_visible is the value from the last refresh, so new visibility has to be refreshed before
    // it counts here. Pages of hidden tabs keep the small minimum and do not enlarge the window.
    for (const Page& p : pages_) p.view->set_fit(fit && p.tab_visible);
}

void PageControlView::refresh_own(bool first) {
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        Page& p = pages_[i];
        const TabSheet& sheet = p.view->sheet();
        const int index = static_cast<int>(i);
        if (first || sheet.caption != p.caption) {
            tabs_->setTabText(index, to_qt(sheet.caption));
            p.caption = sheet.caption;
        }
        // Hiding a tab keeps its index, so positions in pages_ stay valid.
        if (first || sheet.tab_visible != p.tab_visible) {
            tabs_->setTabVisible(index, sheet.tab_visible);
            p.tab_visible = sheet.tab_visible;
        }
    }
    // A single page needs no tab to choose it.
    const auto shown =
        std::count_if(pages_.begin(), pages_.end(), [](const Page& p) { return p.tab_visible; });
    tabs_->tabBar()->setVisible(shown > 1);
    // Hiding a tab can move the current page; the model's choice is applied after.
    const std::string current =
        tabs_->currentIndex() >= 0 && tabs_->currentIndex() < static_cast<int>(pages_.size())
            ? pages_[static_cast<std::size_t>(tabs_->currentIndex())].view->name()
            : std::string();
    // The page is set on the first refresh, when the model names another page than the one last
    // recorded, or when the widget shows a different one. A name that matches no page leaves the
    // current tab as it is.
    if (first || pages_model_.active_page != active_ || current != pages_model_.active_page) {
        for (std::size_t i = 0; i < pages_.size(); ++i)
            if (pages_[i].view->name() == pages_model_.active_page)
                tabs_->setCurrentIndex(static_cast<int>(i));
        active_ = pages_model_.active_page;
    }
}

}  // namespace kadexa::gui
