// The program's face to the desktop: its icon, drawn here so that no image plugin is needed,
// and the name the desktop shows beside each window's title.
#pragma once

#include <QIcon>

namespace kadexa::gui {

// A cartridge with its contact strip and a K, at the usual icon sizes.
QIcon kadexa_icon();

// Sets the application's display name "Kadexa File Manager" and its window icon.
void set_application_identity();

}  // namespace kadexa::gui
