#pragma once

#include <memory>
#include <mutex>

namespace zentrope::platform {

// The one process-wide instance of a platform service. It is made on first use as `Default`
// (the Linux implementation) unless the application or a test installed another one first.
// Safe to use from any thread.
template <typename Interface, typename Default>
class SharedService {
public:
    static std::shared_ptr<Interface> get() {
        std::lock_guard lock(mutex());
        auto& service = slot();
        if (!service) service = std::make_shared<Default>();
        return service;
    }

    static void set(std::shared_ptr<Interface> service) {
        std::lock_guard lock(mutex());
        slot() = std::move(service);
    }

private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::shared_ptr<Interface>& slot() {
        static std::shared_ptr<Interface> s;
        return s;
    }
};

} // namespace zentrope::platform
