// BusyFlagClaim: Flag_test_busy held for one sector program or system-space write, so that a
// second one started by a re-entrant event is refused with its box; cleared on every way out.
// Example: const BusyFlagClaim busy(Flag_test_busy, dialogs, "..."); if (!busy) return false;
#pragma once

#include <string>

#include "core/app/dialogs.h"

namespace kadexa {

class BusyFlagClaim {
public:
    // Holds flag when it is clear; otherwise shows refused_box and holds nothing.
    BusyFlagClaim(bool& flag, Dialogs& dialogs, const std::string& refused_box)
        : flag_(flag), held_(!flag) {
        if (held_)
            flag_ = true;
        else
            dialogs.message_box(BoxKind::Information, "Kadexa", refused_box, BoxButtons::Ok);
    }
    ~BusyFlagClaim() {
        if (held_) flag_ = false;
    }
    BusyFlagClaim(const BusyFlagClaim&) = delete;
    BusyFlagClaim& operator=(const BusyFlagClaim&) = delete;

    explicit operator bool() const { return held_; }

private:
    bool& flag_;
    const bool held_;
};

}  // namespace kadexa
