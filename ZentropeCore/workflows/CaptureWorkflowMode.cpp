/*
 * Converts a workflow's capture mode to and from a fixed raw string, and to a localised title.
 */
#include "CaptureWorkflowMode.h"

#include "ZentropeLocalisation.h"

#include <array>

namespace zentrope::CaptureWorkflowModes {

namespace {
// Both arrays are indexed by the enumerator's number, so their order must match the enum: window
// is 2 and finds "window" and "Window".
constexpr std::array<const char*, 4> raws{"fullDisplay", "area", "window", "scrolling"};
constexpr std::array<const char*, 4> titles{"Full Display", "Area", "Window", "Scrolling"};
} // namespace

// The cast keeps the number, so both enums must list their modes in the same order.
CaptureWorkflowMode from(CaptureMode mode) { return static_cast<CaptureWorkflowMode>(static_cast<int>(mode)); }

QString rawValue(CaptureWorkflowMode mode) { return QString::fromLatin1(raws[static_cast<std::size_t>(mode)]); }

std::optional<CaptureWorkflowMode> fromRawValue(const QString& raw) {
    for (std::size_t i = 0; i < raws.size(); ++i)
        if (raw == QLatin1String(raws[i])) return static_cast<CaptureWorkflowMode>(i);
    return std::nullopt;
}

QString title(CaptureWorkflowMode mode) { return L(QString::fromLatin1(titles[static_cast<std::size_t>(mode)])); }

} // namespace zentrope::CaptureWorkflowModes
