// State of the auto-update station: the login of the auto-install service, held in memory
// only, whether the user asked for a new order, and the order being programmed.
#pragma once

#include <cstdint>
#include <string>

#include "core/download/auto_update_files.h"

namespace kadexa {

// Settings key of the downloader program's folder; empty: "vantrel/" in the data folder.
inline constexpr const char* kVantrelDirKey = "vantrel_dir";

struct AutoUpdateState {
    std::string AutoUpdate_User_ID;    // empty: not logged in
    std::string AutoUpdate_User_Pswd;  // never written, logged or shown
    std::uint8_t AutoUpdate_Order_Request = 0;
    std::string AutoUpdate_Order_Serial;  // the serial the user said YES for
    int AutoUpdate_Odd_Answers = 0;       // unknown "is it downloaded?" answers in a row
    // The state file of the order being programmed and its lines; empty path: no run.
    std::string AutoUpdate_Run_Path;
    autoupdate::StateLines AutoUpdate_Run_State;
};

}  // namespace kadexa
