/*
 * Runs the steps of a workflow in order over one capture. The loop in advance() goes straight on
 * after a quick step, while saving and opening an app leave it and call advance() again once they
 * are done. A frame replaces the image that later copies and saves use, and the result of the
 * latest save feeds the steps that need a file. Successes are gathered in one flag, which finish()
 * reads to report the run once.
 */
#include "CaptureWorkflowExecution.h"

#include "CaptureWorkflowRunner.h"
#include "Clipboard.h"
#include "Dispatch.h"
#include "Workspace.h"
#include "ZentropeLocalisation.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QUrl>

#include <utility>

namespace zentrope {

namespace {
Q_LOGGING_CATEGORY(lcWorkflows, "com.zentrope.workflows")
}

// The date is fixed for the whole run, so its saves all carry the same time however long the steps
// between them take.
CaptureWorkflowExecution::CaptureWorkflowExecution(const CaptureWorkflow& workflow, const ActiveCapture& capture,
                                                   CaptureWorkflowMode mode, bool skipsFrames, std::optional<Rect> anchor,
                                                   QDateTime date, Services services)
    : actions_(workflow.actions), capture_(capture), mode_(mode), date_(std::move(date)), skipsFrames_(skipsFrames),
      image_(capture.image()), workflowID_(workflow.id), anchor_(anchor), services_(std::move(services)) {}

void CaptureWorkflowExecution::start() { advance(); }

void CaptureWorkflowExecution::advance() {
    while (index_ < actions_.size()) {
        // The index moves on before the step runs, so a step that calls advance() itself continues
        // with the next one.
        const CaptureWorkflowAction action = actions_[index_++];
        switch (action.kind) {
        case CaptureWorkflowActionKind::frame: frame(action); break;
        case CaptureWorkflowActionKind::copy: copy(); break;
        // Leaves the loop because the file does not exist yet: the following steps may need its
        // path.
        case CaptureWorkflowActionKind::save: save(action); return;
        case CaptureWorkflowActionKind::copyPath: copyPath(); break;
        case CaptureWorkflowActionKind::revealInFinder: reveal(); break;
        // This step calls advance() itself. Staying in the loop afterwards could run later steps
        // while a save started by that inner call is still pending.
        case CaptureWorkflowActionKind::openApp: open(action); return;
        case CaptureWorkflowActionKind::sendTo:
            if (action.asksForTarget)
                askForTarget(action);
            else
                paste(action);
            return;
        }
    }
    finish();
}

void CaptureWorkflowExecution::finish() {
    // Drops the steps that remain when a run ends early, so a late advance() finds nothing to do.
    index_ = actions_.size();
    // Counted and told once: a late callback of a finished run changes nothing.
    if (std::exchange(finished_, true)) return;
    // A frame alone counts as use of the feature, but only a successful output is reported as
    // having left.
    if ((didSucceed_ || isFramed_) && services_.countUsage) services_.countUsage(QStringLiteral("capture_workflows"));
    if (didSucceed_ && services_.onOutputLeft) services_.onOutputLeft();
}

void CaptureWorkflowExecution::toast(const QString& text, double seconds) const {
    if (services_.showToast) services_.showToast(text, seconds);
}

void CaptureWorkflowExecution::frame(const CaptureWorkflowAction& action) {
    if (skipsFrames_ || !action.frameConfiguration().usesFrame()) return;
    const auto framed = CaptureWorkflowRunner::output(image_, action);
    if (!framed) {
        // The image stays as it was, and the run goes on with it.
        toast(errorDescription(framed.error()), 3);
        return;
    }
    image_ = *framed;
    isFramed_ = true;
}

void CaptureWorkflowExecution::copy() {
    if (!services_.copyCapture) return;
    // Unframed, the capture's own PNG bytes go out without a new encoding.
    const ActiveCapture copied = isFramed_ ? ActiveCapture(image_) : capture_;
    // The flag is only ever set, so a later failure does not undo an earlier success.
    if (services_.copyCapture(copied)) didSucceed_ = true;
}

void CaptureWorkflowExecution::save(const CaptureWorkflowAction& action) {
    // Taken before the hop, so two runs never share a number and a failed save still uses one.
    const std::int64_t counter = services_.nextCounter ? services_.nextCounter() : 1;
    // Throws unless a shared_ptr already owns the run. Both closures hold this pointer and so keep
    // the run alive until the save is back.
    auto self = shared_from_this();
    // The background job works on its own copies and leaves the members alone; they are changed
    // only after the hop back to the main thread.
    platform::globalAsync(
        [self, image = image_, scale = capture_.scale(), action, mode = mode_, date = date_, counter] {
            auto result = CaptureWorkflowRunner::save(image, scale, action, mode, date, counter);
            platform::mainAsync([self, result = std::move(result)] {
                // Failures are stored too, so after a good save and then a failed one the file
                // steps find no file instead of the older one.
                self->latestSave_ = result;
                if (result) {
                    self->didSucceed_ = true;
                    self->toast(LF("Saved %1$@", QFileInfo(*result).fileName()), 2);
                } else {
                    qCWarning(lcWorkflows).noquote() << "Capture Workflow save failed:" << result.error();
                    self->toast(LF("Could not save the capture: %1$@", ZentropeLocalisation::systemReason(result.error())), 3.5);
                }
                self->advance();
            });
        },
        platform::QualityOfService::userInitiated);
}

std::optional<QString> CaptureWorkflowExecution::savedFile() const {
    // The outer optional is empty before the first save has ended, and the inner value is missing
    // when the latest save failed.
    if (!latestSave_ || !*latestSave_) return std::nullopt;
    return **latestSave_;
}

void CaptureWorkflowExecution::copyPath() {
    const std::optional<QString> path = savedFile();
    if (!path) return;
    // One item offers the file in two forms: a space in the path is %20 in the address and stays a
    // space in the plain text.
    platform::ClipboardItem item(platform::ClipboardType::uriList, QUrl::fromLocalFile(*path).toEncoded());
    item.set(platform::ClipboardType::plainText, path->toUtf8());
    if (!platform::Clipboard::general().replaceContents({item})) return toast(L("Could not copy the file path."), 3);
    didSucceed_ = true;
}

void CaptureWorkflowExecution::reveal() {
    const std::optional<QString> path = savedFile();
    // Silent, since a failed save has already shown its message.
    if (!path || !services_.workspace) return;
    services_.workspace->revealFile(*path);
    didSucceed_ = true;
}

void CaptureWorkflowExecution::open(const CaptureWorkflowAction& action) {
    std::optional<QUrl> application;
    // An app whose file has since been removed is treated as if none had been chosen.
    if (action.appPath && QFileInfo(*action.appPath).isFile()) application = QUrl::fromLocalFile(*action.appPath);
    const std::optional<QString> path = savedFile();
    platform::Workspace* workspace = services_.workspace.get();
    if (action.opensSavedFile) {
        if (!path || !workspace) return advance();
        if (!application) {
            // The desktop's own choice failing is not worth a message: nothing of ours went wrong.
            if (workspace->openFile(*path)) didSucceed_ = true;
            return advance();
        }
        return openFinished(workspace->openFile(*path, *application));
    }
    // With no file to open, the desktop has no default app to fall back on, so a chosen one is
    // required.
    if (!application || !workspace) {
        toast(L("Choose an app for Open app in Preferences."), 3.5);
        return advance();
    }
    openFinished(workspace->launchApplication(*application));
}

void CaptureWorkflowExecution::openFinished(const std::expected<void, QString>& started) {
    if (started) {
        didSucceed_ = true;
    } else {
        // The system's reason when there is one; the general text only when there is none.
        const QString reason = started.error().isEmpty() ? L("The application could not be started.") : started.error();
        toast(LF("Could not open the app: %1$@", reason), 3.5);
    }
    // The run continues whether or not the app started.
    advance();
}

} // namespace zentrope
