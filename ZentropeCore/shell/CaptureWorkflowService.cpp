/*
 * Builds the run control's list from the two virtual reads, keeping the library's order and
 * leaving out action counts.
 */
#include "CaptureWorkflowService.h"

namespace zentrope {

CaptureWorkflowChoices CaptureWorkflowService::choices() const {
    CaptureWorkflowChoices choices;
    for (const Workflow& workflow : workflows()) choices.items.push_back({workflow.id, workflow.name});
    choices.markedID = selectedID();
    return choices;
}

} // namespace zentrope
