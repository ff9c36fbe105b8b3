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
#include <vector>

#include "bench_dir.h"
#include "core/download/curl_http_client.h"
#include "core/download/download_thread.h"
#include "e2e/loopback_ports.h"
#include "e2e/nginx_site.h"

namespace {

namespace fs = std::filesystem;
using kadexa::test::accepts;
using kadexa::test::free_port;
using kadexa::test::kNginx;
using kadexa::test::nginx_arguments;
using kadexa::test::wait_until_accepts;
using kadexa::test::write_nginx_site;
using Clock = std::chrono::steady_clock;

// Decimal megabytes, to match the division by 1e6 in the rates. The fixture writes this many bytes
// and thread_download accepts a file of exactly this size.
constexpr std::size_t kFileBytes = 200u * 1000u * 1000u;

struct Run {
    double seconds = 0;
    double peak_mb = 0;
    bool ok = false;
};

// Runs body in a child process; its wall time and peak RSS.
template <class Body>
Run in_child(Body body) {
    // The clock starts before the fork, so process start and exit count equally for both
    // downloads.
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    // _exit ends the child without running exit handlers or flushing stdio buffers copied from the
    // benchmark process, and keeps it from returning into the benchmark loop.
    if (pid == 0) ::_exit(body() ? 0 : 1);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    Run r;
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Linux gives ru_maxrss in kilobytes, so 65536 becomes 64.
    r.peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    // A child ended by a signal fails here, even though it has no exit code.
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

// Owns the folder, the served file and the server process. The file is complete before the server
// is forked, and the destructor stops and reaps the server before removing the folder.
class NginxFixture {
public:
    NginxFixture() {
        dir_ = kadexa::bench::bench_dir();
        port_ = free_port();
        write_nginx_site(dir_, port_, true);
        fs::create_directories(dir_ + "out");
        {
            // The fixed seed gives the same bytes in every run.
            std::mt19937 gen(7);
            std::vector<char> chunk(1 << 20);
            std::ofstream out(dir_ + "www/files/[X]r47_big.zip", std::ios::binary);
            // The last write is cut to size: 190 full chunks of 1048576 bytes make 199229440, and
            // the 191st pass writes the remaining 770560.
            for (std::size_t done = 0; done < kFileBytes; done += chunk.size()) {
                for (char& c : chunk) c = static_cast<char>(gen() & 0xFF);
                out.write(chunk.data(),
                          static_cast<std::streamsize>(std::min(chunk.size(), kFileBytes - done)));
            }
        }
        const std::vector<std::string> args = nginx_arguments(dir_);
        // argv holds pointers into args, so args must stay alive and unchanged until execv; the
        // list has to end in a null pointer.
        std::vector<char*> argv{const_cast<char*>(kNginx)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::execv(kNginx, argv.data());
            ::_exit(127);
        }
        wait_until_accepts(port_);
    }
    ~NginxFixture() {
        // After a failed fork pid_ is -1, and kill with -1 would signal every process the user may
        // signal.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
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

// Runs Execute directly on the calling thread, with a callback that drops whatever it is handed.
// Success is judged by the size of the local file.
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
    // On a missing file file_size sets ec and returns the largest value of its type, so the
    // comparison is false.
    return fs::file_size(local, ec) == kFileBytes;
}

// With -f an HTTP error gives a nonzero exit code, and a curl that cannot be started gives 127;
// both return false.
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
        // Each pass starts without the previous output, so an old complete file cannot satisfy the
        // size check. Removing a file that does not exist is no error.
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
        // Times add up over the iterations, while memory keeps the highest peak.
        ours_mb = std::max(ours_mb, o.peak_mb);
        curl_mb = std::max(curl_mb, c.peak_mb);
    }
    const double mb =
        static_cast<double>(kFileBytes) / 1e6 * static_cast<double>(state.iterations());
    state.counters["ours_MB_per_s"] = mb / ours_s;
    state.counters["curl_MB_per_s"] = mb / curl_s;
    // Both sides move the same bytes, so the throughput ratio reduces to the inverse ratio of
    // times: curl at 0.9 s against 1.0 s here gives 0.9.
    state.counters["ratio_to_curl"] = curl_s / ours_s;
    state.counters["ours_peak_RSS_MB"] = ours_mb;
    state.counters["curl_peak_RSS_MB"] = curl_mb;
}
// Real time is needed because the work happens in child processes, outside this process's CPU
// time. The time reported per iteration spans both downloads; the counters separate them.
BENCHMARK(BM_DownloadThreadAgainstCurl)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
