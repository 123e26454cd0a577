#pragma once

#include "CaptureMode.h"

#include <QString>

#include <optional>

namespace zentrope {

// How the capture a run works on was taken; its title is what {mode} in a file name becomes.
enum class CaptureWorkflowMode { fullDisplay, area, window, scrolling };

namespace CaptureWorkflowModes {
CaptureWorkflowMode from(CaptureMode mode);
QString rawValue(CaptureWorkflowMode mode);
std::optional<CaptureWorkflowMode> fromRawValue(const QString& raw);
QString title(CaptureWorkflowMode mode);
} // namespace CaptureWorkflowModes

} // namespace zentrope
