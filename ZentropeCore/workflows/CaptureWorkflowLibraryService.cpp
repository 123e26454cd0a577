#include "CaptureWorkflowLibraryService.h"

namespace zentrope {

CaptureWorkflowLibraryService::CaptureWorkflowLibraryService(
    CaptureWorkflowSettings settings, std::function<CaptureWorkflowExecution::Services()> makeServices)
    : settings_(std::move(settings)), makeServices_(std::move(makeServices)) {}

std::vector<CaptureWorkflowService::Workflow> CaptureWorkflowLibraryService::workflows() const {
    std::vector<Workflow> list;
    for (const CaptureWorkflow& workflow : settings_.captureWorkflows().workflows)
        list.push_back({workflow.id, workflow.name, int(workflow.actions.size())});
    return list;
}

std::optional<QUuid> CaptureWorkflowLibraryService::selectedID() const { return settings_.captureWorkflows().selectedID; }

bool CaptureWorkflowLibraryService::chooseDefault(const QUuid& id) {
    CaptureWorkflowLibrary library = settings_.captureWorkflows();
    if (!library.choose(id)) return false;
    settings_.setCaptureWorkflows(library);
    return true;
}

void CaptureWorkflowLibraryService::run(const QUuid& id, const ActiveCapture& capture, CaptureMode mode, bool skipsFrames,
                                        std::optional<Rect> anchor, const QDateTime& date,
                                        std::function<void()> onOutputLeft) {
    const CaptureWorkflowLibrary library = settings_.captureWorkflows();
    const CaptureWorkflow* workflow = library.workflow(id);
    if (!workflow || workflow->actions.empty()) return;
    CaptureWorkflowExecution::Services services = makeServices_();
    services.copyCapture = copyCapture;
    services.countUsage = countUsage;
    services.showToast = showToast;
    services.onOutputLeft = std::move(onOutputLeft);
    services.nextCounter = [settings = settings_] { return settings.nextCaptureWorkflowCounter(); };
    std::make_shared<CaptureWorkflowExecution>(*workflow, capture, CaptureWorkflowModes::from(mode), skipsFrames, anchor,
                                               date, std::move(services))
        ->start();
}

} // namespace zentrope
