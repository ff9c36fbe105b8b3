// The port doctor's look at the system; the judgement is in doctor_checks.
#include "core/device/doctor_facts.h"

#include <grp.h>
#include <libudev.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include "core/link/termios_port.h"

namespace kadexa {

namespace {

namespace fs = std::filesystem;

// Collects the port doctor's facts from the live system in one pass: the user and groups first,
// then the ports, the lock files and the running programs. A port's path is resolved to its device
// node, and that node drives the stat, access, udev and by-id lookups. A lookup that fails leaves
// its field at the default and the pass goes on, so a partly filled record is a normal result. The
// deleter serves both the udev context and the device that add_udev_facts holds in smart pointers.
struct UdevDeleter {
    void operator()(udev* u) const { udev_unref(u); }
    void operator()(udev_device* d) const { udev_device_unref(d); }
};

// udev gives a null pointer for a missing attribute, and building a string from null is undefined,
// so a missing value becomes an empty string.
std::string sysattr(udev_device* dev, const char* name) {
    const char* value = udev_device_get_sysattr_value(dev, name);
    return value ? value : "";
}

// A file that cannot be opened gives an empty string, as happens when a process ends between the
// listing of /proc and this read.
std::string first_line(const fs::path& file, std::size_t limit = 256) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    if (line.size() > limit) line.resize(limit);
    return line;
}

// The found entry's strings live in buf, so the name is copied into the returned string before buf
// goes. Without an entry, or with one too big for buf, the number stands in: gid 1234 gives
// "1234".
std::string group_name(unsigned gid) {
    group g{};
    group* found = nullptr;
    std::vector<char> buf(4096);
    if (::getgrgid_r(gid, &g, buf.data(), buf.size(), &found) == 0 && found) return found->gr_name;
    return std::to_string(gid);
}

std::string user_name(unsigned uid) {
    passwd pw{};
    passwd* found = nullptr;
    std::vector<char> buf(4096);
    if (::getpwuid_r(uid, &pw, buf.data(), buf.size(), &found) == 0 && found) return found->pw_name;
    return std::to_string(uid);
}

void add_udev_facts(const struct stat& st, DoctorPort& p) {
    std::unique_ptr<udev, UdevDeleter> ctx(udev_new());
    if (!ctx) return;
    std::unique_ptr<udev_device, UdevDeleter> dev(
        udev_device_new_from_devnum(ctx.get(), 'c', st.st_rdev));
    if (!dev) return;
    const char* ignore = udev_device_get_property_value(dev.get(), "ID_MM_DEVICE_IGNORE");
    p.modem_manager_ignores = ignore && std::string(ignore) == "1";
    // The walk starts at the parent and goes up; the nearest ancestor with a driver wins, so a USB
    // hub's driver further up is not reported. These parents are borrowed from dev too.
    for (udev_device* d = udev_device_get_parent(dev.get()); d; d = udev_device_get_parent(d))
        if (const char* driver = udev_device_get_driver(d)) {
            p.driver = driver;
            break;
        }
    // Owned by dev: not to be unreferenced.
    udev_device* usb =
        udev_device_get_parent_with_subsystem_devtype(dev.get(), "usb", "usb_device");
    if (!usb) return;
    p.usb = true;
    p.usb_vendor = sysattr(usb, "idVendor");
    p.usb_product = sysattr(usb, "idProduct");
    p.usb_serial = sysattr(usb, "serial");
    const std::string maker = sysattr(usb, "manufacturer"), product = sysattr(usb, "product");
    // The space is added only when both parts exist: "A" and "B" give "A B", while "A" alone gives
    // "A".
    p.usb_name = maker.empty() || product.empty() ? maker + product : maker + " " + product;
}

// node must already be canonical, because it is compared with the resolved target of the links. A
// missing folder gives an empty result.
std::string by_id_link(const fs::path& node) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/dev/serial/by-id", ec)) {
        std::error_code link_ec;
        if (fs::canonical(entry.path(), link_ec) == node && !link_ec) return entry.path().string();
    }
    return {};
}

// The names of the running processes (their comm), as far as /proc shows them.
std::set<std::string> running_programs() {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& proc : fs::directory_iterator("/proc", ec)) {
        const std::string pid = proc.path().filename().string();
        // Only the all-digit names in /proc are processes; entries such as "meminfo" are passed
        // over.
        if (pid.empty() || !std::all_of(pid.begin(), pid.end(), ::isdigit)) continue;
        names.insert(first_line(proc.path() / "comm"));
    }
    return names;
}

