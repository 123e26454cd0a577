/*
 * Edits the steps of a workflow so that an edit is taken only when the resulting list passes
 * isValid(). Each edit changes a copy of actions and hands it to commit(), which replaces the list
 * or returns false and leaves it untouched. The can… queries make their copies through the same
 * helpers, added(), moved() and removed(), and only test them, so query and edit agree.
 */
#include "CaptureWorkflow.h"

#include "ZentropeLocalisation.h"

#include <algorithm>

namespace zentrope {

std::vector<CaptureWorkflowAction> CaptureWorkflow::defaultActions() {
    return {CaptureWorkflowAction(CaptureWorkflowActionKind::copy), CaptureWorkflowAction(CaptureWorkflowActionKind::save)};
}

QString CaptureWorkflow::defaultName() { return L(QStringLiteral("Workflow")); }

// One pass from top to bottom, with flags for what the steps so far have provided. Copy file path
// above Save fails, because the flag is not set yet when it is reached. An empty list passes. The
// actions field is public, so code that assigns it directly has to call this itself.
bool CaptureWorkflow::isValid(const std::vector<CaptureWorkflowAction>& actions) {
    bool saveAbove = false;
    bool copyAbove = false;
    for (const CaptureWorkflowAction& action : actions) {
        switch (action.kind) {
        case CaptureWorkflowActionKind::frame: break;
        case CaptureWorkflowActionKind::copy: copyAbove = true; break;
        case CaptureWorkflowActionKind::save: saveAbove = true; break;
        case CaptureWorkflowActionKind::copyPath:
            if (!saveAbove) return false;
            // The path counts as a copy, so a Send to below it needs no separate Copy step.
            copyAbove = true;
            break;
        case CaptureWorkflowActionKind::revealInFinder:
            if (!saveAbove) return false;
            break;
        case CaptureWorkflowActionKind::openApp:
            if (action.opensSavedFile && !saveAbove) return false;
            break;
        case CaptureWorkflowActionKind::sendTo:
            if (!action.asksForTarget && !copyAbove) return false;
            break;
        }
    }
    return true;
}

// The new step is meant for the end of the list, where any Save is above it. Without a Save,
// opensSavedFile is turned off; its default of true would make isValid() refuse an added Open app.
CaptureWorkflowAction CaptureWorkflow::added(CaptureWorkflowActionKind kind) const {
    CaptureWorkflowAction action(kind);
    action.opensSavedFile = std::ranges::any_of(actions, [](const CaptureWorkflowAction& a) {
        return a.kind == CaptureWorkflowActionKind::save;
    });
    return action;
}

std::optional<std::vector<CaptureWorkflowAction>> CaptureWorkflow::moved(int index, int offset) const {
    const int target = index + offset;
    const int count = int(actions.size());
    if (index < 0 || index >= count || target < 0 || target >= count) return std::nullopt;
    std::vector<CaptureWorkflowAction> candidate = actions;
    // The two steps trade places and those between stay put: moving index 0 by 2 turns A, B, C
    // into C, B, A.
    std::swap(candidate[std::size_t(index)], candidate[std::size_t(target)]);
    return candidate;
}

std::optional<std::vector<CaptureWorkflowAction>> CaptureWorkflow::removed(int index) const {
    if (index < 0 || index >= int(actions.size())) return std::nullopt;
    std::vector<CaptureWorkflowAction> candidate = actions;
    candidate.erase(candidate.begin() + index);
    return candidate;
}

// An empty candidate is how moved() and removed() report a bad index, so callers get false for
// that and for a broken order alike.
bool CaptureWorkflow::commit(std::optional<std::vector<CaptureWorkflowAction>> candidate) {
    if (!candidate || !isValid(*candidate)) return false;
    actions = std::move(*candidate);
    return true;
}

bool CaptureWorkflow::add(CaptureWorkflowActionKind kind) { return insertAction(added(kind), int(actions.size())); }

bool CaptureWorkflow::moveAction(int index, int offset) { return commit(moved(index, offset)); }

bool CaptureWorkflow::insertAction(const CaptureWorkflowAction& action, int index) {
    // No more steps than a stored workflow keeps when it is read again.
    if (index < 0 || index > int(actions.size()) || actions.size() >= maximumSteps) return false;
    std::vector<CaptureWorkflowAction> candidate = actions;
    candidate.insert(candidate.begin() + index, action);
    return commit(std::move(candidate));
}

// Refused when a later step depends on the removed one, such as the only Save above a Copy file
// path.
bool CaptureWorkflow::removeAction(int index) { return commit(removed(index)); }

bool CaptureWorkflow::updateAction(int index, const std::function<void(CaptureWorkflowAction&)>& change) {
    if (index < 0 || index >= int(actions.size())) return false;
    std::vector<CaptureWorkflowAction> candidate = actions;
    // The callback works on the copy and may change any field, even the kind; if the order then
    // breaks, the stored step is unchanged.
    change(candidate[std::size_t(index)]);
    return commit(std::move(candidate));
}

bool CaptureWorkflow::canAdd(CaptureWorkflowActionKind kind) const {
    // The same limit as in insertAction(), so that a full workflow is refused here too.
    if (actions.size() >= maximumSteps) return false;
    std::vector<CaptureWorkflowAction> candidate = actions;
    candidate.push_back(added(kind));
    return isValid(candidate);
}

bool CaptureWorkflow::canMoveAction(int index, int offset) const {
    const auto candidate = moved(index, offset);
    return candidate && isValid(*candidate);
}

bool CaptureWorkflow::canRemoveAction(int index) const {
    const auto candidate = removed(index);
    return candidate && isValid(*candidate);
}

} // namespace zentrope
