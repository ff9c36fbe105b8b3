// Request URLs of the order server, built from encoded values.
#include "core/download/order_requests.h"

#include <algorithm>
#include <cctype>

namespace kadexa::order {

namespace {

// Joins a base URL, a fixed path and encoded parameters into each request. The paths begin with
// "/", so the base must not end in one, which server_base sees to. Requests under this path go
// through account_query and therefore carry the ID and password; version_request and member_page
// do not. fallback_url and without_password rework URLs that are already built.
constexpr std::string_view kService = "/service/bnsys/";

// Opens the query with "?", so whatever a caller appends must begin with "&". without_password
// looks for the parameter name written here; rename both together.
std::string account_query(const Account& a) {
    return "?ID=" + percent_encode(a.id) + "&PASSWORD=" + percent_encode(a.password);
}

// tolower is undefined for negative values other than EOF, hence the cast to unsigned char.
char lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool starts_with_no_case(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (lower(text[i]) != lower(prefix[i])) return false;
    return true;
}

}  // namespace

// Works byte by byte: "a&b" becomes "a%26b", and a two-byte UTF-8 letter becomes two %XX groups.
// "%" is encoded as well, so a value must pass through here only once.
std::string percent_encode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string server_base(std::string_view setting) {
    std::string base(setting);
    while (!base.empty() &&
           (base.back() == '/' || std::isspace(static_cast<unsigned char>(base.back()))))
        base.pop_back();
    while (!base.empty() && std::isspace(static_cast<unsigned char>(base.front())))
        base.erase(base.begin());
    if (base.empty()) return base;
    if (!starts_with_no_case(base, "http://") && !starts_with_no_case(base, "https://"))
        base = "http://" + base;
    return base;
}

std::string order_request(const std::string& base, const Account& a, std::string_view serial) {
    return base + std::string(kService) + "order_all_soft.php" + account_query(a) +
           "&KDXNUMBER=" + percent_encode(serial);
}

std::string file_list_request(const std::string& base, const Account& a, std::string_view order) {
    return base + std::string(kService) + "get_order_list.php" + account_query(a) +
           "&ORDERNUMBER=" + percent_encode(order);
}

std::string slot_request(const std::string& base, const Account& a) {
    return base + std::string(kService) + "download_start.php" + account_query(a);
}

std::string slot_release_request(const std::string& base, const Account& a) {
    return base + std::string(kService) + "download_end.php" + account_query(a);
}

std::string slot_reset_request(const std::string& base, const Account& a) {
    return base + std::string(kService) + "download_clean_count.php" + account_query(a);
}

std::string version_request(const std::string& base, std::string_view kind) {
    return base + "/new/autoinstall/get_install_version.php?lang=tw&kind=" + percent_encode(kind);
}

std::string member_page(const std::string& base) {
    return base + "/v2009/multinational/member/03_login.php";
}

std::string fallback_url(std::string_view url, std::string_view primary,
                         std::string_view fallback) {
    // An empty primary would match at every position without moving i, and the loop would never
    // end.
    if (primary.empty()) return std::string(url);
    std::string out;
    std::size_t i = 0;
    while (i < url.size()) {
        // The scan goes on behind the matched text and never looks at what was inserted, so a
        // fallback that contains primary is not replaced again.
        if (starts_with_no_case(url.substr(i), primary)) {
            out += fallback;
            i += primary.size();
        } else {
            out += url[i++];
        }
    }
    return out;
}

std::string without_password(std::string_view url) {
    std::string out(url);
    const std::size_t query = out.find('?');
    if (query == std::string::npos) return out;
    // at stands at the start of a parameter on each pass, so a name that merely ends in
    // "PASSWORD=" is not taken for it.
    std::size_t at = query + 1;
    while (at < out.size()) {
        // The last parameter has no "&" after it; min turns npos into the end of the string.
        const std::size_t end = std::min(out.find('&', at), out.size());
        if (starts_with_no_case(std::string_view(out).substr(at, end - at), "PASSWORD=")) {
            // 9 is the length of "PASSWORD=", and the 4 below covers the three stars and the "&".
            // In "?ID=a&PASSWORD=xy&N=1" at is 6, value 15 and end 17; the next pass starts at 19,
            // the "N". If the password comes last, at passes the end and the loop stops.
            const std::size_t value = at + 9;
            out.replace(value, end - value, "***");
            at = value + 4;
        } else {
            at = end + 1;
        }
    }
    return out;
}

}  // namespace kadexa::order
