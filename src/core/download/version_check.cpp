// The version check at start: the order server names the newest version of this program;
// when it differs, the member page is opened. The window opens meanwhile.
#include "core/download/order_network.h"
#include "core/download/order_state.h"
#include "core/window/tform_main.h"

namespace kadexa {

void TForm_MAIN::check_is_newest_version() {
    const char* kind = Edition == kEditionCustomer     ? "manager"
                       : Edition == kEditionAutoUpdate ? "update"
                                                       : nullptr;
    if (kind == nullptr) return;
    Order_Server_Get_Later(*this, order::version_request(orders().Order_Server, kind),
                           [this](const std::optional<std::string>& reply) {
                               if (!reply || *reply == Msg_A(1) || Closing) return;
                               Order_Message(*this, Msg_A(90));
                               dialogs.open_url(order::member_page(orders().Order_Server));
                           });
}

}  // namespace kadexa
