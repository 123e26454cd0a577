#pragma once

#include "CaptureWorkflowSettings.h"
#include "PreferencesHostedPanes.h"

#include <QPointer>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace zentrope {

// The Workflows tab: which workflow is edited, its management, and its steps as cards under a
// flow strip. It keeps no copy of the library: every change is read from and written to the
// settings at once.
class WorkflowPreferencesPane final : public WorkflowPreferencesPaneHosting {
public:
    // The prompts the pane asks; tests answer them.
    struct Prompts {
        // The new name, or none when cancelled.
        std::function<std::optional<QString>(const QString& current)> name;
        std::function<bool(const QString& workflowName)> confirmDeletion;
        std::function<std::optional<QString>(const QString& current)> folder;
        // The path of a desktop entry.
        std::function<std::optional<QString>()> application;
        static Prompts live(QWidget* parent);
    };

    explicit WorkflowPreferencesPane(CaptureWorkflowSettings settings = CaptureWorkflowSettings(),
                                     std::optional<Prompts> prompts = std::nullopt);
    ~WorkflowPreferencesPane() override;

    QWidget* view() override;
    void refresh() override;

    // "1 Copy → 2 Save".
    static QString flowSummary(const CaptureWorkflow& workflow);

private:
    void build();
    void rebuildCards(const CaptureWorkflow& workflow);
    QWidget* makeCard(const CaptureWorkflow& workflow, int index);
    void addSettingsRows(QVBoxLayout* layout, const CaptureWorkflowAction& action, int index);
    // Reads the library, lets the change edit it and writes it when the change says so.
    void change(const std::function<bool(CaptureWorkflowLibrary&)>& edit);
    bool editSteps(const std::function<bool(CaptureWorkflow&)>& edit);
    std::optional<CaptureWorkflow> edited() const;

    void newClicked();
    void duplicateClicked();
    void renameClicked();
    void deleteClicked();
    void defaultClicked();
    void removeStep(int index);
    void undoRemoval();

    CaptureWorkflowSettings settings_;
    std::optional<Prompts> prompts_;
    QPointer<QWidget> view_;
    QComboBox* workflowPopup_ = nullptr;
    QPushButton* defaultButton_ = nullptr;
    QWidget* management_ = nullptr;
    QWidget* empty_ = nullptr;
    QWidget* actions_ = nullptr;
    QLabel* flow_ = nullptr;
    QComboBox* addPopup_ = nullptr;
    QVBoxLayout* cards_ = nullptr;
    QWidget* undoBanner_ = nullptr;
    QLabel* undoLabel_ = nullptr;
    std::optional<QUuid> editedID_;
    struct Removal {
        QUuid workflow;
        int index;
        CaptureWorkflowAction action;
    };
    std::optional<Removal> removed_;
    bool refreshing_ = false;
};

} // namespace zentrope
