#pragma once

#include "CaptureWorkflowChoices.h"

#include <QPointer>
#include <QUuid>

#include <functional>
#include <memory>

class QWidget;

namespace zentrope {

class WorkflowPickerList;

// The workflow picker: a popup under its anchor that lists the workflows. Choosing one closes
// it and reports the workflow; Esc or a click elsewhere closes it and nothing else.
class WorkflowPicker {
public:
    WorkflowPicker();
    ~WorkflowPicker();
    WorkflowPicker(const WorkflowPicker&) = delete;
    WorkflowPicker& operator=(const WorkflowPicker&) = delete;

    // Shows the choices at the anchor; nothing when the anchor is in no visible window or the
    // picker shows already.
    void show(const CaptureWorkflowChoices& choices, QWidget* anchor);
    void close();
    bool isShown() const;
    WorkflowPickerList* list() const;
    QWidget* popup() const { return popup_.get(); }

    std::function<void(const QUuid&)> onChoose;

private:
    std::unique_ptr<QWidget> popup_;
    WorkflowPickerList* list_;
};

} // namespace zentrope
