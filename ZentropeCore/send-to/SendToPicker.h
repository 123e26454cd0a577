#pragma once

#include "Geometry.h"
#include "SearchPickerLabels.h"
#include "SendToList.h"

#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace zentrope {

class SendToSettings;

// The Send to step's chooser: the search picker over the running agent sessions and
// applications, opened on the workflow's remembered category with its recent targets first;
// what the user does in it is remembered for the workflow. Main thread.
namespace SendToPicker {

SearchPickerLabels labels();

using Completion = std::function<void(std::optional<SendToTarget>)>;

// Returns once the picker shows; the completion comes once, with none when it closed without a
// choice. The memory is saved before the completion runs.
void choose(const QUuid& workflowID, const std::vector<AgentSession>& agents, const std::vector<RunningApp>& apps,
            const std::optional<Rect>& anchor, Completion completion);
void choose(const QUuid& workflowID, const std::vector<AgentSession>& agents, const std::vector<RunningApp>& apps,
            const std::optional<Rect>& anchor, Completion completion, std::shared_ptr<SendToSettings> settings,
            std::function<QIcon(const QUrl&)> bundleIcon);

} // namespace SendToPicker

} // namespace zentrope
