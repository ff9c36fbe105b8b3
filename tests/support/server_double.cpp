// The order and download server double on cpp-httplib.
#include "support/server_double.h"

#include <httplib.h>

#include <algorithm>
#include <stdexcept>

namespace kadexa::test {

namespace {

// Runs an HTTP server on a thread of its own and answers from state the test sets through the
// public methods. A service request is logged, then takes a queued failure or scripted body, and
// otherwise gets a reply computed from accounts, orders and slots; file requests stream stored
// bytes and may be cut or stalled. mutex_ guards the state shared by the test thread and the
// request handlers, and scripted(), answer() and auto_answer() expect it to be held already.
// Routes are installed before the thread starts, and stalled transfers are freed before it is
// joined.
constexpr const char* kService = "/service/bnsys/";

struct Route {
    const char* file;
    ServerDouble::Endpoint endpoint;
};

// These rows share the handler made by install_route(), so another endpoint needs a row here and a
// case in answer().
constexpr Route kRoutes[] = {
    {"order_all_soft.php", ServerDouble::Endpoint::Order},
    {"get_order_list.php", ServerDouble::Endpoint::FileList},
    {"download_start.php", ServerDouble::Endpoint::SlotStart},
    {"download_end.php", ServerDouble::Endpoint::SlotEnd},
    {"download_clean_count.php", ServerDouble::Endpoint::SlotReset},
};

constexpr const char* kAutoService = "/new/autoinstall/";

constexpr Route kAutoRoutes[] = {
    {"queryidpw.php", ServerDouble::Endpoint::AutoLogin},
    {"ordersoft.php", ServerDouble::Endpoint::AutoOrder},
    {"querysuccess.php", ServerDouble::Endpoint::AutoQuery},
};

// Copies the request into plain strings, so the log does not depend on httplib objects that end
// with the request. If a parameter name is repeated, the last value is kept; a header that was not
// sent becomes an empty string.
ServerDouble::Request logged(const httplib::Request& req) {
    ServerDouble::Request r;
    r.method = req.method;
    r.path = req.path;
    for (const auto& [k, v] : req.params) r.params[k] = v;
    r.range = req.get_header_value("Range");
    r.accept = req.get_header_value("Accept");
    r.user_agent = req.get_header_value("User-Agent");
    return r;
}

// A missing parameter and an empty one look the same to callers.
std::string param(const ServerDouble::Request& r, const std::string& name) {
    const auto it = r.params.find(name);
    return it == r.params.end() ? std::string{} : it->second;
}

}  // namespace

ServerDouble::ServerDouble() : server_(std::make_unique<httplib::Server>()) {
    start();
}

ServerDouble::ServerDouble(const std::string& cert_file, const std::string& key_file)
    : server_(std::make_unique<httplib::SSLServer>(cert_file.c_str(), key_file.c_str())),
      tls_(true) {
    // Thrown before the thread exists. The destructor does not run for a constructor that throws,
    // so a thread already running here would be destroyed unjoined and end the process.
    if (!server_->is_valid()) throw std::runtime_error("the certificate or key cannot be used");
    start();
}

void ServerDouble::start() {
    install_routes();
    // The port must be known before the thread starts: host() and base() read port_ without the
    // lock, which works because it is not changed afterwards.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("the server double could not bind to 127.0.0.1");
    // Bound and listening already: a connection waits in the queue until the loop accepts it.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
}

ServerDouble::~ServerDouble() {
    // The order matters: a handler waiting in a stall would keep the server loop from finishing,
    // and join() would then hang.
    release_stalls();
    server_->stop();
    thread_.join();
}

std::string ServerDouble::host() const {
    return "127.0.0.1:" + std::to_string(port_);
}

std::string ServerDouble::base() const {
    return (tls_ ? "https://" : "http://") + host();
}

void ServerDouble::add_account(const std::string& id, const std::string& password) {
    const std::lock_guard hold(mutex_);
    accounts_[id] = password;
}

void ServerDouble::add_order_files(const std::string& serial, std::vector<std::string> names,
                                   const std::string& files_host) {
    const std::lock_guard hold(mutex_);
    // Replaces earlier names for the serial. Orders hold just the serial, so a file list requested
    // later shows the names set here even for an order placed before.
    served_[serial] = {std::move(names), files_host.empty() ? host() : files_host};
}

void ServerDouble::prepare_polls(int polls) {
    const std::lock_guard hold(mutex_);
    prepare_polls_ = polls;
}

void ServerDouble::set_slots(int slots) {
    const std::lock_guard hold(mutex_);
    slots_ = slots;
}

void ServerDouble::set_server_full(bool full) {
    const std::lock_guard hold(mutex_);
    server_full_ = full;
}

void ServerDouble::set_version(const std::string& version) {
    const std::lock_guard hold(mutex_);
    version_ = version;
}

void ServerDouble::script(Endpoint e, std::string body) {
    const std::lock_guard hold(mutex_);
    scripts_[e].bodies.push_back(std::move(body));
}

void ServerDouble::fail_next(Endpoint e, int times) {
    const std::lock_guard hold(mutex_);
    // Adds to failures still pending: fail_next(e) followed by fail_next(e, 2) makes three.
    scripts_[e].failures += times;
}

void ServerDouble::hold_next(Endpoint e) {
    const std::lock_guard hold(mutex_);
    stalls_open_ = false;
    ++scripts_[e].holds;
}

int ServerDouble::slots_in_use() const {
    const std::lock_guard hold(mutex_);
    int used = 0;
    // Sums over all accounts, whereas the limit in slots_ applies to one account at a time.
    for (const auto& [id, n] : slots_used_) used += n;
    return used;
}

std::string ServerDouble::last_order_no() const {
    const std::lock_guard hold(mutex_);
    return last_order_;
}

void ServerDouble::add_file(const std::string& name, std::string bytes) {
    const std::lock_guard hold(mutex_);
    // Installs a new buffer instead of changing the old one, so a transfer already under way keeps
    // reading the bytes it began with.
    files_[name] = std::make_shared<const std::string>(std::move(bytes));
}

std::string ServerDouble::file_url(const std::string& name) const {
    return base() + "/files/" + name;
}

void ServerDouble::cut_next(const std::string& name, std::size_t after) {
    const std::lock_guard hold(mutex_);
    actions_[name].push_back({Action::Cut, after});
}

void ServerDouble::stall_next(const std::string& name, std::size_t after) {
    const std::lock_guard hold(mutex_);
    // Closes the gate again after an earlier release_stalls(); otherwise the new stall would end
    // without waiting.
    stalls_open_ = false;
    actions_[name].push_back({Action::Stall, after});
}

void ServerDouble::release_stalls() {
    {
        const std::lock_guard hold(mutex_);
        // Set under the lock so that a waiter cannot check the flag, miss the notification and
        // then sleep on.
        stalls_open_ = true;
    }
    stall_released_.notify_all();
}

void ServerDouble::refuse_ranges(bool refuse) {
    const std::lock_guard hold(mutex_);
    refuse_ranges_ = refuse;
}

void ServerDouble::fail_head(const std::string& name, int times) {
    const std::lock_guard hold(mutex_);
    head_failures_[name] += times;
}

int ServerDouble::body_requests(const std::string& name) const {
    const std::lock_guard hold(mutex_);
    const auto it = body_requests_.find(name);
    return it == body_requests_.end() ? 0 : it->second;
}

std::vector<ServerDouble::Request> ServerDouble::requests() const {
    const std::lock_guard hold(mutex_);
    return log_;
}

std::vector<ServerDouble::Request> ServerDouble::requests_to(const std::string& path) const {
    std::vector<Request> out;
    // requests() takes the lock itself and returns a copy. Locking here as well would lock the
    // non-recursive mutex twice, and moving out of the copy leaves the log intact.
    for (Request& r : requests())
        if (r.path == path) out.push_back(std::move(r));
    return out;
}

std::optional<std::string> ServerDouble::scripted(Endpoint e, bool& fail) {
    fail = false;
    Script& s = scripts_[e];
    // Failures come before bodies and leave them queued: with one failure and the body "x"
    // pending, the first request fails, the second gets "x" and the third gets the server's own
    // answer.
    if (s.failures > 0) {
        --s.failures;
        fail = true;
        return std::nullopt;
    }
    if (s.bodies.empty()) return std::nullopt;
    std::string body = std::move(s.bodies.front());
    s.bodies.pop_front();
    return body;
}

void ServerDouble::mark_downloaded(const std::string& order_no) {
    const std::lock_guard hold(mutex_);
    downloaded_.insert(order_no);
}

std::string ServerDouble::auto_answer(Endpoint e, const Request& r) {
    // An unknown id and a wrong password give the same reply, and the check comes before any order
    // is made or looked up.
    const auto account = accounts_.find(param(r, "ID"));
    if (account == accounts_.end() || account->second != param(r, "PASSWORD"))
        return "AI_CODE=20090301\n";
    if (e == Endpoint::AutoLogin) return "AI_CODE=20090303\n";
    if (e == Endpoint::AutoOrder) {
        const std::string serial = param(r, "KDXNUMBER");
        if (!served_.count(serial)) return "AI_CODE=20090304\n";
        // Uses the same counter and order table as answer(), so numbers stay unique across both
        // services. The first order is 1000, the next 1001.
        last_order_ = std::to_string(next_order_++);
        orders_[last_order_] = {serial};
        return "AI_CODE=20090303\n" + last_order_;
    }
    const std::string order = param(r, "ORDERNUMBER");
    if (!orders_.count(order)) return "AI_CODE=20090301\n";
    return downloaded_.count(order) ? "AI_CODE=20090303\ntrue" : "AI_CODE=20090303\nfalse";
}

// Computes the server's own reply and changes the state as it does so. A scripted body or failure
// bypasses this call, so it creates no order and takes no slot.
std::string ServerDouble::answer(Endpoint e, const Request& r) {
    if (e == Endpoint::Version) return version_;
    if (e == Endpoint::AutoLogin || e == Endpoint::AutoOrder || e == Endpoint::AutoQuery)
        return auto_answer(e, r);
    const auto account = accounts_.find(param(r, "ID"));
    if (account == accounts_.end() || account->second != param(r, "PASSWORD"))
        return "BN_CODE=20121001\n";
    // A reference into the map, so the slot cases below update the account's count directly; a new
    // account starts at 0.
    int& used = slots_used_[account->first];
    switch (e) {
        case Endpoint::Order: {
            const std::string serial = param(r, "KDXNUMBER");
            if (!served_.count(serial)) return "BN_CODE=20121004\n";
            last_order_ = std::to_string(next_order_++);
            orders_[last_order_] = {serial};
            return "BN_CODE=20121003\n" + last_order_;
        }
        case Endpoint::FileList: {
            const auto order = orders_.find(param(r, "ORDERNUMBER"));
            if (order == orders_.end()) return "BN_EMPTYORDER\n";
            // One countdown serves all orders: after prepare_polls(2), two requests for known
            // orders get the empty reply and the third gets the list. An unknown order does not
            // use up a poll.
            if (prepare_polls_ > 0) {
                --prepare_polls_;
                return "BN_EMPTYITEM\n";
            }
            const Served& s = served_[order->second.serial];
            std::string list = "order " + order->first + "\n";
            for (const std::string& name : s.names)
                list += "file: http://" + s.files_host + "/files/" + name + "\n";
            return list;
        }
        case Endpoint::SlotStart:
            // Tested before the account's own limit, and takes no slot. With the default of one
            // slot, a first start gives "ok" and a second "full" until an end or reset frees it.
            if (server_full_) return "20130201";
            if (used >= slots_) return "full";
            ++used;
            return "ok";
        case Endpoint::SlotEnd:
            // Stops at 0, so an end without a matching start cannot give the account an extra slot
            // later.
            used = std::max(0, used - 1);
            return "";
        case Endpoint::SlotReset:
            used = 0;
            return "";
        case Endpoint::Version:
        case Endpoint::AutoLogin:
        case Endpoint::AutoOrder:
        case Endpoint::AutoQuery:
            break;
    }
    return "";
}

void ServerDouble::install_route(const std::string& path, Endpoint e) {
    server_->Get(path, [this, e](const httplib::Request& req, httplib::Response& res) {
        std::unique_lock hold(mutex_);
        const Request r = logged(req);
        log_.push_back(r);
        if (scripts_[e].holds > 0) {
            --scripts_[e].holds;
            stall_released_.wait(hold, [this] { return stalls_open_; });
        }
        bool fail = false;
        std::optional<std::string> body = scripted(e, fail);
        if (fail) {
            res.status = 500;
            return;
        }
        res.set_content(body ? *body : answer(e, r), "text/html");
    });
}

void ServerDouble::install_routes() {
    for (const Route& route : kRoutes)
        install_route(std::string(kService) + route.file, route.endpoint);
    for (const Route& route : kAutoRoutes)
        install_route(std::string(kAutoService) + route.file, route.endpoint);
    server_->Get("/new/autoinstall/get_install_version.php",
                 [this](const httplib::Request& req, httplib::Response& res) {
                     std::unique_lock hold(mutex_);
                     log_.push_back(logged(req));
                     if (scripts_[Endpoint::Version].holds > 0) {
                         --scripts_[Endpoint::Version].holds;
                         stall_released_.wait(hold, [this] { return stalls_open_; });
                     }
                     bool fail = false;
                     std::optional<std::string> body = scripted(Endpoint::Version, fail);
                     if (fail) {
                         res.status = 500;
                         return;
                     }
                     res.set_content(body ? *body : version_, "text/html");
                 });
    server_->Get("/files/(.+)", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string name = req.matches[1];
        std::shared_ptr<const std::string> data;
        std::optional<Action> action;
        bool refuse = false;
        {
            const std::lock_guard hold(mutex_);
            log_.push_back(logged(req));
            const auto file = files_.find(name);
            if (file == files_.end()) {
                res.status = 404;
                return;
            }
            if (req.method == "HEAD" && head_failures_[name] > 0) {
                --head_failures_[name];
                res.status = 404;
                return;
            }
            data = file->second;
            if (req.method != "HEAD") {
                ++body_requests_[name];
                auto& queue = actions_[name];
                if (!queue.empty()) {
                    action = queue.front();
                    queue.pop_front();
                }
            }
            refuse = refuse_ranges_;
        }
        auto sent = std::make_shared<std::size_t>(0);
        // Sends the next piece of the body at offset: the bytes sent, 0 once cut or stalled.
        auto piece = [this, data, action, sent](std::size_t offset, std::size_t length,
                                                httplib::DataSink& sink) -> std::size_t {
            std::size_t n = std::min<std::size_t>(length, 16 * 1024);
            if (action) {
                if (*sent >= action->after) {
                    if (action->kind == Action::Stall) {
                        std::unique_lock hold(mutex_);
                        stall_released_.wait(hold, [this] { return stalls_open_; });
                    }
                    return 0;
                }
                n = std::min(n, action->after - *sent);
            }
            if (n == 0 || !sink.write(data->data() + offset, n)) return 0;
            *sent += n;
            return n;
        };
        if (refuse) {
            res.status = 200;
            auto offset = std::make_shared<std::size_t>(0);
            res.set_chunked_content_provider(
                "application/octet-stream",
                [data, offset, piece](std::size_t, httplib::DataSink& sink) {
                    if (*offset >= data->size()) {
                        sink.done();
                        return true;
                    }
                    const std::size_t n = piece(*offset, data->size() - *offset, sink);
                    *offset += n;
                    return n > 0;
                });
        } else {
            res.set_content_provider(
                data->size(), "application/octet-stream",
                [piece](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                    return piece(offset, length, sink) > 0;
                });
        }
    });
}

}  // namespace kadexa::test
