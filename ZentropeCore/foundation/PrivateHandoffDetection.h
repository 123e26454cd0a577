#pragma once

#include "PrivateHandoffRule.h"

#include <vector>

namespace zentrope {

// What a scan looks for beyond the kinds that are always on (e-mail addresses, phone numbers,
// addresses, payment cards and QR codes).
struct PrivateHandoffDetection {
    bool detectsSecrets = false;
    // Only valid rules, in stored order.
    std::vector<PrivateHandoffRule> rules;
    bool detectsFaces = false;

    // Nothing beyond the always-on kinds.
    static PrivateHandoffDetection standard() { return {}; }

    friend bool operator==(const PrivateHandoffDetection&, const PrivateHandoffDetection&) = default;
};

} // namespace zentrope
