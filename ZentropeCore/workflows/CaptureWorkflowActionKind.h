#pragma once

#include <QString>

#include <array>
#include <optional>

namespace zentrope {

// What one step of a workflow does. The raw values are what the stored library holds.
enum class CaptureWorkflowActionKind { frame, copy, save, copyPath, revealInFinder, openApp, sendTo };

inline constexpr std::array<CaptureWorkflowActionKind, 7> allCaptureWorkflowActionKinds{
    CaptureWorkflowActionKind::frame,          CaptureWorkflowActionKind::copy,    CaptureWorkflowActionKind::save,
    CaptureWorkflowActionKind::copyPath,       CaptureWorkflowActionKind::revealInFinder,
    CaptureWorkflowActionKind::openApp,        CaptureWorkflowActionKind::sendTo};

namespace CaptureWorkflowActionKinds {
QString rawValue(CaptureWorkflowActionKind kind);
// Exact, case-sensitive match of a raw value.
std::optional<CaptureWorkflowActionKind> fromRawValue(const QString& raw);
QString title(CaptureWorkflowActionKind kind);
QString shortTitle(CaptureWorkflowActionKind kind);
QString symbolName(CaptureWorkflowActionKind kind);
// What the order rule asks of the steps above; none when nothing.
std::optional<QString> requirement(CaptureWorkflowActionKind kind);
} // namespace CaptureWorkflowActionKinds

} // namespace zentrope
