#pragma once

#include "CaptureWorkflowExecution.h"
#include "CaptureWorkflowService.h"
#include "CaptureWorkflowSettings.h"

#include <functional>

namespace zentrope {

// The shell's workflow service over the stored library: runs start a CaptureWorkflowExecution
// with the desktop's services and the application's copy, count and toast.
class CaptureWorkflowLibraryService final : public CaptureWorkflowService {
public:
    explicit CaptureWorkflowLibraryService(CaptureWorkflowSettings settings = CaptureWorkflowSettings(),
                                           std::function<CaptureWorkflowExecution::Services()> makeServices =
                                               CaptureWorkflowExecution::Services::live);

    std::vector<Workflow> workflows() const override;
    std::optional<QUuid> selectedID() const override;
    bool chooseDefault(const QUuid& id) override;
    void run(const QUuid& id, const ActiveCapture& capture, CaptureMode mode, bool skipsFrames, std::optional<Rect> anchor,
             const QDateTime& date, std::function<void()> onOutputLeft) override;

    // The application's part of a run; set once the application exists.
    std::function<bool(const ActiveCapture&)> copyCapture;
    std::function<void(const QString&)> countUsage;
    std::function<void(const QString&, double)> showToast;

private:
    CaptureWorkflowSettings settings_;
    std::function<CaptureWorkflowExecution::Services()> makeServices_;
};

} // namespace zentrope
