#pragma once

#include <QString>

namespace zentrope {

namespace TemporaryCaptureStore {
struct StagingFailure;
}

// Every failure an automation caller (a desktop action, a script, an agent) receives. Its
// description is the text shown to the caller.
class ZentropeAutomationError {
public:
    enum class Kind { unreadableImage, failed, unavailable, busy, cancelled, superseded, unscanned, scanFailed, encodingFailed,
                      notStaged, editorHoldsMarks };

    // The image data did not yield a capture; the message is the import's own text.
    static ZentropeAutomationError unreadableImage(QString message) { return {Kind::unreadableImage, std::move(message)}; }
    // Recognition or the capture failed, or another error was mapped; carries its text.
    static ZentropeAutomationError failed(QString message) { return {Kind::failed, std::move(message)}; }
    static ZentropeAutomationError unavailable() { return {Kind::unavailable, {}}; }
    static ZentropeAutomationError busy() { return {Kind::busy, {}}; }
    static ZentropeAutomationError cancelled() { return {Kind::cancelled, {}}; }
    static ZentropeAutomationError superseded() { return {Kind::superseded, {}}; }
    // Auto Redact could not scan the capture, with the scan's own text when it has one.
    static ZentropeAutomationError unscanned(QString reason = {}) { return {Kind::unscanned, std::move(reason)}; }
    // The scan failed, with its own text when it has one (such as the custom rule that took too long).
    static ZentropeAutomationError scanFailed(QString reason = {}) { return {Kind::scanFailed, std::move(reason)}; }
    static ZentropeAutomationError encodingFailed() { return {Kind::encodingFailed, {}}; }
    // The capture could not be written to the captures folder (a read-only or full disk, a
    // refused folder); the description says which, as the file system told it.
    static ZentropeAutomationError notStaged(const TemporaryCaptureStore::StagingFailure& failure);
    // The editor holds marks that never left it, so an image meant for it waits in the Tiny
    // Preview: the person decides whether to replace them, not a caller.
    static ZentropeAutomationError editorHoldsMarks() { return {Kind::editorHoldsMarks, {}}; }

    Kind kind() const { return kind_; }
    // The carried message (empty for the cases that have their own text).
    const QString& message() const { return message_; }
    // The localised text for the caller.
    QString localizedDescription() const;

    // Same case, equal messages.
    friend bool operator==(const ZentropeAutomationError&, const ZentropeAutomationError&) = default;

private:
    ZentropeAutomationError(Kind kind, QString message) : kind_(kind), message_(std::move(message)) {}

    Kind kind_;
    QString message_;
};

} // namespace zentrope
