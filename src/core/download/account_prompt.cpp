// The order-service account prompt: ID and password asked for and saved, the password sealed.
#include "core/download/account_prompt.h"

#include "core/app/build_settings.h"
#include "core/download/file_list.h"
#include "core/download/order_network.h"
#include "core/download/order_state.h"
#include "core/window/tform_main.h"

namespace kadexa {

void TForm_MAIN::AutoUpdate_input_ID_PSWD() {
    const bool chinese = Language == kTraditionalChinese;
    const std::string pad(11, ' ');
    const auto id = dialogs.input_box("Customer Info",
                                      chinese ? "帳號:" + pad : "Please input User ID:", User_ID);
    // A cancelled prompt changes nothing and writes nothing: no empty account lines.
    if (!id) return;
    const std::string old_id = User_ID, old_password = User_Password;
    User_ID = *id;
    Label_autoupdate_user_id.caption = User_ID;
    // The password is never put on screen: the box hides what is typed and starts empty, and
    // an empty or cancelled answer keeps the one there is.
    const auto password = dialogs.password_box(
        "Customer Info", chinese ? "密碼:" + pad : "Please input User password:");
    if (password && !password->empty()) User_Password = *password;
    if (User_ID == old_id && User_Password == old_password) return;
    if (!Save_Settings()) Order_Message(*this, "file exception 7!!");
}

bool Has_Account(const TForm_MAIN& f) {
    return !f.User_ID.empty() && !f.User_Password.empty() && !f.orders().Account_Declined;
}

void Ask_Account(TForm_MAIN& f) {
    // Without an order server nothing is ordered, so there is nobody to give an account to.
    if (f.orders().Order_Server.empty() || f.orders().Account_Declined) return;
    const std::string id = f.User_ID, password = f.User_Password;
    f.AutoUpdate_input_ID_PSWD();
    const bool unchanged = f.User_ID == id && f.User_Password == password;
    if (unchanged || f.User_ID.empty() || f.User_Password.empty()) {
        f.orders().Account_Declined = true;
        f.Label_autoupdate_user_id.caption = "no account";
    }
}

std::string TForm_MAIN::get_http_part(const std::string& text) {
    return order::get_http_part(text);
}

std::string TForm_MAIN::get_bracket_part(const std::string& text) {
    return order::get_bracket_part(text);
}

}  // namespace kadexa
