#pragma once

#include "Presence.h"

#include <vector>

namespace zentrope::platform {

// Presence for tests: keeps the policy, records every change asked for, refuses on request.
class FakePresence final : public Presence {
public:
    ActivationPolicy policy = ActivationPolicy::regular;
    bool refuses = false;
    std::vector<ActivationPolicy> requests;

    ActivationPolicy activationPolicy() const override { return policy; }
    bool setActivationPolicy(ActivationPolicy newPolicy) override {
        requests.push_back(newPolicy);
        if (refuses) return false;
        policy = newPolicy;
        return true;
    }
};

} // namespace zentrope::platform
