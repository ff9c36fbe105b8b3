// Order-server replies: what each reply body of the order, file-list and slot requests means.
// Bodies are compared exactly, trailing line feed included.
// Example: if (read_order_reply(body).kind == OrderReplyKind::Accepted) use(order_no);
#pragma once

#include <string>
#include <string_view>

namespace kadexa::order {

inline constexpr std::string_view kWrongAccount = "BN_CODE=20121001\n";
inline constexpr std::string_view kSerialNotServed = "BN_CODE=20121004\n";
inline constexpr std::string_view kOrderAccepted = "BN_CODE=20121003";
inline constexpr std::string_view kEmptyOrder = "BN_EMPTYORDER\n";
inline constexpr std::string_view kEmptyItem = "BN_EMPTYITEM\n";
inline constexpr std::string_view kServerFull = "20130201";
inline constexpr std::string_view kClientFull = "full";
inline constexpr std::string_view kSlotGranted = "ok";

// A reply of the form code, one separator character, value (the order replies of this
// service and of the auto-update station). head is the reply's first 16 characters when the
// reply is longer than 16, else empty; value is what follows the separator with trailing line
// breaks removed. matched only when head is the code and value is a non-empty single line: a
// reply without an order number is not an order.
struct CodedReply {
    bool matched = false;
    std::string head;
    std::string value;
};
CodedReply read_coded_reply(std::string_view reply, std::string_view code);

// NoOrderNumber: the reply begins with the accepting code but holds no usable order number
// (none at all, or one over several lines).
enum class OrderReplyKind { WrongAccount, SerialNotServed, Accepted, NoOrderNumber, Unexpected };
struct OrderReply {
    OrderReplyKind kind = OrderReplyKind::Unexpected;
    std::string order_no;  // when Accepted
    std::string head;      // the first 16 characters, shown when Unexpected
};
OrderReply read_order_reply(std::string_view reply);

enum class ListReply { WrongAccount, EmptyOrder, EmptyItem, FileList };
ListReply read_list_reply(std::string_view reply);

enum class SlotReply { WrongAccount, ServerFull, ClientFull, Granted, Other };
SlotReply read_slot_reply(std::string_view reply);

}  // namespace kadexa::order
