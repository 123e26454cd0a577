/*
 * Everything here is computed from the arguments, with no state kept between calls. The summary
 * function switches on a step's kind and hands the kinds with more settings to the helpers in the
 * unnamed namespace, which in turn use the path, application name and delay formatters further
 * down. The icon tile joins the colour and the symbol chosen for the same kind. The flow line
 * reads just the kinds of the steps, never their settings.
 */
#include "WorkflowStepVocabulary.h"

#include "DesktopEntries.h"
#include "NamedColor.h"
#include "SavedImageEncoder.h"
#include "SymbolImage.h"
#include "ZentropeLocalisation.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QStringList>

#include <cmath>

namespace zentrope::WorkflowStepVocabulary {
namespace {

// Lists just what differs from the defaults, in the order preset, aspect, mockup. With no preset,
// no frame in use and a mockup chosen, the text is the mockup's title alone.
QString frameSummary(const CaptureWorkflowAction& action) {
    const ShareReadyFrameConfiguration frame = action.frameConfiguration();
    QStringList parts;
    if (frame.preset != ShareReadyFramePreset::none) parts << ShareReadyFrame::title(frame.preset);
    // An aspect is left out while no frame is in use, even if one is set.
    if (frame.usesFrame() && frame.aspect != ShareReadyFrameAspect::automatic) parts << ShareReadyFrame::title(frame.aspect);
    if (frame.mockup != ShareReadyFrameMockup::none) parts << ShareReadyFrame::title(frame.mockup);
    return parts.isEmpty() ? L("No frame or mockup") : parts.join(QStringLiteral(" · "));
}

QString saveSummary(const CaptureWorkflowAction& action) {
    const QString format = popUpTitle(action.imageFormat());
    QString text = LF("%1$@ to %2$@", format, withTilde(action.folderURL()));
    if (action.saveAtOneX) text += QStringLiteral(" · 1×");
    return text;
}

// An unset path and an empty one count the same. Without an app the step can still open the saved
// file, so "No app chosen" appears only when opensSavedFile is off too.
QString openAppSummary(const CaptureWorkflowAction& action) {
    if (action.appPath && !action.appPath->isEmpty()) {
        const QString name = applicationName(*action.appPath);
        return action.opensSavedFile ? LF("Opens the saved file in %1$@", name) : LF("Brings %1$@ forward", name);
    }
    return action.opensSavedFile ? L("Opens the saved file in its default app") : L("No app chosen");
}

} // namespace

QColor tileColor(CaptureWorkflowActionKind kind) {
    switch (kind) {
    case CaptureWorkflowActionKind::frame: return namedColor(NamedColor::systemPurple);
    case CaptureWorkflowActionKind::copy:
    case CaptureWorkflowActionKind::copyPath: return namedColor(NamedColor::systemBlue);
    case CaptureWorkflowActionKind::save:
    case CaptureWorkflowActionKind::revealInFinder: return namedColor(NamedColor::systemGreen);
    case CaptureWorkflowActionKind::openApp:
    case CaptureWorkflowActionKind::sendTo: return namedColor(NamedColor::systemOrange);
    }
    // Reached only by a value outside the cases above. With no default label, compiler switch
    // warnings can point out a kind that is added later.
    return namedColor(NamedColor::systemBlue);
}

QPixmap symbol(CaptureWorkflowActionKind kind, double pointSize, const QColor& tint) {
    const std::optional<SymbolImage> image = SymbolImage::named(CaptureWorkflowActionKinds::symbolName(kind));
    return image ? image->pixmap(pointSize, tint, 2) : QPixmap();
}

// The tile has no parent, so the caller must put it in a layout or otherwise own it. Symbol and
// corners scale with the size: 22 gives a 12.1 point symbol and a radius of 5.72, rounded to 6 px.
QWidget* iconTile(CaptureWorkflowActionKind kind, int size) {
    auto* tile = new QLabel;
    tile->setFixedSize(size, size);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(symbol(kind, size * 0.55, Qt::white));
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                            .arg(tileColor(kind).name())
                            .arg(std::lround(size * 0.26)));
    return tile;
}

// For sendTo, asking for the target takes precedence, and the paste delay is then not shown. A
// kind not listed gives an empty string.
QString summary(const CaptureWorkflowAction& action) {
    switch (action.kind) {
    case CaptureWorkflowActionKind::frame: return frameSummary(action);
    case CaptureWorkflowActionKind::copy: return L("Copies the image as it is at this step.");
    case CaptureWorkflowActionKind::save: return saveSummary(action);
    case CaptureWorkflowActionKind::copyPath: return L("Copies the saved file's path");
    case CaptureWorkflowActionKind::revealInFinder: return L("Shows the most recent saved file in Finder.");
    case CaptureWorkflowActionKind::openApp: return openAppSummary(action);
    case CaptureWorkflowActionKind::sendTo:
        return action.asksForTarget ? L("Asks which app or agent, then pastes into it")
                                    : LF("Waits %1$@ s, then pastes", delayText(action.pasteDelay));
    }
    return {};
}

// Copy and Save get their own short names here; the other kinds use their usual title. Numbers
// start at 1, and a workflow without steps gives an empty string.
QString flowSummary(const CaptureWorkflow& workflow) {
    QStringList parts;
    for (std::size_t i = 0; i < workflow.actions.size(); ++i) {
        const CaptureWorkflowActionKind kind = workflow.actions[i].kind;
        const QString name = kind == CaptureWorkflowActionKind::copy   ? L("Copy")
                             : kind == CaptureWorkflowActionKind::save ? L("Save")
                                                                       : CaptureWorkflowActionKinds::title(kind);
        parts << QString::number(i + 1) + QLatin1Char(' ') + name;
    }
    return parts.join(QStringLiteral("  →  "));
}

// The fallback drops only the last suffix, so "org.example.Editor.desktop" becomes
// "org.example.Editor".
QString applicationName(const QString& path) {
    platform::DesktopEntry entry;
    entry.path = path;
    entry.values = platform::DesktopEntries::read(path);
    const QString name = entry.localizedName();
    return name.isEmpty() ? QFileInfo(path).completeBaseName() : name;
}

// The slash is part of the comparison so that a sibling folder is not shortened: with home
// /home/me, /home/me/Pictures becomes ~/Pictures but /home/me2/Pictures stays whole.
QString withTilde(const QString& path) {
    const QString home = QDir::homePath();
    if (path == home) return QStringLiteral("~");
    if (path.startsWith(home + QLatin1Char('/'))) return QStringLiteral("~") + path.mid(home.size());
    return path;
}

// The 0.05 limit matches rounding to one digit, so a value that would read 2.0 loses its fraction:
// 1.96 is 0.04 from 2 and gives "2", while 1.5 keeps its digit.
QString delayText(double seconds) {
    return QLocale().toString(seconds, 'f', std::abs(seconds - std::round(seconds)) < 0.05 ? 0 : 1);
}

} // namespace zentrope::WorkflowStepVocabulary
