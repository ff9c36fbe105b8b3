// Reaching the order server, the network status line and the slot reset.
#include "core/download/order_network.h"

#include "core/download/order_state.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

constexpr std::uint32_t kYellow = 0xFFFF00;

OrderWorker& worker(TForm_MAIN& f) {
    if (!f.orders().Order_Worker)
        f.orders().Order_Worker = std::make_unique<OrderWorker>(f.loop, *f.orders().IdHTTP1);
    return *f.orders().Order_Worker;
}

}  // namespace

// Built from the form's current fields at each call, so a changed user or password counts from the
// next request on.
order::Account Order_Account(const TForm_MAIN& f) {
    return {f.User_ID, f.User_Password};
}

std::optional<std::string> Order_Server_Get(TForm_MAIN& f, const std::string& url) {
    if (f.orders().IdHTTP1 == nullptr || f.orders().Order_Server.empty() || f.Closing)
        return std::nullopt;
    return worker(f).get(url);
}

void Order_Server_Get_Later(TForm_MAIN& f, const std::string& url, OrderWorker::Then then) {
    if (f.orders().IdHTTP1 == nullptr || f.orders().Order_Server.empty() || f.Closing)
        return then(std::nullopt);
    worker(f).send(url, std::move(then));
}

void Order_Requests_Cancel(TForm_MAIN& f) {
    if (f.orders().Order_Worker) f.orders().Order_Worker->cancel();
}

void Order_Reset_At_Close(TForm_MAIN& f) {
    if (f.orders().IdHTTP1 == nullptr || f.orders().Order_Server.empty()) return;
    worker(f).send(order::slot_reset_request(f.orders().Order_Server, Order_Account(f)));
}

void Order_Message(TForm_MAIN& f, const std::string& text) {
    // A request cut short by the close ends its step with no box for a window that is gone.
    if (f.Closing) return;
    f.dialogs.message_box(BoxKind::Information, "Kadexa", text, BoxButtons::Ok);
}

void Load_Order_Settings(TForm_MAIN& f) {
    f.orders().Order_Server = order::server_base(f.Settings_List.Value(kOrderServerKey));
    f.orders().Download_Server = f.Settings_List.Value(kDownloadServerKey);
    f.orders().Fallback_Server = f.Settings_List.Value(kFallbackServerKey);
}

// Both branches set caption, font and background, so nothing of the previous state remains.
void TForm_MAIN::download_UI_network_status(const std::string& text, bool ok) {
    if (ok) {
        Label_network_status.caption = text + Msg_B(25);
        Label_network_status.font_colour = kYellow;
        Label_network_status.colour = kBlue;
    } else {
        Label_network_status.caption = text + Msg_B(26);
        Label_network_status.font_colour = kBlack;
        Label_network_status.colour = kRed;
    }
}

void TForm_MAIN::Order_Clean_Count() {
    (void)Order_Server_Get(*this,
                           order::slot_reset_request(orders().Order_Server, Order_Account(*this)));
}

}  // namespace kadexa
