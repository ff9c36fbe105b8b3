// Kind to view.
#include "gui/view_factory.h"

#include "gui/container_views.h"
#include "gui/leaf_views.h"
#include "gui/list_views.h"
#include "gui/media_player_view.h"

namespace kadexa::gui {

std::unique_ptr<ControlView> make_view(const std::string& name, ControlKind kind,
                                       Control& control) {
    switch (kind) {
        case ControlKind::PageControl:
            return std::make_unique<PageControlView>(name, static_cast<PageControl&>(control));
        case ControlKind::TabSheet:
            return std::make_unique<TabSheetView>(name, static_cast<TabSheet&>(control));
        case ControlKind::Panel:
            return std::make_unique<PanelView>(name, control);
        case ControlKind::GroupBox:
            return std::make_unique<GroupBoxView>(name, control);
        case ControlKind::Label:
        case ControlKind::StaticText:
            return std::make_unique<LabelView>(name, kind, control);
        case ControlKind::Button:
            return std::make_unique<ButtonView>(name, control);
        case ControlKind::Edit:
            return std::make_unique<EditView>(name, control);
        case ControlKind::CheckBox:
            return std::make_unique<CheckBoxView>(name, static_cast<CheckBox&>(control));
        case ControlKind::UpDown:
            return std::make_unique<UpDownView>(name, static_cast<UpDown&>(control));
        case ControlKind::ProgressBar:
            return std::make_unique<ProgressView>(name, static_cast<ProgressBar&>(control));
        case ControlKind::Memo:
            return std::make_unique<MemoView>(name, static_cast<Memo&>(control));
        case ControlKind::ListView:
            return std::make_unique<ReportListView>(name, static_cast<ListView&>(control));
        case ControlKind::TreeView:
            return std::make_unique<TreeNodesView>(name, static_cast<TreeView&>(control));
        case ControlKind::StringGrid:
            return std::make_unique<GridView>(name, static_cast<StringGrid&>(control));
        case ControlKind::FileListBox:
            return std::make_unique<FileListView>(name, control);
        case ControlKind::MediaPlayer:
            return std::make_unique<MediaPlayerView>(name, control);
        case ControlKind::Form:
        case ControlKind::OpenDialog:
            break;
    }
    return std::make_unique<NullView>(name, kind, control);
}

}  // namespace kadexa::gui
