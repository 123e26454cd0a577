#pragma once

#include "FoundLinkReader.h"
#include "PreviewWindowControlling.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace zentrope {

class PreviewFrameView;
class PreviewLinkChip;
class PreviewWindow;

// The Tiny Preview: one window for the whole run, reused for every capture. It opens where
// the user last left it, takes the keyboard, and closes after a copy, a PDF copy, a drag out,
// the start of a workflow or Esc. Esc anywhere in the application closes it while it is open,
// except in a pin, a modal dialog or the open workflow picker. Main thread only.
class PreviewWindowController final : public QObject, public PreviewWindowControlling {
public:
    PreviewWindowController();
    ~PreviewWindowController() override;

    void show(const ActiveCapture& capture) override;
    void close() override;
    bool isVisible() const override;
    QWidget* window() const override;
    void setWorkflowChoices(std::function<CaptureWorkflowChoices()> choices) override;

    void copy();
    void copyAsPDF();
    void save();
    void pin();
    void edit();
    void runWorkflow(const QUuid& id);

    const std::optional<ActiveCapture>& currentCapture() const { return currentCapture_; }
    PreviewFrameView* previewView() const { return previewView_; }
    PreviewLinkChip* linkChip() const;
    bool hasEscapeMonitor() const { return escapeMonitorInstalled_; }

    // Reads the links of a capture; unset, nothing is read (the application sets the built-in
    // reader).
    FoundLinkReader::Read linkReader;
    // A toast of the text for that many seconds; PreviewToast when unset.
    std::function<void(const QString&, double)> showToast;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void closePreview();
    // Whether the shown capture may leave, as the owner answers (mayRelease).
    bool mayLeave() const;
    void installEscapeMonitor();
    void removeEscapeMonitor();
    void readLinks(const ActiveCapture& capture);
    void returnKeyboardAfterDialog(QWidget* closing);
    void rememberPosition();
    void toast(const QString& text, double seconds) const;

    PreviewFrameView* previewView_;
    QPointer<PreviewWindow> window_;
    std::optional<ActiveCapture> currentCapture_;
    bool escapeMonitorInstalled_ = false;
    int linkReadGeneration_ = 0;
    // The read of the capture on screen; a newer capture or closing cancels it.
    platform::CancellationFlag linkReadCancellation_;
};

} // namespace zentrope
