// The requests of the order service: every value encoded, servers from the settings.
#include "core/download/order_requests.h"

#include <gtest/gtest.h>

namespace kadexa::order {
namespace {

TEST(OrderRequests, EveryRequestOnTheOrderServer) {
    const std::string base = server_base("orders.example.com:8080/");
    const Account a{"shop1", "pw"};
    EXPECT_EQ(order_request(base, a, "00018000"),
              "http://orders.example.com:8080/service/bnsys/order_all_soft.php"
              "?ID=shop1&PASSWORD=pw&KDXNUMBER=00018000");
    EXPECT_EQ(file_list_request(base, a, "1234"),
              "http://orders.example.com:8080/service/bnsys/get_order_list.php"
              "?ID=shop1&PASSWORD=pw&ORDERNUMBER=1234");
    EXPECT_EQ(
        slot_request(base, a),
        "http://orders.example.com:8080/service/bnsys/download_start.php?ID=shop1&PASSWORD=pw");
    EXPECT_EQ(slot_release_request(base, a),
              "http://orders.example.com:8080/service/bnsys/download_end.php?ID=shop1&PASSWORD=pw");
    EXPECT_EQ(slot_reset_request(base, a),
              "http://orders.example.com:8080/service/bnsys/download_clean_count.php"
              "?ID=shop1&PASSWORD=pw");
    // This request takes no account, so neither the ID nor the password is sent with it.
    EXPECT_EQ(version_request(base, "manager"),
              "http://orders.example.com:8080/new/autoinstall/get_install_version.php"
              "?lang=tw&kind=manager");
    EXPECT_EQ(member_page(base),
              "http://orders.example.com:8080/v2009/multinational/member/03_login.php");
}

TEST(OrderRequests, ServerSettings) {
    struct Case {
        std::string_view setting, base, why;
    };
    constexpr Case kCases[] = {
        {"orders.example.com", "http://orders.example.com", "a host alone is http"},
        {"https://orders.example.com/", "https://orders.example.com", "https kept, slash cut"},
        {"HTTP://h:81", "HTTP://h:81", "the scheme in any case"},
        {"  h  ", "http://h", "blanks around the value"},
        {"", "", "no server set"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(server_base(c.setting), c.base);
    }
}

TEST(OrderRequests, HostileValuesCannotChangeTheRequest) {
    // Both values hold characters that have a meaning in a query. Encoded, "shop&ID=boss" becomes
    // "shop%26ID%3Dboss" and stays one value; unencoded, it would add a second ID parameter.
    const Account a{"shop&ID=boss", "p&w=1?#/ %"};
    const std::string url = order_request("http://h", a, "0001&KDXNUMBER=9");
    EXPECT_EQ(url,
              "http://h/service/bnsys/order_all_soft.php?ID=shop%26ID%3Dboss"
              "&PASSWORD=p%26w%3D1%3F%23%2F%20%25&KDXNUMBER=0001%26KDXNUMBER%3D9");
    // A raw CR LF would end the request line and let the rest pass as a header, so both characters
    // are encoded.
    EXPECT_EQ(
        file_list_request("http://h", {"i", "p"}, "1\r\nX: y"),
        "http://h/service/bnsys/get_order_list.php?ID=i&PASSWORD=p&ORDERNUMBER=1%0D%0AX%3A%20y");
    // Encoding goes byte by byte: the three UTF-8 bytes of one character become three escapes,
    // while "-._~" need none and stay.
    EXPECT_EQ(percent_encode("\xE5\xB8\xB3-._~"), "%E5%B8%B3-._~");
}

TEST(OrderRequests, FallbackReplacesThePrimaryServerWithoutRegardToCase) {
    // Each occurrence is replaced, the one in the query as well as the host, and the port of the
    // second server comes along with its name.
    EXPECT_EQ(fallback_url("http://DL1.example.com/files/[X]a.zip?s=dl1.example.com",
                           "dl1.example.com", "dl2.example.com:8080"),
              "http://dl2.example.com:8080/files/[X]a.zip?s=dl2.example.com:8080");
    // With no primary server set the URL has to come back unchanged, because an empty search text
    // would match at any position.
    EXPECT_EQ(fallback_url("http://dl1/x", "", "dl2"), "http://dl1/x");
    EXPECT_EQ(fallback_url("http://other/x", "dl1", "dl2"), "http://other/x");
}

TEST(OrderRequests, PasswordLeftOutOfTraces) {
    // The password runs to the next "&" or to the end of the URL. An "&" inside the password is
    // already encoded, as in "s%26e", so the cut cannot stop halfway and leave a part of it
    // visible.
    EXPECT_EQ(without_password("http://h/p?ID=a&PASSWORD=s%26e&KDXNUMBER=1"),
              "http://h/p?ID=a&PASSWORD=***&KDXNUMBER=1");
    EXPECT_EQ(without_password("http://h/p?ID=a&PASSWORD=x"), "http://h/p?ID=a&PASSWORD=***");
    EXPECT_EQ(without_password("http://h/files/[X]a.zip"), "http://h/files/[X]a.zip");
}

}  // namespace
}  // namespace kadexa::order
