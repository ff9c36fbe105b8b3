// Reading and writing the settings file; the password is sealed before it is written.
#include "core/window/settings.h"

#include "core/app/protected_password.h"
#include "core/window/start_checks.h"
#include "core/window/tform_main.h"

namespace kadexa {

void Load_Settings(TForm_MAIN& f) {
    switch (f.Settings_List.Load(f.Settings_File)) {
        case SettingsList::LoadResult::Missing:
            break;
        case SettingsList::LoadResult::Unreadable:
            f.dialogs.message_box(BoxKind::Information, "Kadexa", "file exception 5!!",
                                  BoxButtons::Ok);
            break;
        case SettingsList::LoadResult::Ok: {
            f.User_ID = f.Settings_List.Value("user_id");
            const std::string stored = f.Settings_List.Value("user_pswd");
            // A sealed value this user's key cannot open counts as no password.
            f.User_Password = Unprotect_Password(stored, f.Config_Dir).value_or(std::string{});
            // Code page of legacy catalogue texts; none: the interface language's.
            f.System_Code_Page = f.Settings_List.Value("system_code_page");
            f.Verify_After_Install = f.Settings_List.Value("verify_after_install") == "1";
            break;
        }
    }
    f.Label_autoupdate_user_id.caption = f.User_ID;
    // After the read: a key renewed here drops the stored value it can no longer open.
    Check_Password_Key_File(f);
}

bool TForm_MAIN::Save_Settings() {
    Settings_List.Set_Value("user_id", User_ID);
    if (User_Password.empty()) {
        Settings_List.Set_Value("user_pswd", "");
    } else {
        const auto sealed = Protect_Password(User_Password, Config_Dir);
        if (!sealed) return false;
        Settings_List.Set_Value("user_pswd", *sealed);
    }
    return Settings_List.Save(Settings_File);
}

}  // namespace kadexa
