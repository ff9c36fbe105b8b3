// The trace list, read and written whole as the settings lists are.
#include "core/download/download_trace.h"

#include "core/app/settings_list.h"

namespace kadexa::dl {

bool DownloadTrace::load() {
    SettingsList list;
    const auto result = list.Load(path_);
    lines_ = std::move(list.lines);
    return result != SettingsList::LoadResult::Unreadable;
}

bool DownloadTrace::save() const {
    SettingsList list;
    list.lines = lines_;
    return list.Save(path_);
}

}  // namespace kadexa::dl
