#pragma once

#include "CaptureWorkflowAction.h"

#include <QUuid>

#include <functional>
#include <vector>

namespace zentrope {

// A named, ordered list of steps. Its step edits are accepted only while the order rule holds:
// a step that needs a saved file or a copy has one above it.
struct CaptureWorkflow {
    // Stored steps read per workflow; far more than anyone builds by hand, few enough that a
    // hostile or runaway settings file cannot hold up the start.
    static constexpr std::size_t maximumSteps = 100;

    QUuid id = QUuid::createUuid();
    QString name = defaultName();
    std::vector<CaptureWorkflowAction> actions = defaultActions();

    CaptureWorkflow() = default;
    explicit CaptureWorkflow(QString name) : name(std::move(name)) {}

    // Copy, then Save.
    static std::vector<CaptureWorkflowAction> defaultActions();
    // "Workflow", localised.
    static QString defaultName();
    static bool isValid(const std::vector<CaptureWorkflowAction>& actions);

    bool add(CaptureWorkflowActionKind kind);
    bool moveAction(int index, int offset);
    bool insertAction(const CaptureWorkflowAction& action, int index);
    bool removeAction(int index);
    bool updateAction(int index, const std::function<void(CaptureWorkflowAction&)>& change);
    bool canAdd(CaptureWorkflowActionKind kind) const;
    bool canMoveAction(int index, int offset) const;
    bool canRemoveAction(int index) const;

    friend bool operator==(const CaptureWorkflow&, const CaptureWorkflow&) = default;

private:
    CaptureWorkflowAction added(CaptureWorkflowActionKind kind) const;
    std::optional<std::vector<CaptureWorkflowAction>> moved(int index, int offset) const;
    std::optional<std::vector<CaptureWorkflowAction>> removed(int index) const;
    bool commit(std::optional<std::vector<CaptureWorkflowAction>> candidate);
};

} // namespace zentrope
