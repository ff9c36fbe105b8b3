// State of the auto-update station: the login of the auto-install service, held in memory
// only, and whether the user asked for a new order.
#pragma once

#include <cstdint>
#include <string>

namespace kadexa {

// Settings key of the downloader program's folder; empty: "vantrel/" in the data folder.
inline constexpr const char* kVantrelDirKey = "vantrel_dir";

struct AutoUpdateState {
    std::string AutoUpdate_User_ID;    // empty: not logged in
    std::string AutoUpdate_User_Pswd;  // never written, logged or shown
    std::uint8_t AutoUpdate_Order_Request = 0;
};

}  // namespace kadexa
