// The auto-install service's requests and replies.
#include "core/download/auto_update_requests.h"

#include "core/download/order_replies.h"

namespace kadexa::autoupdate {

namespace {

// Builds the auto-install service's request URLs and turns its replies into values the station's
// driver can switch on. The three requests share with_account, which adds the script name and the
// encoded account; the order and the poll then append their own number. Replies are compared with
// fixed codes, and unrecognised text ends as false or Other instead of an error.
std::string with_account(const std::string& base, std::string_view file, const order::Account& a) {
    return base + "/new/autoinstall/" + std::string(file) +
           "?AI_TAG=AI_TAG&ID=" + order::percent_encode(a.id) +
           "&PASSWORD=" + order::percent_encode(a.password);
}

}  // namespace

std::string login_request(const std::string& base, const order::Account& a) {
    return with_account(base, "queryidpw.php", a);
}

std::string ordersoft_request(const std::string& base, const order::Account& a,
                              std::string_view serial) {
    return with_account(base, "ordersoft.php", a) + "&KDXNUMBER=" + order::percent_encode(serial);
}

std::string querysuccess_request(const std::string& base, const order::Account& a,
                                 std::string_view order_no) {
    return with_account(base, "querysuccess.php", a) +
           "&ORDERNUMBER=" + order::percent_encode(order_no);
}

bool login_valid(std::string_view reply) {
    // The whole reply must match, including the final newline; the same code without it is
    // refused.
    return reply == kAccountValid;
}

OrderSoftReply read_ordersoft_reply(std::string_view reply) {
    // A match with the "placed" code is tested first and carries the order number in value;
    // otherwise head tells the two known refusals apart.
    const order::CodedReply coded = order::read_coded_reply(reply, kOrderPlaced);
    if (coded.matched) return {OrderSoft::Placed, coded.value};
    if (coded.head == kWrongAccount) return {OrderSoft::WrongAccount, {}};
    if (coded.head == kNotServed) return {OrderSoft::NotServed, {}};
    return {};
}

QuerySuccess read_querysuccess_reply(std::string_view reply) {
    // Both texts start with the same code, so the second line decides. The comparison is exact:
    // "true" followed by a newline would give Other.
    if (reply == kQueryWaiting) return QuerySuccess::NotYet;
    if (reply == kQueryDone) return QuerySuccess::Done;
    return QuerySuccess::Other;
}

}  // namespace kadexa::autoupdate
