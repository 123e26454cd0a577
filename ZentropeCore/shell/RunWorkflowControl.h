#pragma once

#include "CaptureWorkflowChoices.h"
#include "ChromeButton.h"
#include "WorkflowPicker.h"

#include <QPointer>
#include <QUuid>

#include <functional>
#include <memory>

namespace zentrope {

// The "Run workflow" button with its picker, embedded by the editor's toolbar and the Tiny
// Preview's footer. It only reports the chosen workflow; the owner closes its window and runs it.
class RunWorkflowControl {
public:
    RunWorkflowControl();
    ~RunWorkflowControl();
    RunWorkflowControl(const RunWorkflowControl&) = delete;
    RunWorkflowControl& operator=(const RunWorkflowControl&) = delete;

    // Owned by the control until the owner puts it into its layout (then by its parent).
    ChromeButton* button() const { return button_; }
    WorkflowPicker& picker() { return picker_; }

    // The default workflow, else the picker, else the toast that there are none.
    void runDefault();
    void showPicker();
    CaptureWorkflowChoices currentChoices() const;

    std::function<CaptureWorkflowChoices()> choices;
    std::function<void(const QUuid&)> onChoose;
    // A toast of the text for that many seconds; PreviewToast when unset.
    std::function<void(const QString&, double)> showToast;

private:
    QPointer<ChromeButton> button_;
    WorkflowPicker picker_;
};

} // namespace zentrope
