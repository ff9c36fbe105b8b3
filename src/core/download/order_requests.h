// Order-server requests: the URL of every request the download service sends. Every value a
// person or a server supplies (ID, password, serial, order number) is percent-encoded, so that
// none of them can add a parameter or change the path of a request.
// Example: order_request(server_base("orders.example.com"), {"id", "pw"}, "00018000");
#pragma once

#include <string>
#include <string_view>

namespace kadexa::order {

struct Account {
    std::string id, password;
};

// Every byte but the unreserved letters, digits and "-._~" as %XX.
std::string percent_encode(std::string_view text);

// A server setting as the start of a URL: "host[:port]" gets "http://", a trailing "/" goes;
// "http://..." and "https://..." stay as they are. Empty stays empty (no server set).
std::string server_base(std::string_view setting);

std::string order_request(const std::string& base, const Account& a, std::string_view serial);
std::string file_list_request(const std::string& base, const Account& a, std::string_view order);
std::string slot_request(const std::string& base, const Account& a);          // a download slot
std::string slot_release_request(const std::string& base, const Account& a);  // after a transfer
std::string slot_reset_request(const std::string& base, const Account& a);    // all slots freed
// kind: "manager" (the file manager) or "update" (the auto-update station).
std::string version_request(const std::string& base, std::string_view kind);
std::string member_page(const std::string& base);

// The URL with every occurrence of primary replaced by fallback, letters compared without
// regard to case. An empty primary leaves the URL as it is.
std::string fallback_url(std::string_view url, std::string_view primary, std::string_view fallback);

// The URL with the value of its PASSWORD parameter replaced by "***": the only form of a
// request URL that may reach a trace, a log or a message.
std::string without_password(std::string_view url);

}  // namespace kadexa::order
