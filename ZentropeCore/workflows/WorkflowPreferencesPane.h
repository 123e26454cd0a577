#pragma once

#include "CaptureWorkflowSettings.h"
#include "PreferencesHostedPanes.h"

#include <QColor>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QInputDialog;
class QFormLayout;
class QLabel;
class QLayout;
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
        // A colour chosen from the current one, or none when cancelled.
        std::function<std::optional<QColor>(const QColor& current, const QString& title)> colour;
        // Whether synthetic key presses reach other applications, asked on every refresh.
        std::function<bool()> syntheticInputAllowed;
        static Prompts live(QWidget* parent);
        // The dialog `live` asks a workflow's new name in, as wide as its title needs.
        static std::unique_ptr<QInputDialog> nameDialog(QWidget* parent, const QString& current);
    };

    explicit WorkflowPreferencesPane(CaptureWorkflowSettings settings = CaptureWorkflowSettings(),
                                     std::optional<Prompts> prompts = std::nullopt);
    ~WorkflowPreferencesPane() override;

    QWidget* view() override;
    void refresh() override;

private:
    void build();
    void rebuildCards(const CaptureWorkflow& workflow);
    void rebuildFlowStrip(const std::optional<CaptureWorkflow>& workflow);
    QWidget* makeCard(const CaptureWorkflow& workflow, int index);
    QLayout* header(const CaptureWorkflow& workflow, int index, QWidget* card);
    void addSettingsRows(QVBoxLayout* layout, const CaptureWorkflowAction& action, int index);
    void addColourRows(QFormLayout* form, const CaptureWorkflowAction& action, int index);
    void addPermissionRow(QFormLayout* form, QWidget* parent);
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
    QLabel* defaultDetail_ = nullptr;
    QWidget* management_ = nullptr;
    QWidget* empty_ = nullptr;
    QWidget* actions_ = nullptr;
    QWidget* flow_ = nullptr;
    QComboBox* addPopup_ = nullptr;
    QVBoxLayout* cards_ = nullptr;
    QWidget* noActions_ = nullptr;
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
