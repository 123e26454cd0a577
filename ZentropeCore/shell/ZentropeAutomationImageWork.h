#pragma once

#include "ActiveCapture.h"
#include "RedactionStyle.h"
#include "ZentropeAutomationError.h"
#include "ZentropeAutomationImage.h"
#include "ZentropeAutomationRedaction.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <expected>
#include <optional>

namespace zentrope {

// Turning image data from an automation caller into a capture, and a capture into the PNG
// handed back with its file name. Runs on the caller's thread.
namespace ZentropeAutomationImageWork {

// The data decoded by the image import (first image, oriented, within the size limits, no
// vector images); `unreadableImage` with the import's text otherwise.
std::expected<ActiveCapture, ZentropeAutomationError> capture(const QByteArray& imageData);

// The given name without its extension, cleaned for use as a file name; else, or when
// nothing usable is left, "Zentrope {date} at {time}" for the date in the local time zone.
// Always ends in ".png".
QString pngFileName(const std::optional<QString>& fileName, const QDateTime& date);

// The capture's PNG, named by `pngFileName`; `encodingFailed` without PNG bytes.
std::expected<ZentropeAutomationImage, ZentropeAutomationError> png(const ActiveCapture& capture,
                                                                    const std::optional<QString>& fileName,
                                                                    const QDateTime& date = QDateTime::currentDateTime());

// The capture with its findings redacted: its own PNG when there are none; `scanFailed` when
// the drawing fails; `encodingFailed` without PNG bytes.
std::expected<ZentropeAutomationImage, ZentropeAutomationError> redacted(const ActiveCapture& capture,
                                                                         const ZentropeAutomationRedaction::Findings& findings,
                                                                         const std::optional<QString>& fileName,
                                                                         const ZentropeAutomationRedaction& redaction,
                                                                         RedactionStyle style = RedactionStyle::opaque);

} // namespace ZentropeAutomationImageWork

} // namespace zentrope