std::vector<DoctorLock> lock_files() {
    std::vector<DoctorLock> locks;
    std::set<fs::path> seen;
    for (const char* dir : {"/run/lock", "/var/lock"}) {
        std::error_code ec;
        const fs::path real = fs::canonical(dir, ec);
        // /var/lock is often a link to /run/lock. Comparing resolved folders keeps the same lock
        // files from being listed twice.
        if (ec || !seen.insert(real).second) continue;
        for (const auto& entry : fs::directory_iterator(real, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("LCK..", 0) != 0) continue;
            DoctorLock lock;
            lock.path = (fs::path(dir) / name).string();
            // The prefix is five characters long, so "LCK..ttyUSB0" leaves "ttyUSB0".
            lock.port_name = name.substr(5);
            std::ifstream in(entry.path(), std::ios::binary);
            char buffer[64];
            in.read(buffer, sizeof buffer);
            // gcount limits the view to the bytes really read; it is 0 for a file that could not
            // be opened, and then there is no pid.
            lock.pid =
                parse_lock_pid(std::string_view(buffer, static_cast<std::size_t>(in.gcount())));
            if (lock.pid) {
                // Signal 0 delivers nothing and only tests for the process. EPERM means that it
                // exists but belongs to someone else, so it counts as alive.
                lock.pid_alive = ::kill(*lock.pid, 0) == 0 || errno == EPERM;
                if (lock.pid_alive)
                    lock.program =
                        first_line(fs::path("/proc") / std::to_string(*lock.pid) / "comm");
            }
            locks.push_back(std::move(lock));
        }
    }
    return locks;
}

UserFacts user_facts() {
    UserFacts u;
    const uid_t uid = ::getuid();
    u.root = ::geteuid() == 0;
    u.name = user_name(uid);
    // getgroups need not include the effective group, so it is added by hand; the sort and unique
    // below remove the duplicate this can cause.
    u.process_gids.push_back(::getegid());
    const int count = ::getgroups(0, nullptr);
    if (count > 0) {
        std::vector<gid_t> gids(static_cast<std::size_t>(count));
        const int got = ::getgroups(count, gids.data());
        for (int i = 0; i < got; ++i) u.process_gids.push_back(gids[static_cast<std::size_t>(i)]);
    }
    std::sort(u.process_gids.begin(), u.process_gids.end());
    u.process_gids.erase(std::unique(u.process_gids.begin(), u.process_gids.end()),
                         u.process_gids.end());
    // Names follow the order of the sorted ids, so the same index in both lists means the same
    // group.
    for (unsigned gid : u.process_gids) u.process_groups.push_back(group_name(gid));
    passwd pw{};
    passwd* found = nullptr;
    std::vector<char> buf(4096);
    if (::getpwuid_r(uid, &pw, buf.data(), buf.size(), &found) != 0 || !found) return u;
    int n = 64;
    std::vector<gid_t> member(static_cast<std::size_t>(n));
    // When the array is too small, getgrouplist returns -1 and puts the needed count in n. With 70
    // groups, n becomes 70 and the second call has room.
    if (::getgrouplist(found->pw_name, found->pw_gid, member.data(), &n) < 0 && n > 64) {
        member.resize(static_cast<std::size_t>(n));
        ::getgrouplist(found->pw_name, found->pw_gid, member.data(), &n);
    }
    member.resize(static_cast<std::size_t>(std::max(n, 0)));
    u.member_gids.assign(member.begin(), member.end());
    return u;
}

bool exists_any(std::initializer_list<const char*> paths) {
    std::error_code ec;
    return std::any_of(paths.begin(), paths.end(),
                       [&](const char* p) { return fs::exists(p, ec); });
}

}  // namespace

DoctorPort gather_port_facts(const std::string& path, bool from_system) {
    DoctorPort p;
    p.path = path;
    p.from_system = from_system;
    std::error_code ec;
    const fs::path node = fs::canonical(path, ec);
    struct stat st {};
    // A path that does not resolve returns with exists false and only path and from_system filled
    // in.
    if (ec || ::stat(node.c_str(), &st) != 0) return p;
    p.exists = true;
    p.node = node.string();
    const PortFacts system = system_port_facts(p.node);
    p.kind = system.kind;
    p.owner = system.owner;
    p.group = system.group;
    p.gid = st.st_gid;
    p.mode = system.mode & 0777;
    p.holder = system.holder;
    p.can_open = ::access(node.c_str(), R_OK | W_OK) == 0;
    // The udev lookup goes by character device number, which means nothing for other kinds of
    // file.
    if (S_ISCHR(st.st_mode)) add_udev_facts(st, p);
    p.by_id = by_id_link(node);
    return p;
}

DoctorFacts gather_doctor_facts(const std::vector<std::string>& ports,
                                const std::vector<std::string>& system_ports) {
    DoctorFacts facts;
    facts.user = user_facts();
    // The match is on the exact text: a by-id link to a listed "/dev/ttyUSB0" counts as named by
    // the user unless the link itself is in system_ports.
    for (const std::string& port : ports)
        facts.ports.push_back(gather_port_facts(
            port, std::find(system_ports.begin(), system_ports.end(), port) != system_ports.end()));
    facts.locks = lock_files();
    const std::set<std::string> programs = running_programs();
    facts.modem_manager_running = programs.count("ModemManager") != 0;
    facts.brltty_running = programs.count("brltty") != 0;
    facts.brltty_installed = exists_any({"/usr/bin/brltty", "/bin/brltty", "/usr/sbin/brltty"});
    facts.brltty_claims_usb_serial =
        exists_any({"/usr/lib/udev/rules.d/85-brltty.rules", "/lib/udev/rules.d/85-brltty.rules"});
    return facts;
}

}  // namespace kadexa
