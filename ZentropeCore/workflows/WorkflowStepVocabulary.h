#pragma once

#include "CaptureWorkflow.h"

#include <QColor>
#include <QString>

class QWidget;

namespace zentrope {

// What the Workflows pane shows of a step wherever it shows one (flow strip, card headers, add
// menu): its symbol and tile colour, its icon tile, the one-line summary of its settings, and the
// whole workflow as one spoken line.
namespace WorkflowStepVocabulary {

QColor tileColor(CaptureWorkflowActionKind kind);
// The kind's symbol at that size, tinted; null when there is no such symbol.
QPixmap symbol(CaptureWorkflowActionKind kind, double pointSize, const QColor& tint);
// A square of `size` in the kind's colour with its symbol in white.
QWidget* iconTile(CaptureWorkflowActionKind kind, int size = 22);
QString summary(const CaptureWorkflowAction& action);
// "1 Copy  →  2 Save".
QString flowSummary(const CaptureWorkflow& workflow);
// The application's name as its desktop entry gives it, else the file's name.
QString applicationName(const QString& desktopEntryPath);
// The path with "~" for the home folder.
QString withTilde(const QString& path);
// A delay in seconds with at most one fraction digit, in the current locale.
QString delayText(double seconds);

} // namespace WorkflowStepVocabulary
} // namespace zentrope
