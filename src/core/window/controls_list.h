// Every control of the main window, once: X(type, name, kind, parent, handlers...), combined
// from the blocks of their owners. Front-ends iterate over this list; list order is sibling order.
// The handlers are ON(event, TForm_MAIN member) entries, one per event the program reacts to
// (Click, Change, DoubleClick, Enter, KeyDown, KeyPress, MouseMove): a front-end binds a control
// from its row, so a handler named here cannot be left unbound.
#pragma once

#include "core/app/shell_controls.h"
#include "core/bmw/bmw_controls.h"
#include "core/device/device_controls.h"
#include "core/download/auto_update_controls.h"
#include "core/download/download_controls.h"
#include "core/factory/factory_controls.h"
#include "core/files/files_controls.h"
#include "core/fs6/fs6_controls.h"
#include "core/station/station_controls.h"
#include "core/ui/print_controls.h"
#include "core/ui/ui_controls.h"

// Where blocks share a parent that has no layout recipe, this order keeps the siblings in
// place: the shell's panels before what sits in them, download's screen before the installer's.
#define KADEXA_CONTROLS(X)                                                           \
    KADEXA_CONTROLS_SHELL(X)                                                         \
    KADEXA_CONTROLS_UI(X)                                                            \
    KADEXA_CONTROLS_DOWNLOAD(X) KADEXA_CONTROLS_AUTOUPDATE(X) KADEXA_CONTROLS_BMW(X) \
        KADEXA_CONTROLS_PRINT(X) KADEXA_CONTROLS_FACTORY(X) KADEXA_CONTROLS_FS6(X)   \
            KADEXA_CONTROLS_DEVICE(X) KADEXA_CONTROLS_FILES(X) KADEXA_CONTROLS_STATION(X)
