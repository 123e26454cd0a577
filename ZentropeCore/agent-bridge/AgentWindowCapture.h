#pragma once

#include "Geometry.h"
#include "ImageRef.h"
#include "WindowSelection.h"

#include <QString>

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zentrope {

// The capture_window tool's arguments read and checked, the window chosen from the capture
// service's list, and the captured image cropped to the asked region. Pure; any thread.
class AgentWindowCapture {
public:
    // Fixed English texts for the agent.
    struct Failure {
        QString errorDescription;
        friend bool operator==(const Failure&, const Failure&) = default;
    };
    static inline const QString badIDMessage = QStringLiteral("window_id must be a positive integer from list_windows.");
    static inline const QString noTargetMessage =
        QStringLiteral("Pass window_id from list_windows or name an application as list_windows shows it, for example firefox.");
    static inline const QString badRegionMessage =
        QStringLiteral("Pass all of x, y, width and height as finite numbers in window-relative points; x and y must "
                       "be non-negative, width and height positive.");
    static inline const QString regionTooLargeMessage =
        QStringLiteral("The region must fit inside the window. Call list_windows again for its current size in points.");
    static inline const QString cropFailedMessage = QStringLiteral("Zentrope could not crop the requested window region.");

    std::optional<std::uint32_t> windowID;
    // Trimmed; empty when absent.
    QString app;
    // As received.
    std::optional<QString> title;
    // Window points from the top-left corner, title bar included.
    std::optional<Rect> region;

    static std::expected<AgentWindowCapture, Failure> parse(const std::map<std::string, std::string>& arguments);
    // The window with the id, else the best match for app and title.
    std::optional<WindowSelection> window(const std::vector<WindowSelection>& windows) const;
    // The image itself without a region; else the region in pixels of the image.
    std::expected<ImageRef, Failure> crop(const ImageRef& image, Size windowSize) const;

    // Decimal digits with at most one leading sign, 1…4294967295.
    static std::optional<std::uint32_t> parseWindowID(const std::string& text);
    // Decimal or hexadecimal ("0x…") with an optional exponent, nothing around it.
    static std::optional<double> parseNumber(const std::string& text);

    friend bool operator==(const AgentWindowCapture&, const AgentWindowCapture&) = default;
};

} // namespace zentrope
