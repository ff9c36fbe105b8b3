// Software files from outside the window (the command line, a drop on the window): held until
// a card is detected and the window is idle, then loaded as LOAD loads them.
#pragma once

#include <QList>
#include <QUrl>
#include <string>
#include <vector>

#include "core/window/tform_main.h"

namespace kadexa::gui {

class OutsideFiles {
public:
    void add(const std::vector<std::string>& paths);
    bool empty() const { return held_.empty(); }
    // True when the form can load now: an edition that loads software, a card detected, and
    // no operation running.
    static bool ready(const TForm_MAIN& form);
    // Loads what is held when ready; true when it loaded.
    bool load(TForm_MAIN& form);

private:
    std::vector<std::string> held_;
};

// The local files of a drop's URLs, in their order; empty when any is not a local file.
std::vector<std::string> dropped_files(const QList<QUrl>& urls);

}  // namespace kadexa::gui
