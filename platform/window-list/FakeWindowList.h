/*
 * Answers window queries from public members that a test fills in and may change between calls.
 * While `failure` is set, `windows` returns it and `list` is ignored; the screens passed in play
 * no part.
 */
#pragma once

#include "WindowList.h"

#include <map>

namespace zentrope::platform {

// A list set by the test.
class FakeWindowList final : public WindowList {
public:
    explicit FakeWindowList(std::vector<WindowInfo> windows = {}) : list(std::move(windows)) {}
    std::expected<std::vector<WindowInfo>, WindowListError> windows(const std::vector<ScreenInfo>&) override {
        if (failure) return std::unexpected(*failure);
        return list;
    }
    std::optional<std::int64_t> clientProcessID(std::uint32_t window) override {
        const auto found = clientProcesses.find(window);
        // A window without an entry has no known process.
        return found == clientProcesses.end() ? std::nullopt : std::optional(found->second);
    }
    std::vector<WindowInfo> list;
    std::map<std::uint32_t, std::int64_t> clientProcesses;
    std::optional<WindowListError> failure;
};

} // namespace zentrope::platform
