#include "core/download/download_library.h"

#include <dlfcn.h>

#include <filesystem>

#include "core/app/helpers.h"

namespace kadexa {

namespace {

constexpr const char* kModuleName = "libkadexa_download.so";

// Installed: the module's folder relative to the program's (bin/../lib/.../kadexa). In the
// build tree: the folder it is built in, taken only by a program that is itself in the build
// tree, so an installed program never loads code from a path another user might make.
std::vector<std::string> module_candidates() {
    const std::string dir = Get_Program_Dir();
    std::vector<std::string> paths{dir + KADEXA_MODULE_RELATIVE_DIR "/" + kModuleName};
    const std::string build = KADEXA_MODULE_BUILD_ROOT "/";
    if (dir.rfind(build, 0) == 0)
        paths.push_back(std::string(KADEXA_MODULE_BUILD_DIR "/") + kModuleName);
    return paths;
}

struct Loaded {
    const DownloadModule* module = nullptr;
    std::string why;
};

Loaded load_module() {
    Loaded l;
    for (const std::string& path : module_candidates()) {
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) continue;
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            l.why = ::dlerror();
            continue;
        }
        using Entry = const DownloadModule* (*)();
        const auto entry = reinterpret_cast<Entry>(::dlsym(handle, "kadexa_download_module"));
        if (entry) {
            l.module = entry();
            return l;
        }
        l.why = path + " has no download entry";
    }
    if (l.why.empty()) l.why = std::string("the download library ") + kModuleName + " is missing";
    return l;
}

}  // namespace

const DownloadModule* Download_Module(std::string& why) {
    static const Loaded loaded = load_module();
    why = loaded.why;
    return loaded.module;
}

HttpClient* LazyHttpClient::client(std::string& why) {
    std::lock_guard lock(mutex_);
    if (!client_) {
        const DownloadModule* m = Download_Module(why);
        if (!m) return nullptr;
        client_.reset(m->make_http());
        if (cancelled_) client_->cancel();
    }
    return client_.get();
}

HttpResult LazyHttpClient::get_text(const std::string& url, std::string& body) {
    std::string why;
    HttpClient* c = client(why);
    return c ? c->get_text(url, body) : HttpResult{false, 0, why};
}

HttpResult LazyHttpClient::get_to_sink(const std::string& url, std::int64_t range_start,
                                       const Sink& sink, const Progress& progress) {
    std::string why;
    HttpClient* c = client(why);
    return c ? c->get_to_sink(url, range_start, sink, progress) : HttpResult{false, 0, why};
}

HttpResult LazyHttpClient::head(const std::string& url, std::int64_t& content_length) {
    std::string why;
    HttpClient* c = client(why);
    return c ? c->head(url, content_length) : HttpResult{false, 0, why};
}

void LazyHttpClient::cancel() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    if (client_) client_->cancel();
}

void LazyHttpClient::reset_cancel() {
    std::lock_guard lock(mutex_);
    cancelled_ = false;
    if (client_) client_->reset_cancel();
}

namespace dl {

UnzipOutcome Unzip_Downloaded(const std::string& local_path, std::uint64_t limit) {
    std::string why;
    const DownloadModule* m = Download_Module(why);
    if (!m) return {UnzipResult::Failed, why};
    return m->unzip(local_path, limit);
}

}  // namespace dl

}  // namespace kadexa
