// Enumerating tty devices through libudev; the choice itself is select_system_ports.
#include "core/device/udev_port_source.h"

#include <libudev.h>

#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "core/device/port_list.h"

namespace kadexa {

namespace {

// Builds the list of serial port candidates from the tty devices libudev reports. system_ports
// opens a udev context, scans the tty subsystem once, turns each entry that has a device node and
// a name into a TtyCandidate, and hands the whole list to select_system_ports, which makes the
// choice. The helpers add two facts per device: whether a console runs on it and its UART type.
// The deleters release the libudev handles on every return path, including the early ones.
struct UdevDeleter {
    void operator()(udev* u) const { udev_unref(u); }
    void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
    void operator()(udev_device* d) const { udev_device_unref(d); }
};

// Names the console is active on ("ttyS0 tty0"); a port carrying the console is not ours.
std::set<std::string> console_names() {
    std::ifstream in("/sys/class/tty/console/active");
    std::set<std::string> names;
    std::string name;
    while (in >> name) names.insert(name);
    return names;
}

std::optional<int> uart_type(udev_device* dev) {
    const char* type = udev_device_get_sysattr_value(dev, "type");
    if (!type) return std::nullopt;
    // Reads the leading integer of the attribute text: "4" gives 4, while text that does not start
    // with a number gives nullopt, the same as a missing attribute.
    std::istringstream in(type);
    int value = 0;
    if (!(in >> value)) return std::nullopt;
    return value;
}

}  // namespace

std::vector<std::string> UdevPortSource::system_ports() {
    std::unique_ptr<udev, UdevDeleter> ctx(udev_new());
    if (!ctx) return {};
    std::unique_ptr<udev_enumerate, UdevDeleter> en(udev_enumerate_new(ctx.get()));
    if (!en) return {};
    udev_enumerate_add_match_subsystem(en.get(), "tty");
    udev_enumerate_scan_devices(en.get());
    const std::set<std::string> consoles = console_names();

    std::vector<TtyCandidate> candidates;
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(en.get())) {
        std::unique_ptr<udev_device, UdevDeleter> dev(
            udev_device_new_from_syspath(ctx.get(), udev_list_entry_get_name(entry)));
        // A device can disappear between the scan and this lookup, so a null result skips that
        // entry only.
        if (!dev) continue;
        const char* node = udev_device_get_devnode(dev.get());
        const char* sysname = udev_device_get_sysname(dev.get());
        if (!node || !sysname) continue;
        TtyCandidate c;
        c.devnode = node;
        // The parent pointers are borrowed from dev, so they are only tested for null and must not
        // be unreferenced.
        c.has_parent = udev_device_get_parent(dev.get()) != nullptr;
        c.usb = udev_device_get_parent_with_subsystem_devtype(dev.get(), "usb", nullptr) != nullptr;
        c.uart_type = uart_type(dev.get());
        // The kernel lists consoles without a directory, so the comparison uses sysname: "ttyS0"
        // matches where "/dev/ttyS0" would not.
        c.console = consoles.count(sysname) != 0;
        candidates.push_back(std::move(c));
    }
    return select_system_ports(std::move(candidates));
}

}  // namespace kadexa
