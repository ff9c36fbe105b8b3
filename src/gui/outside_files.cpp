// Holding and loading the files given from outside.
#include "gui/outside_files.h"

#include "core/files/load_chosen.h"
#include "gui/qt_text.h"

namespace kadexa::gui {

void OutsideFiles::add(const std::vector<std::string>& paths) {
    held_.insert(held_.end(), paths.begin(), paths.end());
}

bool OutsideFiles::ready(const TForm_MAIN& form) {
    return form.Edition <= kEditionCustomer && form.Device_Connected && !form.Operation_Busy &&
           form.Main_Window.enabled;
}

bool OutsideFiles::load(TForm_MAIN& form) {
    if (held_.empty() || !ready(form)) return false;
    // The list is taken out before the load starts, so files added while it runs are held for a
    // later load and none is loaded twice.
    const std::vector<std::string> paths = std::move(held_);
    held_.clear();
    files::Load_Outside_Files(form, paths);
    return true;
}

std::vector<std::string> dropped_files(const QList<QUrl>& urls) {
    std::vector<std::string> paths;
    for (const QUrl& url : urls) {
        // One web address among three files gives an empty list, so the window takes none of the
        // drop rather than a part.
        if (!url.isLocalFile()) return {};
        paths.push_back(from_qt(url.toLocalFile()));
    }
    return paths;
}

}  // namespace kadexa::gui
