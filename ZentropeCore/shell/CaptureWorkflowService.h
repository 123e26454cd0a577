#pragma once

#include "ActiveCapture.h"
#include "CaptureMode.h"
#include "CaptureWorkflowChoices.h"
#include "Geometry.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace zentrope {

// The stored workflow library and the run of one workflow, as the application's workflow
// commands and menu use them. Every call reads the library afresh from the settings.
class CaptureWorkflowService {
public:
    struct Workflow {
        QUuid id;
        QString name;
        int actionCount = 0;
    };

    virtual ~CaptureWorkflowService() = default;

    // The library's workflows in order, and its default's identifier.
    virtual std::vector<Workflow> workflows() const = 0;
    virtual std::optional<QUuid> selectedID() const = 0;
    // Makes the workflow the default and stores the library; false (nothing stored) when no
    // workflow has the identifier.
    virtual bool chooseDefault(const QUuid& id) = 0;
    // Starts one run of the workflow on the capture; the run keeps itself alive until its last
    // step. The identifier names a workflow that exists and has actions. `onOutputLeft`, when
    // set, is called once on the main thread if a copy, a save or a send of the run succeeded.
    virtual void run(const QUuid& id, const ActiveCapture& capture, CaptureMode mode, bool skipsFrames,
                     std::optional<Rect> anchor, const QDateTime& date, std::function<void()> onOutputLeft) = 0;

    CaptureWorkflowChoices choices() const;
};

} // namespace zentrope
