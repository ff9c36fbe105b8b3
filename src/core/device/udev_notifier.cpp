// udev monitor and path watch, turned into device-change window messages.
#include "core/device/udev_notifier.h"

#include <libudev.h>
#include <sys/stat.h>

#include <cstring>

namespace kadexa {

namespace {

// Turns two sources into the same device-change messages: udev events for tty devices, and changes
// in whether the watched paths exist. The event loop calls dispatch, which empties the udev socket
// and then compares the paths with the previous look once the next one is due. start records the
// starting state and joins the loop; stop leaves the loop and releases udev. Either source works
// without the other.
bool path_present(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

// Entries are paired by index, so both lists must follow the same path order. Going from {true,
// false} to {false, true} gives a removal and then an arrival.
std::vector<std::uintptr_t> presence_notices(const std::vector<bool>& before,
                                             const std::vector<bool>& after) {
    std::vector<std::uintptr_t> notices;
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i)
        if (before[i] != after[i])
            notices.push_back(after[i] ? kDeviceArrival : kDeviceRemoveComplete);
    return notices;
}

UdevNotifier::UdevNotifier(EventLoop& loop, std::vector<std::string> watched_paths, int poll_ms)
    : loop_(loop), paths_(std::move(watched_paths)), poll_ms_(poll_ms > 0 ? poll_ms : 500) {}

UdevNotifier::~UdevNotifier() {
    stop();
}

void UdevNotifier::start(Deliver deliver) {
    // Starting again first releases the earlier monitor and handles, so nothing leaks or is
    // registered twice.
    stop();
    deliver_ = std::move(deliver);
    udev_ = udev_new();
    if (udev_) monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    // If the filter or the receiving cannot be set up, the monitor is dropped and fd returns -1,
    // but the path watch still starts.
    if (monitor_ &&
        (udev_monitor_filter_add_match_subsystem_devtype(monitor_, "tty", nullptr) < 0 ||
         udev_monitor_enable_receiving(monitor_) < 0)) {
        udev_monitor_unref(monitor_);
        monitor_ = nullptr;
    }
    present_.clear();
    // Paths that already exist are recorded without a notice, so only later changes are announced.
    for (const auto& p : paths_) present_.push_back(path_present(p));
    next_look_ = paths_.empty() ? kNever : loop_.now_ms() + static_cast<std::uint64_t>(poll_ms_);
    loop_.add_source(this);
}

void UdevNotifier::stop() {
    // Leaving the loop comes first, so it no longer holds this source when the handles go. The
    // null pointers afterwards let the destructor call stop again without a double release.
    loop_.remove_source(this);
    deliver_ = nullptr;
    if (monitor_) udev_monitor_unref(monitor_);
    if (udev_) udev_unref(udev_);
    monitor_ = nullptr;
    udev_ = nullptr;
    next_look_ = kNever;
}

int UdevNotifier::fd() const {
    return monitor_ ? udev_monitor_get_fd(monitor_) : -1;
}

std::uint64_t UdevNotifier::due_ms() const {
    return next_look_;
}

void UdevNotifier::dispatch() {
    drain_udev();
    // stop sets next_look_ to kNever, so the paths are not looked at once the notifier has been
    // stopped.
    if (next_look_ != kNever && loop_.now_ms() >= next_look_) look_at_paths();
}

void UdevNotifier::drain_udev() {
    if (!monitor_) return;
    // The monitor's socket is non-blocking: receive until it is empty.
    while (udev_device* dev = udev_monitor_receive_device(monitor_)) {
        const char* action = udev_device_get_action(dev);
        std::uintptr_t kind = 0;
        if (action && std::strcmp(action, "add") == 0) kind = kDeviceArrival;
        if (action && std::strcmp(action, "remove") == 0) kind = kDeviceRemoveComplete;
        // The action string belongs to the device, so it has to be compared before this release.
        // Actions other than add and remove leave kind at 0 and send nothing.
        udev_device_unref(dev);
        if (kind && deliver_) deliver_(OsMessage{kDeviceChangeMessage, kind, 0, 0});
    }
}

void UdevNotifier::look_at_paths() {
    // Counted from now and not from the missed due time, so a late dispatch causes one look
    // instead of a burst.
    next_look_ = loop_.now_ms() + static_cast<std::uint64_t>(poll_ms_);
    std::vector<bool> now;
    for (const auto& p : paths_) now.push_back(path_present(p));
    const auto notices = presence_notices(present_, now);
    // Stored before delivery, so a look started from inside a callback does not announce the same
    // change twice.
    present_ = std::move(now);
    for (std::uintptr_t kind : notices)
        if (deliver_) deliver_(OsMessage{kDeviceChangeMessage, kind, 0, 0});
}

}  // namespace kadexa
