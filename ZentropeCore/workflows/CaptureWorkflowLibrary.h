#pragma once

#include "CaptureWorkflow.h"
#include "CaptureWorkflowChoices.h"

#include <QByteArray>

#include <functional>
#include <optional>
#include <vector>

namespace zentrope {

// The user's workflows in menu order, and the default one. The operations keep names unique
// and the default pointing at a workflow that exists; the value never repairs itself otherwise.
struct CaptureWorkflowLibrary {
    static constexpr int maximumNameLength = 40;
    // Workflows read from a stored document; see CaptureWorkflow::maximumSteps.
    static constexpr std::size_t maximumWorkflows = 100;

    struct DocumentReading;

    std::vector<CaptureWorkflow> workflows;
    std::optional<QUuid> selectedID;

    // One workflow with Copy and Save, the default.
    CaptureWorkflowLibrary();
    CaptureWorkflowLibrary(std::vector<CaptureWorkflow> workflows, std::optional<QUuid> selectedID)
        : workflows(std::move(workflows)), selectedID(selectedID) {}
    // The library of the one workflow stored by older versions; none when it is not a JSON object.
    static std::optional<CaptureWorkflowLibrary> fromSingleWorkflow(const QByteArray& data);
    // The stored document {"workflows", "selectedID"}; none when it is not JSON or has no
    // "workflows" list. An entry that is not an object is left out, as is what lies beyond the
    // bounds; the reading says whether anything was.
    static std::optional<DocumentReading> fromDocument(const QByteArray& data);
    QByteArray document() const;

    CaptureWorkflowChoices choices() const;
    const CaptureWorkflow* workflow(const QUuid& id) const;
    const CaptureWorkflow* selected() const;

    bool choose(const QUuid& id);
    // No more workflows than a stored document keeps when it is read again.
    bool isFull() const { return workflows.size() >= maximumWorkflows; }
    CaptureWorkflow add();
    std::optional<CaptureWorkflow> duplicate(const QUuid& id);
    std::optional<QString> rename(const QUuid& id, const QString& name);
    void remove(const QUuid& id);
    bool edit(const QUuid& id, const std::function<bool(CaptureWorkflow&)>& change);
    QString uniqueName(const QString& proposed, std::optional<QUuid> excluding = std::nullopt) const;

    friend bool operator==(const CaptureWorkflowLibrary&, const CaptureWorkflowLibrary&) = default;
};

struct CaptureWorkflowLibrary::DocumentReading {
    CaptureWorkflowLibrary library;
    // False when an entry was unreadable or beyond the bounds, and so is not in the library.
    bool isComplete = true;
};

} // namespace zentrope
