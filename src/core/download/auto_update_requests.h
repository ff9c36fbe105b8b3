// Requests of the auto-install service and what their replies mean. Every value is
// percent-encoded; a URL reaches a log only through order::without_password.
// Example: if (login_valid(get(login_request(base, account)))) ...
#pragma once

#include <string>
#include <string_view>

#include "core/download/order_requests.h"

namespace kadexa::autoupdate {

inline constexpr std::string_view kAccountValid = "AI_CODE=20090303\n";
inline constexpr std::string_view kOrderPlaced = "AI_CODE=20090303";
inline constexpr std::string_view kWrongAccount = "AI_CODE=20090301";
inline constexpr std::string_view kNotServed = "AI_CODE=20090304";
inline constexpr std::string_view kQueryWaiting = "AI_CODE=20090303\nfalse";
inline constexpr std::string_view kQueryDone = "AI_CODE=20090303\ntrue";

std::string login_request(const std::string& base, const order::Account& a);
std::string ordersoft_request(const std::string& base, const order::Account& a,
                              std::string_view serial);
std::string querysuccess_request(const std::string& base, const order::Account& a,
                                 std::string_view order_no);

bool login_valid(std::string_view reply);

enum class OrderSoft { Placed, WrongAccount, NotServed, Other };
struct OrderSoftReply {
    OrderSoft kind = OrderSoft::Other;
    std::string order_no;  // when Placed
};
OrderSoftReply read_ordersoft_reply(std::string_view reply);

enum class QuerySuccess { NotYet, Done, Other };
QuerySuccess read_querysuccess_reply(std::string_view reply);

}  // namespace kadexa::autoupdate
