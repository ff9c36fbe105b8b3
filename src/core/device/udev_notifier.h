// UdevNotifier: device-change notices from udev's tty subsystem, plus arrival and removal of
// named port paths (a simulator's pty has no udev events), watched by a cheap periodic stat.
// Platform-specific (Linux: libudev netlink monitor).
//
// Example: UdevNotifier n(loop, split_port_names(getenv("KADEXA_PORTS")));
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/app/event_loop.h"
#include "core/device/device_notifier.h"

struct udev;
struct udev_monitor;

namespace kadexa {

// Which notices follow from the watched paths' presence before and after a look.
std::vector<std::uintptr_t> presence_notices(const std::vector<bool>& before,
                                             const std::vector<bool>& after);

class UdevNotifier final : public DeviceNotifier, public EventSource {
public:
    UdevNotifier(EventLoop& loop, std::vector<std::string> watched_paths, int poll_ms = 500);
    ~UdevNotifier() override;
    UdevNotifier(const UdevNotifier&) = delete;
    UdevNotifier& operator=(const UdevNotifier&) = delete;

    void start(Deliver deliver) override;
    void stop() override;

    int fd() const override;
    std::uint64_t due_ms() const override;
    void dispatch() override;

private:
    void drain_udev();
    void look_at_paths();

    EventLoop& loop_;
    std::vector<std::string> paths_;
    std::vector<bool> present_;
    int poll_ms_;
    std::uint64_t next_look_ = kNever;
    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    Deliver deliver_;
};

}  // namespace kadexa
