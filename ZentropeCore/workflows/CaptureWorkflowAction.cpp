/*
 * Interprets the raw fields of a step when they are needed. imageFormat(), frameConfiguration()
 * and folderURL() replace a value they cannot use with a default but leave the field itself alone,
 * so an unknown value is still there when the step is stored again. The static functions work
 * without a step.
 */
#include "CaptureWorkflowAction.h"

#include <QDir>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

namespace zentrope {

// A new Send to asks for its target, which lets it stand without a Copy above it.
CaptureWorkflowAction::CaptureWorkflowAction(CaptureWorkflowActionKind kind)
    : kind(kind), asksForTarget(kind == CaptureWorkflowActionKind::sendTo) {}

SavedImageFormat CaptureWorkflowAction::imageFormat() const {
    return fromRawValue<SavedImageFormat>(format).value_or(SavedImageFormat::png);
}

ShareReadyFrameConfiguration CaptureWorkflowAction::frameConfiguration() const {
    ShareReadyFrameConfiguration configuration;
    configuration.preset =
        ShareReadyFrame::fromRawValue<ShareReadyFramePreset>(framePreset).value_or(ShareReadyFramePreset::none);
    configuration.aspect =
        ShareReadyFrame::fromRawValue<ShareReadyFrameAspect>(frameAspect).value_or(ShareReadyFrameAspect::automatic);
    configuration.mockup =
        ShareReadyFrame::fromRawValue<ShareReadyFrameMockup>(frameMockup).value_or(ShareReadyFrameMockup::none);
    configuration.customColour = frameCustomColour;
    configuration.gradientStart = frameGradientStart;
    configuration.gradientEnd = frameGradientEnd;
    return configuration;
}

QString CaptureWorkflowAction::folderURL() const {
    if (!folderPath || folderPath->isEmpty()) return defaultFolderURL();
    // Tested before the relative check, which would also catch it. mid(1) keeps the slash, so
    // ~/Shots becomes the home path followed by /Shots.
    if (folderPath->startsWith(QLatin1String("~/"))) return QDir::homePath() + folderPath->mid(1);
    if (QDir::isRelativePath(*folderPath)) return defaultFolderURL();
    return *folderPath;
}

QString CaptureWorkflowAction::defaultFolderURL() {
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty()) pictures = QDir::homePath() + QStringLiteral("/Pictures");
    return pictures + QStringLiteral("/Zentrope");
}

// Above a second, values snap to the next half: 1.2 goes up to 1.5 and down to 1. Exactly 1 goes
// up to 1.5 but down to 0.9.
double CaptureWorkflowAction::steppedPasteDelay(double value, bool up) {
    double result;
    if (up)
        result = value < 1 ? value + 0.1 : std::floor(value * 2) / 2 + 0.5;
    else
        result = value <= 1 ? value - 0.1 : std::max(std::ceil(value * 2) / 2 - 0.5, 1.0);
    // Tenths added in binary drift (0.1 − 0.1 is not always 0), so the result is rounded.
    if (result <= 1e-9) return 0;
    // The cap comes into play at the top: 10 stepped up would be 10.5 and stays at 10.
    return std::round(std::min(result, maximumPasteDelay) * 10) / 10;
}

std::optional<CaptureWorkflowAction::StoredKind> CaptureWorkflowAction::storedKind(const QString& text) {
    // The retired texts are not in the table of kinds, so they are matched first. They differ in
    // the default: a paste does not ask for its target, a sendToAgent does.
    if (text == QLatin1String("paste")) return StoredKind{CaptureWorkflowActionKind::sendTo, false};
    if (text == QLatin1String("sendToAgent")) return StoredKind{CaptureWorkflowActionKind::sendTo, true};
    const std::optional<CaptureWorkflowActionKind> kind = CaptureWorkflowActionKinds::fromRawValue(text);
    if (!kind) return std::nullopt;
    return StoredKind{*kind, *kind == CaptureWorkflowActionKind::sendTo};
}

} // namespace zentrope
