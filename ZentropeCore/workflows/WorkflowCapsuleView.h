#pragma once

#include "CaptureWorkflowActionKind.h"

#include <QWidget>

namespace zentrope {

// One chip of the Workflows pane's flow strip: a step's symbol in its colour and its short
// title on a capsule in the preference sections' colours, redrawn for light and dark.
class WorkflowCapsuleView final : public QWidget {
public:
    explicit WorkflowCapsuleView(CaptureWorkflowActionKind kind, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace zentrope
