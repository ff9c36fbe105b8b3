// Step 1: placing an order for a serial, its record and its settings line.
#include <ctime>

#include "core/download/order_network.h"
#include "core/download/order_paths.h"
#include "core/download/order_record_file.h"
#include "core/download/order_replies.h"
#include "core/download/order_state.h"
#include "core/download/shown_text.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

// Turns a typed serial into a placed order. new_order normalises the serial, asks the server
// through download_step1_order, writes a new record under Record_Lock and lists the serial in the
// settings if it is not there yet. This text is both the failure value that download_step1_order
// returns in place of an order number and the message new_order then shows.
constexpr const char* kOrderError = "Order error";

// Each stored value goes through serial_of_setting first, so serial must already be in normal form
// for the comparison to hold.
bool has_serial_line(const TForm_MAIN& f, const std::string& serial) {
    for (const std::string& value : f.Settings_List.Values("KDX_NO"))
        if (order::serial_of_setting(value) == serial) return true;
    return false;
}

}  // namespace

std::string TForm_MAIN::download_step1_order(const std::string& ID, const std::string& password,
                                             const std::string& serial) {
    const auto body = Order_Server_Get(
        *this, order::order_request(orders().Order_Server, {ID, password}, serial));
    if (!body) {
        download_UI_network_status("1.", false);
        return kOrderError;
    }
    download_UI_network_status("1.", true);
    const order::OrderReply reply = order::read_order_reply(*body);
    switch (reply.kind) {
        case order::OrderReplyKind::WrongAccount:
            Order_Message(*this,
                          "User id or password error, please double click User ID for change ID "
                          "or password!!!");
            return kOrderError;
        case order::OrderReplyKind::SerialNotServed:
            Order_Message(*this, Msg_B(15));
            return kOrderError;
        case order::OrderReplyKind::Accepted:
            return reply.order_no;
        case order::OrderReplyKind::NoOrderNumber:
            Order_Message(*this,
                          "The order server accepted the order but sent no usable order "
                          "number (\"" +
                              order::shown_text(*body) + "\"): nothing is recorded.");
            return kOrderError;
        case order::OrderReplyKind::Unexpected:
            break;
    }
    Order_Message(*this, "Unexpect server echo code: " + order::shown_text(reply.head));
    return kOrderError;
}

bool TForm_MAIN::new_order(const std::string& typed_serial) {
    const auto serial = order::normal_serial(typed_serial);
    if (!serial) {
        Order_Message(*this, Msg_B(15));
        return false;
    }
    const bool listed = has_serial_line(*this, *serial);
    orders().Current_Order_No = download_step1_order(User_ID, User_Password, *serial);
    if (orders().Current_Order_No == kOrderError) {
        Order_Message(*this, kOrderError);
        return false;
    }
    const auto written = order::replace_record(
        orders().Record_Lock, order::record_path(Program_Dir, *serial),
        order::accepted_record(orders().Current_Order_No, order::record_date(std::time(nullptr))));
    if (written != order::RecordChange::Written) Order_Message(*this, "file exception 3");
    if (!listed) {
        Settings_List.Add("KDX_NO", *serial);
        // Through Save_Settings: a password still in an older plain form is sealed now.
        if (!Save_Settings()) Order_Message(*this, "file exception 4");
    }
    return true;
}

}  // namespace kadexa
