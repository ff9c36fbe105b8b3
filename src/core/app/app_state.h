// State of the application shell: files and settings, the order-service account, lifecycle
// flags and the message cache.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/app/helpers.h"
#include "core/app/settings_list.h"

namespace kadexa {

struct AppState {
    std::string Program_Dir;    // ends with "/"
    std::string Shared_Dir;     // the files installed with the program, ends with "/"
    std::string Own_Dir;        // the program's own folder, where a build leaves its files
    std::string Config_Dir;     // per-user key folder, ends with "/"
    std::string Settings_File;  // Program_Dir + "info/KDX.ini"
    SettingsList Settings_List;
    std::string Window_Title;
    std::string User_ID, User_Password;  // the password in the clear lives only in memory
    std::uint8_t OS_Kind = 5;
    bool Closing = false;
    bool Device_Change_Deferred = false;
    bool Operation_Busy = false;
    bool Debug_Log_On = true;
    // The setting verify_after_install=1: editions 2 and 4 read back what an install wrote.
    bool Verify_After_Install = false;
    std::array<std::string, 67> Message_Cache{};  // table A 22..66 in the build's language
    // The platform's environment and priority switch (see Platform).
    std::function<std::optional<std::string>(const char*)> Environment;
    std::function<void(int)> Priority_Setter;
    // A variable of the platform's environment; nullopt when unset or there is none.
    std::optional<std::string> Env(const char* name) const {
        return Environment ? Environment(name) : std::nullopt;
    }
    // Where a file the program ships is found (see Find_Program_File).
    std::string Program_File(const std::string& name) const {
        return Find_Program_File({Program_Dir, Own_Dir, Shared_Dir}, name);
    }
    // Problems found at start (data folder, key file), each also in Memo1; a front-end
    // without the log shows them itself.
    std::vector<std::string> Start_Notices;
    // The code of the last fault reported since Memo1 was emptied, or empty.
    std::string Last_Fault;
};

}  // namespace kadexa
