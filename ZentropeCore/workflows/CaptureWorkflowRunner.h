#pragma once

#include "CaptureWorkflowAction.h"
#include "CaptureWorkflowMode.h"
#include "ImageRef.h"

#include <QDateTime>

#include <cstdint>
#include <expected>

namespace zentrope {

// The failures a run raises itself.
enum class CaptureWorkflowError { frameFailed, encodingFailed };
QString errorDescription(CaptureWorkflowError error);

// The synchronous work of the frame and save steps.
namespace CaptureWorkflowRunner {
// The image on the step's frame; the image itself when the step frames nothing.
std::expected<ImageRef, CaptureWorkflowError> output(const ImageRef& image, const CaptureWorkflowAction& frame);
// Encodes, creates the folder, names and writes without overwriting. The saved file's path, or
// the user-facing description of what failed.
std::expected<QString, QString> save(const ImageRef& image, double scale, const CaptureWorkflowAction& action,
                                     CaptureWorkflowMode mode, const QDateTime& date, std::int64_t counter);
} // namespace CaptureWorkflowRunner

} // namespace zentrope
