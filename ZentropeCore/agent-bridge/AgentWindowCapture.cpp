/*
 * Turns the string arguments of a window capture request into a checked target and optional
 * region, then applies them in two later steps. parse either fills a value or returns one of the
 * fixed messages; window picks the target from a list the caller supplies, and crop cuts the
 * captured image. The region stays in window points until crop, which alone knows both the
 * window's size and the image's pixel size.
 */
#include "AgentWindowCapture.h"

#include "AgentArgumentText.h"
#include "AgentWindowMatch.h"

#include <cmath>

namespace zentrope {

std::optional<std::uint32_t> AgentWindowCapture::parseWindowID(const std::string& text) {
    // Must run first: front() needs a non-empty string, and the loop subtracts '0' from each
    // character after the sign.
    if (!AgentArgumentText::isWholeNumber(text)) return std::nullopt;
    // "-0" reads as zero, which is no window either.
    if (text.front() == '-') return std::nullopt;
    std::uint64_t value = 0;
    for (char digit : std::string_view(text).substr(text.front() == '+' ? 1 : 0)) {
        value = value * 10 + std::uint64_t(digit - '0');
        // Checked after each digit, so the 64-bit value cannot overflow however long the text is;
        // "4294967296" is refused at its last digit.
        if (value > 4294967295u) return std::nullopt;
    }
    if (value == 0) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

std::optional<double> AgentWindowCapture::parseNumber(const std::string& text) { return AgentArgumentText::number(text); }

std::expected<AgentWindowCapture, AgentWindowCapture::Failure>
AgentWindowCapture::parse(const std::map<std::string, std::string>& arguments) {
    const auto argument = [&arguments](const char* key) -> std::optional<std::string> {
        const auto found = arguments.find(key);
        if (found == arguments.end()) return std::nullopt;
        return found->second;
    };
    AgentWindowCapture capture;
    capture.app = QString::fromStdString(argument("app").value_or("")).trimmed();
    if (const auto title = argument("title")) capture.title = QString::fromStdString(*title);
    // A window_id that is present but malformed fails even when an app is named. Without an id, an
    // app of only spaces counts as missing.
    if (const auto id = argument("window_id")) {
        capture.windowID = parseWindowID(*id);
        if (!capture.windowID) return std::unexpected(Failure{badIDMessage});
    } else if (capture.app.isEmpty()) {
        return std::unexpected(Failure{noTargetMessage});
    }
    const char* const keys[] = {"x", "y", "width", "height"};
    std::vector<double> values;
    bool anyPresent = false;
    for (const char* key : keys) {
        const auto text = argument(key);
        anyPresent = anyPresent || text.has_value();
        // Unreadable text adds nothing, so the count falls short of four below.
        if (const auto value = text ? parseNumber(*text) : std::nullopt) values.push_back(*value);
    }
    if (!anyPresent) return capture;
    // The count is tested before the indexing, and finiteness explicitly because NaN would pass
    // the comparisons.
    if (values.size() != 4 || !std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); }) ||
        values[0] < 0 || values[1] < 0 || values[2] <= 0 || values[3] <= 0) {
        return std::unexpected(Failure{badRegionMessage});
    }
    capture.region = Rect(values[0], values[1], values[2], values[3]);
    return capture;
}

std::optional<WindowSelection> AgentWindowCapture::window(const std::vector<WindowSelection>& windows) const {
    // An id that is not in the list gives no window; app and title are not tried instead.
    if (windowID) {
        for (const WindowSelection& window : windows)
            if (window.windowID == *windowID) return window;
        return std::nullopt;
    }
    return AgentWindowMatch::best(windows, app, title);
}

std::expected<ImageRef, AgentWindowCapture::Failure> AgentWindowCapture::crop(const ImageRef& image, Size windowSize) const {
    if (!region) return image;
    const double width = windowSize.width;
    const double height = windowSize.height;
    if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0 ||
        region->minX() + region->width() > width || region->minY() + region->height() > height) {
        return std::unexpected(Failure{regionTooLargeMessage});
    }
    // Pixels per point: an 800-point window captured 1600 pixels wide gives 2, so x 10 and width
    // 100 become 20 and 200.
    const double scaleX = image->width() / width;
    const double scaleY = image->height() / height;
    const Rect pixels = Rect(region->minX() * scaleX, region->minY() * scaleY, region->width() * scaleX,
                             region->height() * scaleY)
                            .integral()
                            .intersected(Rect(0, 0, image->width(), image->height()));
    // Tested before the copy, since QImage::copy takes a null rectangle to mean the whole image.
    if (pixels.isNull() || pixels.isEmpty()) return std::unexpected(Failure{cropFailedMessage});
    QImage cropped = image->copy(int(pixels.minX()), int(pixels.minY()), int(pixels.width()), int(pixels.height()));
    if (cropped.isNull()) return std::unexpected(Failure{cropFailedMessage});
    return makeImageRef(std::move(cropped));
}

} // namespace zentrope
