// An nginx site in a folder of its own for the download tests and benchmarks: the folders it
// serves and writes, its configuration, and the command line that starts it in the foreground.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kadexa::test {

inline constexpr const char* kNginx = "/usr/sbin/nginx";

// dir (ending in "/") made ready for one nginx process as the caller's user: www/files/ is
// served on 127.0.0.1:port, every path nginx writes is under dir. sendfile: the kernel copies
// the files, as a server tuned for large downloads would.
inline void write_nginx_site(const std::string& dir, int port, bool sendfile) {
    std::filesystem::create_directories(dir + "www/files");
    std::filesystem::create_directories(dir + "tmp");
    std::ofstream(dir + "nginx.conf")
        << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
        << "pid " << dir << "nginx.pid;\nerror_log " << dir << "error.log;\n"
        << "events { worker_connections 64; }\n"
        << "http {\n  access_log off;\n"
        << (sendfile ? "  sendfile on;\n" : "") << "  client_body_temp_path " << dir
        << "tmp/body;\n"
        << "  proxy_temp_path " << dir << "tmp/proxy;\n"
        << "  fastcgi_temp_path " << dir << "tmp/fastcgi;\n"
        << "  uwsgi_temp_path " << dir << "tmp/uwsgi;\n"
        << "  scgi_temp_path " << dir << "tmp/scgi;\n"
        << "  server {\n    listen 127.0.0.1:" << port << ";\n    root " << dir << "www;\n  }\n}\n";
}

// The arguments after kNginx that run the site of dir.
inline std::vector<std::string> nginx_arguments(const std::string& dir) {
    return {"-p", dir, "-e", dir + "error.log", "-c", dir + "nginx.conf"};
}

}  // namespace kadexa::test
