// DeviceNotifier: the operating system's device-change notices, delivered as window messages
// to the hidden notification window. Adapter: libudev + a watch on named port paths.
// Example: notifier.start([&](const OsMessage& m) { form.WinCallBackOBJ1OsCallBack(m); });
#pragma once

#include <cstdint>
#include <functional>

namespace kadexa {

// A window message as the notification window receives it.
struct OsMessage {
    unsigned Msg = 0;
    std::uintptr_t WParam = 0;
    std::intptr_t LParam = 0;
    std::intptr_t Result = 0;
};

inline constexpr unsigned kDeviceChangeMessage = 537;
inline constexpr std::uintptr_t kDevNodesChanged = 0x0007;
inline constexpr std::uintptr_t kDeviceArrival = 0x8000;
inline constexpr std::uintptr_t kDeviceRemoveComplete = 0x8004;

class DeviceNotifier {
public:
    using Deliver = std::function<void(const OsMessage&)>;
    virtual ~DeviceNotifier() = default;
    // Starts watching; every notice is handed to deliver on the loop's thread while it pumps.
    virtual void start(Deliver deliver) = 0;
    // Stops watching; deliver is not called again.
    virtual void stop() = 0;
};

// The notification window of the main window: forwards every message to OnOsCallBack and
// stops the notices when it goes away.
class TWinCallBackOBJ {
public:
    TWinCallBackOBJ() = default;
    TWinCallBackOBJ(const TWinCallBackOBJ&) = delete;
    TWinCallBackOBJ& operator=(const TWinCallBackOBJ&) = delete;
    ~TWinCallBackOBJ() {
        if (notifier_) notifier_->stop();
    }
    // notifier may be null (no notices on this platform or in this test).
    void attach(DeviceNotifier* notifier, DeviceNotifier::Deliver OnOsCallBack) {
        if (notifier_) notifier_->stop();
        notifier_ = notifier;
        if (notifier_) notifier_->start(std::move(OnOsCallBack));
    }

private:
    DeviceNotifier* notifier_ = nullptr;
};

}  // namespace kadexa
