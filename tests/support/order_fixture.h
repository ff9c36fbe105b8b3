// OrderFixture: a window whose order server and download server are a ServerDouble, reached
// through the libcurl client, with an account the server knows.
// Example: OrderFixture o; auto& form = o.make(); form.new_order("00018000");
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "core/app/helpers.h"
#include "core/download/curl_http_client.h"
#include "core/download/order_record_file.h"
#include "support/form_fixture.h"
#include "support/server_double.h"

namespace kadexa::test {

class OrderFixture {
public:
    static constexpr const char* kId = "shop1";
    static constexpr const char* kPassword = "s3cret&PASSWORD=x";

    ServerDouble server;
    CurlHttpClient http;
    FormFixture f;
    // Lines of KDX.ini besides the servers and the account; write before make().
    std::vector<std::string> settings;

    OrderFixture() {
        f.http = &http;
        server.add_account(kId, kPassword);
    }

    // The settings file (the password in the plain form an older file holds), then the window.
    TForm_MAIN& make(BuildSettings build = {}) {
        Make_Dir_Path(f.data.path() + "info/");
        std::ofstream out(f.data.path() + "info/KDX.ini", std::ios::binary);
        out << "user_id=" << kId << "\r\nuser_pswd=" << kPassword << "\r\n"
            << "order_server=" << server.host() << "\r\n"
            << "download_server=" << server.host() << "\r\n";
        for (const std::string& line : settings) out << line << "\r\n";
        out.close();
        return f.make(build);
    }

    std::string record_path(const std::string& serial) const {
        return f.data.path() + "info/" + serial + ".ini";
    }
    order::RecordLines record(const std::string& serial) const {
        order::RecordLines lines;
        (void)order::read_record_file(record_path(serial), lines);
        return lines;
    }
    static std::string file_text(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

}  // namespace kadexa::test
