// A 200 MB download from a local nginx: the download thread's throughput as a ratio to curl
// fetching the same URL in the same run, and the peak memory of each. Each download runs in a
// child process of its own, so that its peak RSS is its own. Goal: ratio >= 0.9, RSS < 64 MB.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/download/curl_http_client.h"
#include "core/download/download_thread.h"
#include "support/loopback_ports.h"

namespace {

namespace fs = std::filesystem;
using kadexa::test::accepts;
using kadexa::test::free_port;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kFileBytes = 200u * 1000u * 1000u;
constexpr const char* kNginx = "/usr/sbin/nginx";

struct Run {
    double seconds = 0;
    double peak_mb = 0;
    bool ok = false;
};

// Runs body in a child process; its wall time and peak RSS.
template <class Body>
Run in_child(Body body) {
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body() ? 0 : 1);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    Run r;
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    r.peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

class NginxFixture {
public:
    NginxFixture() {
        char pattern[] = "/tmp/kadexa-bench-XXXXXX";
        dir_ = std::string(::mkdtemp(pattern)) + "/";
        port_ = free_port();
        fs::create_directories(dir_ + "www/files");
        fs::create_directories(dir_ + "tmp");
        fs::create_directories(dir_ + "out");
        std::ofstream(dir_ + "nginx.conf")
            << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
            << "pid " << dir_ << "nginx.pid;\nerror_log " << dir_ << "error.log;\n"
            << "events { worker_connections 64; }\n"
            << "http {\n  access_log off;\n  sendfile on;\n"
            << "  client_body_temp_path " << dir_ << "tmp/body;\n"
            << "  proxy_temp_path " << dir_ << "tmp/proxy;\n"
            << "  fastcgi_temp_path " << dir_ << "tmp/fastcgi;\n"
            << "  uwsgi_temp_path " << dir_ << "tmp/uwsgi;\n"
            << "  scgi_temp_path " << dir_ << "tmp/scgi;\n"
            << "  server {\n    listen 127.0.0.1:" << port_ << ";\n    root " << dir_
            << "www;\n  }\n}\n";
        {
            std::mt19937 gen(7);
            std::vector<char> chunk(1 << 20);
            std::ofstream out(dir_ + "www/files/[X]r47_big.zip", std::ios::binary);
            for (std::size_t done = 0; done < kFileBytes; done += chunk.size()) {
                for (char& c : chunk) c = static_cast<char>(gen() & 0xFF);
                out.write(chunk.data(),
                          static_cast<std::streamsize>(std::min(chunk.size(), kFileBytes - done)));
            }
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            const std::string p = dir_, e = dir_ + "error.log", c = dir_ + "nginx.conf";
            ::execl(kNginx, kNginx, "-p", p.c_str(), "-e", e.c_str(), "-c", c.c_str(), nullptr);
            ::_exit(127);
        }
        for (int i = 0; i < 200 && !accepts(port_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ~NginxFixture() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    bool up() const { return accepts(port_); }
    std::string url() const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/files/[X]r47_big.zip";
    }
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
    int port_ = 0;
    pid_t pid_ = -1;
};

bool thread_download(const std::string& url, const std::string& local, const std::string& dir) {
    kadexa::TMyThread t(std::make_unique<kadexa::CurlHttpClient>(), [](std::function<void()>) {});
    t.URL = t.Fallback_URL = url;
    t.End_URL = url + ".end";  // an unserved release: its failure is traced and ignored
    t.Local_Path = local;
    t.Info_Path = dir + "no-record.ini";
    t.Trace_Dir = dir;
    t.Unzip_Limit = 1;
    t.Execute();
    std::error_code ec;
    return fs::file_size(local, ec) == kFileBytes;
}

bool curl_download(const std::string& url, const std::string& out) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        // -g: the brackets of the file name are not a pattern.
        ::execlp("curl", "curl", "-s", "-f", "-g", "-o", out.c_str(), url.c_str(), nullptr);
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_DownloadThreadAgainstCurl(benchmark::State& state) {
    if (!fs::exists(kNginx)) {
        state.SkipWithError("nginx is not installed");
        return;
    }
    NginxFixture nginx;
    if (!nginx.up()) {
        state.SkipWithError("nginx did not start");
        return;
    }
    const std::string out = nginx.dir() + "out/";
    double ours_s = 0, curl_s = 0, ours_mb = 0, curl_mb = 0;
    for (auto _ : state) {
        fs::remove(out + "curl.bin");
        fs::remove(out + "[X]r47_big.zip");
        // The child's peak covers the curl process it waits for.
        const Run c = in_child([&] { return curl_download(nginx.url(), out + "curl.bin"); });
        const Run o =
            in_child([&] { return thread_download(nginx.url(), out + "[X]r47_big.zip", out); });
        if (!c.ok || !o.ok) {
            state.SkipWithError(!c.ok ? "curl's download failed" : "the thread's download failed");
            return;
        }
        ours_s += o.seconds;
        curl_s += c.seconds;
        ours_mb = std::max(ours_mb, o.peak_mb);
        curl_mb = std::max(curl_mb, c.peak_mb);
    }
    const double mb =
        static_cast<double>(kFileBytes) / 1e6 * static_cast<double>(state.iterations());
    state.counters["ours_MB_per_s"] = mb / ours_s;
    state.counters["curl_MB_per_s"] = mb / curl_s;
    state.counters["ratio_to_curl"] = curl_s / ours_s;
    state.counters["ours_peak_RSS_MB"] = ours_mb;
    state.counters["curl_peak_RSS_MB"] = curl_mb;
}
BENCHMARK(BM_DownloadThreadAgainstCurl)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
