#pragma once

#include "LoginItem.h"

#include <vector>

namespace zentrope::platform {

// A login item for tests: keeps its state, records the changes asked for, fails on request.
class FakeLoginItem final : public LoginItem {
public:
    bool enabled = false;
    // When set, every change fails with this description.
    std::optional<QString> failure;
    std::vector<bool> requests;

    bool isEnabled() const override { return enabled; }
    std::expected<void, QString> setEnabled(bool newValue) override {
        requests.push_back(newValue);
        if (failure) return std::unexpected(*failure);
        enabled = newValue;
        return {};
    }
};

} // namespace zentrope::platform
