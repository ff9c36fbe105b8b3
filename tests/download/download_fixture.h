// DownloadFixture: a window on virtual time whose network is in-memory: the main thread's
// client and every download thread's client are FakeHttp objects, the servers are settings.
// Example: DownloadFixture d; d.order("00018000", record_lines); auto& f = d.make(); ...
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/download/download_list_state.h"
#include "core/window/tform_main.h"
#include "support/fake_http.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_platform.h"

namespace kadexa::test {

inline constexpr const char* kOrders = "http://orders.example";
inline constexpr const char* kSlotUrl =
    "http://orders.example/service/bnsys/download_start.php?ID=a&PASSWORD=b";
inline constexpr const char* kReleaseUrl =
    "http://orders.example/service/bnsys/download_end.php?ID=a&PASSWORD=b";
inline constexpr const char* kCleanUrl =
    "http://orders.example/service/bnsys/download_clean_count.php?ID=a&PASSWORD=b";
inline constexpr const char* kFileUrl = "http://dl.example/soft/[X]r47_ford.zip";

class DownloadFixture {
public:
    VirtualClock clock;
    EventLoop loop{clock};
    ScriptedDialogs dialogs;
    TempDir data, config;
    TestPlatform world;
    FakeHttp http;                          // the main thread's client
    FakeHttp thread_http_template;          // what each download thread's client serves
    std::vector<FakeHttp*> thread_clients;  // every client handed to a thread, in order
    std::unique_ptr<TForm_MAIN> form;

    DownloadFixture() {
        std::filesystem::create_directories(data.path() + "info");
        settings = {"order_server=orders.example", "download_server=dl.example",
                    "download_server_fallback=mirror.example"};
        thread_http_template.texts[kReleaseUrl] = "";
    }

    std::vector<std::string> settings;  // KDX.ini lines besides the account

    void record(const std::string& serial, const std::vector<std::string>& lines) {
        std::ofstream out(data.path() + "info/" + serial + ".ini", std::ios::binary);
        for (const auto& l : lines) out << l << "\r\n";
    }
    std::string read_record(const std::string& serial) const {
        std::ifstream in(data.path() + "info/" + serial + ".ini", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    TForm_MAIN& make(BuildSettings build = {}) {
        form.reset();
        {
            std::ofstream out(data.path() + "info/KDX.ini", std::ios::binary);
            for (const auto& l : settings) out << l << "\r\n";
        }
        Platform p = world.make(clock, loop, dialogs, nullptr, data.path(), config.path());
        p.http = &http;
        p.make_http = [this]() -> std::unique_ptr<HttpClient> {
            auto c = std::make_unique<FakeHttp>();
            c->files = thread_http_template.files;
            c->texts = thread_http_template.texts;
            c->failing_heads = thread_http_template.failing_heads;
            c->hold_after = thread_http_template.hold_after;
            c->cut_after = thread_http_template.cut_after;
            thread_clients.push_back(c.get());
            return c;
        };
        form = std::make_unique<TForm_MAIN>(build, p);
        form->User_ID = "a";
        form->User_Password = "b";
        return *form;
    }

    // Waits for the running download thread's return and lets the loop take its last posts.
    void finish_thread() {
        if (form->download_list().Download_Thread) form->download_list().Download_Thread->WaitFor();
        loop.pump(0);
    }

    int requests_to(const FakeHttp& client, const std::string& url) {
        int n = 0;
        for (const auto& r : const_cast<FakeHttp&>(client).requests()) n += r.url == url;
        return n;
    }
};

}  // namespace kadexa::test
