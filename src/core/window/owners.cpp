// The window's doors to its owner objects: one accessor each, out of line so that the window's
// header needs only their names.
#include "core/bmw/bmw_state.h"
#include "core/device/detect_state.h"
#include "core/device/gen6_source_state.h"
#include "core/download/auto_update_state.h"
#include "core/download/download_list_state.h"
#include "core/download/order_state.h"
#include "core/factory/read_back.h"
#include "core/fs6/fs6_install_state.h"
#include "core/ui/print_state.h"
#include "core/window/tform_main.h"

namespace kadexa {

#define KADEXA_OWNER_ACCESSOR(Type, name)  \
    Type& TForm_MAIN::name() {             \
        return *name##_;                   \
    }                                      \
    const Type& TForm_MAIN::name() const { \
        return *name##_;                   \
    }

KADEXA_OWNER_ACCESSOR(BmwState, bmw)
KADEXA_OWNER_ACCESSOR(PrintTabState, print_tab)
KADEXA_OWNER_ACCESSOR(OrderState, orders)
KADEXA_OWNER_ACCESSOR(AutoUpdateState, auto_update)
KADEXA_OWNER_ACCESSOR(DownloadListState, download_list)
KADEXA_OWNER_ACCESSOR(ReadBackState, read_back)
KADEXA_OWNER_ACCESSOR(Fs6InstallState, fs6_install)
KADEXA_OWNER_ACCESSOR(Gen6SourceState, gen6_source)
KADEXA_OWNER_ACCESSOR(DeviceDetectState, detection)

#undef KADEXA_OWNER_ACCESSOR

}  // namespace kadexa
