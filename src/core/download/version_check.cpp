// The version check at start: the order server names the newest version of this program;
// when it differs, the member page is opened.
#include "core/download/order_network.h"
#include "core/window/tform_main.h"

namespace kadexa {

void TForm_MAIN::check_is_newest_version() {
    const char* kind = Edition == kEditionCustomer     ? "manager"
                       : Edition == kEditionAutoUpdate ? "update"
                                                       : nullptr;
    if (kind == nullptr) return;
    const auto reply = Order_Server_Get(*this, order::version_request(Order_Server, kind));
    if (!reply || *reply == Msg_A(1)) return;
    Order_Message(*this, Msg_A(90));
    dialogs.open_url(order::member_page(Order_Server));
}

}  // namespace kadexa
