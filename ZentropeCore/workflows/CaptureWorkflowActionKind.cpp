/*
 * Holds the stored text, titles, symbol and save requirement of the step kinds in one table, which
 * the public functions read through info(). fromRawValue() searches the same table by way of
 * rawValue(), so both directions use one spelling.
 */
#include "CaptureWorkflowActionKind.h"

#include "ZentropeLocalisation.h"

namespace zentrope::CaptureWorkflowActionKinds {

namespace {

struct KindInfo {
    const char* raw;
    const char* title;
    const char* shortTitle;
    const char* symbol;
    // Read only by requirement(); CaptureWorkflow::isValid() has its own switch, and the two must
    // agree. Open app is false because its need depends on the step's opensSavedFile, not on the
    // kind.
    bool needsSave;
};

const KindInfo& info(CaptureWorkflowActionKind kind) {
    static const KindInfo table[] = {
        {"frame", "Frame", "Frame", "photo.artframe", false},
        {"copy", "Copy to the clipboard", "Copy", "doc.on.doc", false},
        {"save", "Save to a folder", "Save", "square.and.arrow.down", false},
        {"copyPath", "Copy file path", "Copy file path", "link", true},
        {"revealInFinder", "Reveal in Finder", "Reveal in Finder", "folder", true},
        {"openApp", "Open app", "Open app", "arrow.up.forward.app", false},
        {"sendTo", "Send to", "Send to", "paperplane", false},
    };
    // The enum value is the row number, so rows must keep the order of the enum. A new kind also
    // belongs in allCaptureWorkflowActionKinds, or fromRawValue() will not find it.
    return table[static_cast<int>(kind)];
}

} // namespace

QString rawValue(CaptureWorkflowActionKind kind) { return QString::fromLatin1(info(kind).raw); }

std::optional<CaptureWorkflowActionKind> fromRawValue(const QString& raw) {
    for (CaptureWorkflowActionKind kind : allCaptureWorkflowActionKinds)
        if (rawValue(kind) == raw) return kind;
    return std::nullopt;
}

QString title(CaptureWorkflowActionKind kind) { return L(QString::fromLatin1(info(kind).title)); }
QString shortTitle(CaptureWorkflowActionKind kind) { return L(QString::fromLatin1(info(kind).shortTitle)); }
QString symbolName(CaptureWorkflowActionKind kind) { return QString::fromLatin1(info(kind).symbol); }

std::optional<QString> requirement(CaptureWorkflowActionKind kind) {
    if (!info(kind).needsSave) return std::nullopt;
    return L(QStringLiteral("Needs a Save above it."));
}

} // namespace zentrope::CaptureWorkflowActionKinds
