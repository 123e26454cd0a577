#pragma once

#include "AutomationService.h"

namespace zentrope::platform {

// An automation channel for tests: the test plays the caller through the `on…` callbacks
// and decides what registering and reopening report.
class FakeAutomationService final : public AutomationService {
public:
    Registration registration = Registration::registered;
    bool reopenAnswered = false;
    bool isRegistered = false;
    int reopenRequests = 0;

    Registration registerService() override {
        isRegistered = registration == Registration::registered;
        return registration;
    }
    void unregisterService() override { isRegistered = false; }
    bool requestReopen() override {
        ++reopenRequests;
        return reopenAnswered;
    }
};

} // namespace zentrope::platform
