#pragma once

#include "CaptureMode.h"
#include "RawValue.h"

namespace zentrope {

// The kinds of capture an automation caller may ask for, in this order; the raw values are
// the automation channel's "area", "window" and "fullDisplay".
enum class ZentropeAutomationCaptureType { area, window, fullDisplay };

template <>
std::span<const ZentropeAutomationCaptureType> allCases<ZentropeAutomationCaptureType>();
QString rawValue(ZentropeAutomationCaptureType type);
template <>
std::optional<ZentropeAutomationCaptureType> fromRawValue<ZentropeAutomationCaptureType>(const QString& raw);
// The capture mode of the same name.
CaptureMode captureMode(ZentropeAutomationCaptureType type);

} // namespace zentrope
