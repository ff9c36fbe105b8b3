// ServerDouble: the order server and a download server in one, on cpp-httplib at 127.0.0.1
// on a port of its own. It keeps accounts, orders, files and download slots the way the real
// server would, speaks every reply of the order requests, and serves files with HEAD and
// Range; a test scripts replies, cut-offs, stalls and failures ahead of time.
// Example: ServerDouble s; s.add_account("id", "pw"); s.add_order_files("00018000", {...});
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace kadexa::test {

class ServerDouble {
public:
    enum class Endpoint {
        Order,
        FileList,
        SlotStart,
        SlotEnd,
        SlotReset,
        Version,
        // the auto-install service
        AutoLogin,
        AutoOrder,
        AutoQuery
    };

    struct Request {
        std::string method;  // GET or HEAD
        std::string path;
        std::map<std::string, std::string> params;  // the query, decoded
        std::string range;                          // the Range header, or empty
        std::string accept, user_agent;
    };

    ServerDouble();
    // Speaks https with this certificate and key (PEM files).
    ServerDouble(const std::string& cert_file, const std::string& key_file);
    ~ServerDouble();
    ServerDouble(const ServerDouble&) = delete;
    ServerDouble& operator=(const ServerDouble&) = delete;

    int port() const { return port_; }
    std::string host() const;  // "127.0.0.1:port"
    std::string base() const;  // "http://127.0.0.1:port" ("https://" with a certificate)

    // ---- the order server ----
    void add_account(const std::string& id, const std::string& password);
    // The serial is served; an order for it lists these file names (each "[...]..."), with
    // URLs on files_host ("127.0.0.1:port" of a download server; empty: this one).
    void add_order_files(const std::string& serial, std::vector<std::string> names,
                         const std::string& files_host = "");
    // The next file-list requests of an order answer "BN_EMPTYITEM\n" this many times.
    void prepare_polls(int polls);
    void set_slots(int slots);        // download slots per account (default 1)
    void set_server_full(bool full);  // download_start answers "20130201"
    void set_version(const std::string& version);
    // The next request to the endpoint gets this body instead of the server's own answer.
    void script(Endpoint e, std::string body);
    // The next request to the endpoint fails with status 500 (a network error to the client).
    void fail_next(Endpoint e, int times = 1);
    // The next request to the endpoint gets its answer only after release_stalls() (or when
    // the server stops): a silent server.
    void hold_next(Endpoint e);
    int slots_in_use() const;
    std::string last_order_no() const;
    // The downloader has fetched the order: its auto-install query answers "true".
    void mark_downloaded(const std::string& order_no);

    // ---- a download server: files under /files/ ----
    // Served at base() + "/files/" + name.
    void add_file(const std::string& name, std::string bytes);
    std::string file_url(const std::string& name) const;
    // The next GET of the file sends after bytes of the body (counted from the range start)
    // and closes the connection.
    void cut_next(const std::string& name, std::size_t after);
    // The next GET of the file sends after bytes and then waits, connection open, until
    // release_stalls() (or the server stops).
    void stall_next(const std::string& name, std::size_t after);
    void release_stalls();
    // Ranges are ignored: the whole file comes with status 200, as a server without them.
    void refuse_ranges(bool refuse);
    // HEAD of the file fails with status 404 this many times.
    void fail_head(const std::string& name, int times = 1);
    // GETs of the file body begun (HEADs not counted).
    int body_requests(const std::string& name) const;

    std::vector<Request> requests() const;
    std::vector<Request> requests_to(const std::string& path) const;

private:
    struct Order {
        std::string serial;
    };
    struct Served {
        std::vector<std::string> names;
        std::string files_host;
    };
    struct Script {
        std::deque<std::string> bodies;
        int failures = 0;
        int holds = 0;
    };
    struct Action {
        enum Kind { Cut, Stall } kind;
        std::size_t after;
    };

    void start();
    void install_routes();
    void install_route(const std::string& path, Endpoint e);
    std::string answer(Endpoint e, const Request& r);
    std::string auto_answer(Endpoint e, const Request& r);
    std::optional<std::string> scripted(Endpoint e, bool& fail);

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    bool tls_ = false;

    mutable std::mutex mutex_;
    std::condition_variable stall_released_;
    bool stalls_open_ = false;
    std::map<std::string, std::string> accounts_;
    std::map<std::string, Served> served_;
    std::map<std::string, Order> orders_;
    int next_order_ = 1000;
    std::string last_order_;
    int prepare_polls_ = 0;
    int slots_ = 1;
    std::map<std::string, int> slots_used_;
    bool server_full_ = false;
    std::string version_ = "V8.00";
    std::map<Endpoint, Script> scripts_;
    std::map<std::string, std::shared_ptr<const std::string>> files_;
    std::map<std::string, std::deque<Action>> actions_;
    std::map<std::string, int> head_failures_;
    std::map<std::string, int> body_requests_;
    bool refuse_ranges_ = false;
    std::vector<Request> log_;
    std::set<std::string> downloaded_;
};

}  // namespace kadexa::test
