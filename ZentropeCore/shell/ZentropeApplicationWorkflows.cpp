/*
 * Runs the user's workflows from the editor, the preview and the status menu, and repeats an area
 * capture to show what changed. Surfaces get callbacks that lead to runWorkflow, which looks the
 * workflow up again and passes it to the service. The menu is rebuilt from the service whenever
 * the default changes. A comparison spans several turns: compareAreaAgain notes the base once the
 * repeat has started, compare hands both images over, and comparisonFinished shows the outcome if
 * that capture is still the current one.
 */
#include "ZentropeApplication.h"

#include "ZentropeLocalisation.h"
#include "ZentropePreferencesStore.h"

#include <QAction>
#include <QDateTime>
#include <QMenu>

namespace zentrope {

namespace {

// Without a workflow service the surfaces get an empty set of choices, so they need no check of
// their own.
CaptureWorkflowChoices workflowChoices(const std::shared_ptr<CaptureWorkflowService>& workflows) {
    return workflows ? workflows->choices() : CaptureWorkflowChoices{};
}

} // namespace

// MARK: Workflows

void ZentropeApplication::runWorkflow(const QUuid& id, const ActiveCapture& capture, bool editorFrameActive,
                                      std::optional<Rect> anchor, std::function<void()> onOutputLeft) {
    // Looked up by id at the time of the run, because a menu may still offer a workflow that was
    // deleted since. It is copied, as the list returned by workflows() is a temporary that ends
    // with the loop.
    std::optional<CaptureWorkflowService::Workflow> workflow;
    if (services_.workflows) {
        for (const CaptureWorkflowService::Workflow& candidate : services_.workflows->workflows()) {
            if (candidate.id != id) continue;
            workflow = candidate;
            break;
        }
    }
    // Also reached when there is no workflow service. Here and in the next refusal onOutputLeft is
    // not called, so the caller does not take its output as having left.
    if (!workflow) {
        showToast(L("That workflow no longer exists."), 2.5);
        return;
    }
    if (workflow->actionCount == 0) {
        showToast(LF("Workflow “%1$@” has no actions.", workflow->name), 2.5);
        return;
    }
    // A bitmap that already carries the editor's share-ready frame is not framed again.
    services_.workflows->run(id, capture, activeCaptureMode_, editorFrameActive, anchor, QDateTime::currentDateTime(),
                             std::move(onOutputLeft));
}

void ZentropeApplication::configureWorkflowMenu(EditorWindowControlling& editor) {
    // The callbacks are stored in the editor, which may outlive the application. The guarded
    // pointer turns null when the application is destroyed, and they then do nothing or return no
    // choices.
    QPointer<ZentropeApplication> self(this);
    // A function, not a list: the choices are read from the service at each call, so workflows
    // added or removed later appear without configuring the editor again.
    editor.setWorkflowChoices([self] { return self ? workflowChoices(self->services_.workflows) : CaptureWorkflowChoices{}; });
    editor.onRunWorkflow = [self](const QUuid& id, const ImageRef& image, double scale, bool editorFrameActive,
                                  std::optional<Rect> anchor, std::function<void()> onOutputLeft) {
        if (!self) return;
        // The editor hands over its edited bitmap; it becomes a capture of at least scale 1.
        self->runWorkflow(id, ActiveCapture(image, std::max(scale, 1.0)), editorFrameActive, anchor, std::move(onOutputLeft));
    };
}

void ZentropeApplication::configureWorkflowMenu(PreviewWindowControlling& preview) {
    QPointer<ZentropeApplication> self(this);
    preview.setWorkflowChoices([self] { return self ? workflowChoices(self->services_.workflows) : CaptureWorkflowChoices{}; });
    preview.onRunWorkflow = [self](const QUuid& id, const ActiveCapture& capture, std::optional<Rect> anchor) {
        // The preview passes a ready capture, so there is no scale to raise. It has no editor
        // frame, hence false, and does not ask to hear when the output left.
        if (self) self->runWorkflow(id, capture, false, anchor);
    };
}

QAction* ZentropeApplication::makeWorkflowMenuItem() {
    const QString title = L("Default workflow");
    // The status menu is the parent of both the item and its submenu, so they are deleted with it.
    // This title is replaced at once by updateWorkflowMenu.
    auto* item = new QAction(title, statusMenu_);
    item->setIcon(menuIcon(QStringLiteral("arrow.triangle.branch"), title));
    item->setMenu(new QMenu(title, statusMenu_));
    // Must be set before the update, which returns early while there is no item to fill.
    workflowMenuItem_ = item;
    updateWorkflowMenu();
    return item;
}

void ZentropeApplication::updateWorkflowMenu() {
    if (!workflowMenuItem_ || !workflowMenuItem_->menu()) return;
    // One snapshot serves both the title and the entries, so they cannot disagree within an
    // update.
    const std::vector<CaptureWorkflowService::Workflow> workflows =
        services_.workflows ? services_.workflows->workflows() : std::vector<CaptureWorkflowService::Workflow>{};
    const std::optional<QUuid> selectedID = services_.workflows ? services_.workflows->selectedID() : std::nullopt;

    // Stays when nothing is selected and also when the selected id is no longer in the list. With
    // workflows A and B and B selected, the title ends in “B” and only B's entry is ticked.
    QString defaultName = L("None");
    for (const CaptureWorkflowService::Workflow& workflow : workflows)
        if (selectedID && workflow.id == *selectedID) defaultName = workflow.name;
    const QString title = LF("Default workflow: %1$@", defaultName);
    workflowMenuItem_->setText(title);
    workflowMenuItem_->setToolTip(title);

    QMenu* submenu = workflowMenuItem_->menu();
    // Deletes the old entries, which the submenu owns, along with their connections. A pointer to
    // an entry does not survive an update.
    submenu->clear();
    for (const CaptureWorkflowService::Workflow& workflow : workflows) {
        // Names are the user's own, shown as stored.
        QAction* entry = submenu->addAction(workflow.name);
        entry->setCheckable(true);
        entry->setChecked(selectedID && workflow.id == *selectedID);
        entry->setData(workflow.id);
        connect(entry, &QAction::triggered, this, [this, entry] { chooseDefaultWorkflow(entry); });
    }
    // Without workflows the manage entry stands alone, with no separator above it.
    if (!workflows.empty()) submenu->addSeparator();
    QAction* manage = submenu->addAction(L("Manage Workflows…"));
    connect(manage, &QAction::triggered, this, &ZentropeApplication::manageWorkflows);
}

void ZentropeApplication::chooseDefaultWorkflow(QAction* sender) {
    if (!sender || !sender->data().canConvert<QUuid>()) return;
    // Copied out first: updateWorkflowMenu below clears the submenu and so deletes the entry that
    // sent this. `sender` must not be used after that call.
    const QUuid id = sender->data().toUuid();
    if (id.isNull() || !services_.workflows || !services_.workflows->chooseDefault(id)) return;
    // Triggering a checkable entry flips its own tick. Rebuilding sets the ticks from the stored
    // selection again, so choosing the current default does not leave it unticked.
    updateWorkflowMenu();
    if (preferencesController_) preferencesController_->refreshWorkflowPane();
}

void ZentropeApplication::manageWorkflows() {
    // Comes first so that there is a controller on which to select the pane.
    openPreferences();
    if (preferencesController_) preferencesController_->selectPane(PreferencesWindowControlling::Pane::workflows);
}

// MARK: Compare

QAction* ZentropeApplication::makeCompareMenuItem() {
    const QString title = L("Compare Area Again");
    auto* item = new QAction(title, statusMenu_);
    item->setIcon(menuIcon(QStringLiteral("square.split.2x1"), title));
    connect(item, &QAction::triggered, this, &ZentropeApplication::compareAreaAgain);
    // As with the workflow item, stored before the update that reads it.
    compareMenuItem_ = item;
    updateCompareMenuItem();
    return item;
}

void ZentropeApplication::updateCompareMenuItem() {
    if (!compareMenuItem_) return;
    compareMenuItem_->setText(L("Compare Area Again"));
    compareMenuItem_->setToolTip(L("Compare Area Again"));
}

void ZentropeApplication::compareAreaAgain() {
    if (!captureActionsEnabled_) return;
    // A copy, since repeatArea clears the current capture.
    const std::optional<ActiveCapture> base = activeCaptureStore_.current();
    // The pictures can be compared only if the rectangle lies on the same displays as before. A
    // selection without recorded displays counts as changed, because there is nothing to check it
    // against.
    const bool sameDisplays = lastAreaSelection_ && !lastAreaSelection_->displays.empty() &&
                              AreaSelection::geometries(lastAreaSelection_->rect) == lastAreaSelection_->displays;
    if (!base || !sameDisplays) {
        showUnavailableFeature(L("Capture an area first, then choose Compare Area Again to see what changed."));
        return;
    }
    repeatArea();
    // Starting the capture cleared the base, so it is set only now, and only when the repeat
    // capture really started.
    if (!captureActionsEnabled_) comparisonBase_ = base;
}

void ZentropeApplication::compare(const ActiveCapture& capture, const ActiveCapture& base,
                                  std::optional<AutoRedactEditorSource> editorSource, std::function<void()> otherwise) {
    QPointer<ZentropeApplication> self(this);
    // The callback holds its own copy of the capture, because the current one may be replaced
    // before the outcome arrives.
    CaptureComparison::compare(base.image(), capture.image(),
                               [self, capture, editorSource = std::move(editorSource),
                                otherwise = std::move(otherwise)](CaptureComparison::Outcome outcome) {
                                   if (self) self->comparisonFinished(outcome, capture, editorSource, otherwise);
                               });
}

void ZentropeApplication::comparisonFinished(const CaptureComparison::Outcome& outcome, const ActiveCapture& capture,
                                             const std::optional<AutoRedactEditorSource>& editorSource,
                                             const std::function<void()>& otherwise) {
    // A newer capture replaced the compared one: its result is dropped.
    const std::optional<ActiveCapture>& current = activeCaptureStore_.current();
    if (!current || current->image() != capture.image()) return;
    const QString notice = CaptureComparison::notice(outcome);
    // With no change to show, the caller's `otherwise` decides what opens; the notice appears
    // either way. Usage is counted only for a comparison that found changes.
    if (outcome.kind != CaptureComparison::Outcome::Kind::changed) {
        if (otherwise) otherwise();
        showToast(notice, 2.5);
        return;
    }
    // An editor source brings its own redactions and style, which must survive the comparison.
    // Without one there are no redactions and the stored style applies. The changed regions are
    // passed beside the redactions, not mixed into them.
    if (editorSource)
        showEditorContent(editorSource->capture, editorSource->redactions, outcome.regions, editorSource->redactionStyle);
    else
        showEditorContent(capture, {}, outcome.regions, ZentropePreferencesStore::standard().redactionStyle());
    countUsage(QStringLiteral("compare"));
    showToast(notice, 2.5);
}

} // namespace zentrope
