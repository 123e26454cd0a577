/*
 * Maps the capture types to their raw strings and to capture modes. Lookup by string goes through
 * the shared caseWithRawValue helper.
 */
#include "ZentropeAutomationCaptureType.h"

#include <array>

namespace zentrope {

namespace {
// Kept by hand: a new enumerator must be added here too, as the compiler does not notice its
// absence. Static storage keeps the span returned by allCases valid.
constexpr std::array kCaptureTypes{ZentropeAutomationCaptureType::area, ZentropeAutomationCaptureType::window,
                                   ZentropeAutomationCaptureType::fullDisplay};
} // namespace

template <>
std::span<const ZentropeAutomationCaptureType> allCases<ZentropeAutomationCaptureType>() {
    return kCaptureTypes;
}

QString rawValue(ZentropeAutomationCaptureType type) {
    switch (type) {
    case ZentropeAutomationCaptureType::area: return QStringLiteral("area");
    case ZentropeAutomationCaptureType::window: return QStringLiteral("window");
    case ZentropeAutomationCaptureType::fullDisplay: return QStringLiteral("fullDisplay");
    }
    // Reached only by a value outside the enumerators, which gets a null string.
    return {};
}

template <>
std::optional<ZentropeAutomationCaptureType> fromRawValue<ZentropeAutomationCaptureType>(const QString& raw) {
    return caseWithRawValue<ZentropeAutomationCaptureType>(raw);
}

CaptureMode captureMode(ZentropeAutomationCaptureType type) {
    switch (type) {
    case ZentropeAutomationCaptureType::area: return CaptureMode::area;
    case ZentropeAutomationCaptureType::window: return CaptureMode::window;
    case ZentropeAutomationCaptureType::fullDisplay: return CaptureMode::fullDisplay;
    }
    // A value outside the enumerators falls back to an area capture.
    return CaptureMode::area;
}

} // namespace zentrope
