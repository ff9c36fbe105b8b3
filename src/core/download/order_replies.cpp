// Reading the order server's reply bodies.
#include "core/download/order_replies.h"

namespace kadexa::order {

namespace {

// Sorts reply bodies into enum values, mostly by comparing the whole body with fixed texts.
// read_order_reply tests the two fixed refusals first and leaves the rest to read_coded_reply,
// which cuts the body by position at this length. The list and slot readers have a catch-all
// instead: a body they do not know is a FileList or Other.
constexpr std::size_t kCodeLength = 16;

// The cast keeps bytes from 0x80 up acceptable where char is signed. Empty text passes, so the
// caller tests for that itself.
bool is_single_line(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

}  // namespace

CodedReply read_coded_reply(std::string_view reply, std::string_view code) {
    CodedReply r;
    // Also guards the substr below: with 17 characters it starts exactly at the end and gives an
    // empty value instead of throwing.
    if (reply.size() <= kCodeLength) return r;
    r.head = std::string(reply.substr(0, kCodeLength));
    // The separator is skipped unchecked: the code, a line feed and "A12\r\n" give the value
    // "A12".
    std::string_view value = reply.substr(kCodeLength + 1);
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.remove_suffix(1);
    r.value = std::string(value);
    r.matched = r.head == code && !value.empty() && is_single_line(value);
    return r;
}

OrderReply read_order_reply(std::string_view reply) {
    OrderReply r;
    if (reply == kWrongAccount) {
        r.kind = OrderReplyKind::WrongAccount;
        return r;
    }
    if (reply == kSerialNotServed) {
        r.kind = OrderReplyKind::SerialNotServed;
        return r;
    }
    CodedReply coded = read_coded_reply(reply, kOrderAccepted);
    r.head = std::move(coded.head);
    if (coded.matched) {
        r.kind = OrderReplyKind::Accepted;
        r.order_no = std::move(coded.value);
    } else if (reply.substr(0, kCodeLength) == kOrderAccepted) {
        r.kind = OrderReplyKind::NoOrderNumber;
    }
    return r;
}

ListReply read_list_reply(std::string_view reply) {
    if (reply == kWrongAccount) return ListReply::WrongAccount;
    if (reply == kEmptyOrder) return ListReply::EmptyOrder;
    if (reply == kEmptyItem) return ListReply::EmptyItem;
    return ListReply::FileList;
}

SlotReply read_slot_reply(std::string_view reply) {
    if (reply == kWrongAccount) return SlotReply::WrongAccount;
    if (reply == kServerFull) return SlotReply::ServerFull;
    if (reply == kClientFull) return SlotReply::ClientFull;
    if (reply == kSlotGranted) return SlotReply::Granted;
    return SlotReply::Other;
}

}  // namespace kadexa::order
