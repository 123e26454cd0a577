#pragma once

#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>
#include <vector>

namespace zentrope {

namespace platform {
class Workspace;
}

// A snapshot of one running application that can receive a capture.
struct RunningApp {
    QString name;
    std::optional<QString> bundleIdentifier{};
    // The application's desktop entry.
    std::optional<QUrl> bundleURL{};
    std::int32_t processIdentifier = 0;
    friend bool operator==(const RunningApp&, const RunningApp&) = default;

    // Regular applications other than this one, in the workspace's order. Main thread.
    static std::vector<RunningApp> scan();
    static std::vector<RunningApp> scan(platform::Workspace& workspace, std::int64_t ownProcess);
};

} // namespace zentrope
