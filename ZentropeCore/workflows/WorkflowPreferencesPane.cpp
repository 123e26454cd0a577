#include "WorkflowPreferencesPane.h"

#include "CaptureWorkflowFileName.h"
#include "Dialogs.h"
#include "SavedImageEncoder.h"
#include "ZentropeLocalisation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace zentrope {

namespace {

QPushButton* button(const QString& title, const QString& id, QWidget* parent) {
    auto* b = new QPushButton(title, parent);
    b->setObjectName(id);
    b->setAccessibleName(title);
    return b;
}

QString stepName(const CaptureWorkflowAction& action) {
    return CaptureWorkflowActionKinds::shortTitle(action.kind);
}

std::optional<QString> requirementText(const CaptureWorkflow& workflow, int index) {
    std::vector<CaptureWorkflowAction> upTo(workflow.actions.begin(), workflow.actions.begin() + index + 1);
    // The rule over the steps so far fails only at this step when the ones above it passed.
    std::vector<CaptureWorkflowAction> above(workflow.actions.begin(), workflow.actions.begin() + index);
    if (CaptureWorkflow::isValid(upTo) || !CaptureWorkflow::isValid(above)) return std::nullopt;
    const CaptureWorkflowAction& action = workflow.actions[std::size_t(index)];
    if (action.kind == CaptureWorkflowActionKind::sendTo) return L("Needs a Copy above it.");
    return L("Needs a Save above it.");
}

// Steps in tenths below a second and in halves above it, like the stored delays expect.
class PasteDelayBox final : public QDoubleSpinBox {
public:
    using QDoubleSpinBox::QDoubleSpinBox;
    void stepBy(int steps) override {
        double value = this->value();
        for (int i = 0; i < std::abs(steps); ++i) value = CaptureWorkflowAction::steppedPasteDelay(value, steps > 0);
        setValue(value);
    }
};

} // namespace

WorkflowPreferencesPane::Prompts WorkflowPreferencesPane::Prompts::live(QWidget* parent) {
    QPointer<QWidget> owner(parent);
    Prompts prompts;
    prompts.name = [owner](const QString& current) -> std::optional<QString> {
        bool accepted = false;
        const QString name = QInputDialog::getText(owner, L("Rename workflow"), L("Name"), QLineEdit::Normal, current, &accepted);
        if (!accepted) return std::nullopt;
        return name;
    };
    prompts.confirmDeletion = [](const QString& name) {
        platform::Alert alert;
        alert.style = platform::Alert::Style::warning;
        alert.messageText = LF("Delete “%1$@”?", name);
        alert.informativeText = L("Its actions are removed too. This cannot be undone.");
        alert.buttons = {L("Delete"), L("Cancel")};
        return platform::Dialogs::current().runAlert(alert) == 0;
    };
    prompts.folder = [](const QString& current) -> std::optional<QString> {
        platform::OpenPanel panel;
        panel.prompt = L("Choose");
        panel.directory = current;
        panel.canChooseDirectories = true;
        const auto chosen = platform::Dialogs::current().runOpenPanel(panel);
        if (!chosen || chosen->isEmpty()) return std::nullopt;
        return chosen->front();
    };
    prompts.application = []() -> std::optional<QString> {
        platform::OpenPanel panel;
        panel.prompt = L("Choose");
        const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
        panel.directory = folders.isEmpty() ? QString() : folders.back();
        panel.nameFilters = {QStringLiteral("Applications (*.desktop)")};
        const auto chosen = platform::Dialogs::current().runOpenPanel(panel);
        if (!chosen || chosen->isEmpty()) return std::nullopt;
        return chosen->front();
    };
    return prompts;
}

WorkflowPreferencesPane::WorkflowPreferencesPane(CaptureWorkflowSettings settings, std::optional<Prompts> prompts)
    : settings_(std::move(settings)), prompts_(std::move(prompts)) {}

WorkflowPreferencesPane::~WorkflowPreferencesPane() {
    if (view_ && !view_->parent()) delete view_;
}

QWidget* WorkflowPreferencesPane::view() {
    if (!view_) build();
    return view_;
}

QString WorkflowPreferencesPane::flowSummary(const CaptureWorkflow& workflow) {
    QStringList parts;
    for (std::size_t i = 0; i < workflow.actions.size(); ++i)
        parts << QString::number(i + 1) + QLatin1Char(' ') + stepName(workflow.actions[i]);
    return parts.join(QStringLiteral(" → "));
}

void WorkflowPreferencesPane::build() {
    view_ = new QWidget;
    if (!prompts_) prompts_ = Prompts::live(view_);
    auto* layout = new QVBoxLayout(view_);

    management_ = new QWidget(view_);
    auto* form = new QFormLayout(management_);
    workflowPopup_ = new QComboBox(management_);
    workflowPopup_->setObjectName(QStringLiteral("workflowPopup"));
    workflowPopup_->setAccessibleName(L("Workflow"));
    workflowPopup_->setMinimumWidth(180);
    form->addRow(L("Workflow"), workflowPopup_);
    auto* buttons = new QHBoxLayout;
    QPushButton* newButton = button(L("New"), QStringLiteral("newWorkflow"), management_);
    QPushButton* duplicate = button(L("Duplicate"), QStringLiteral("duplicateWorkflow"), management_);
    QPushButton* rename = button(L("Rename"), QStringLiteral("renameWorkflow"), management_);
    QPushButton* remove = button(L("Delete"), QStringLiteral("deleteWorkflow"), management_);
    defaultButton_ = button(L("Set as Default"), QStringLiteral("setDefaultWorkflow"), management_);
    for (QPushButton* b : {newButton, duplicate, rename, remove, defaultButton_}) buttons->addWidget(b);
    buttons->addStretch();
    form->addRow(QString(), buttons);
    layout->addWidget(management_);

    empty_ = new QWidget(view_);
    auto* emptyLayout = new QVBoxLayout(empty_);
    emptyLayout->addWidget(new QLabel(L("No workflows"), empty_));
    QPushButton* first = button(L("New workflow"), QStringLiteral("newFirstWorkflow"), empty_);
    emptyLayout->addWidget(first);
    layout->addWidget(empty_);

    actions_ = new QWidget(view_);
    auto* actionsLayout = new QVBoxLayout(actions_);
    auto* heading = new QLabel(L("Actions"), actions_);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    actionsLayout->addWidget(heading);
    flow_ = new QLabel(actions_);
    flow_->setObjectName(QStringLiteral("workflowFlow"));
    flow_->setWordWrap(true);
    actionsLayout->addWidget(flow_);
    auto* cardsHost = new QWidget(actions_);
    cards_ = new QVBoxLayout(cardsHost);
    cards_->setContentsMargins(0, 0, 0, 0);
    actionsLayout->addWidget(cardsHost);
    undoBanner_ = new QWidget(actions_);
    auto* undoLayout = new QHBoxLayout(undoBanner_);
    undoLabel_ = new QLabel(undoBanner_);
    undoLayout->addWidget(undoLabel_);
    QPushButton* undo = button(L("Undo"), QStringLiteral("undoRemoveAction"), undoBanner_);
    undoLayout->addWidget(undo);
    undoLayout->addStretch();
    undoBanner_->hide();
    actionsLayout->addWidget(undoBanner_);
    addPopup_ = new QComboBox(actions_);
    addPopup_->setObjectName(QStringLiteral("addWorkflowAction"));
    addPopup_->setAccessibleName(L("Add action"));
    actionsLayout->addWidget(addPopup_);
    layout->addWidget(actions_);
    layout->addStretch();

    QObject::connect(workflowPopup_, &QComboBox::activated, view_, [this](int row) {
        editedID_ = workflowPopup_->itemData(row).toUuid();
        removed_.reset();
        refresh();
    });
    QObject::connect(newButton, &QPushButton::clicked, view_, [this] { newClicked(); });
    QObject::connect(first, &QPushButton::clicked, view_, [this] { newClicked(); });
    QObject::connect(duplicate, &QPushButton::clicked, view_, [this] { duplicateClicked(); });
    QObject::connect(rename, &QPushButton::clicked, view_, [this] { renameClicked(); });
    QObject::connect(remove, &QPushButton::clicked, view_, [this] { deleteClicked(); });
    QObject::connect(defaultButton_, &QPushButton::clicked, view_, [this] { defaultClicked(); });
    QObject::connect(undo, &QPushButton::clicked, view_, [this] { undoRemoval(); });
    QObject::connect(addPopup_, &QComboBox::activated, view_, [this](int row) {
        if (row == 0) return;
        const auto kind = static_cast<CaptureWorkflowActionKind>(addPopup_->itemData(row).toInt());
        editSteps([kind](CaptureWorkflow& workflow) { return workflow.add(kind); });
    });
    refresh();
}

std::optional<CaptureWorkflow> WorkflowPreferencesPane::edited() const {
    const CaptureWorkflowLibrary library = settings_.captureWorkflows();
    if (editedID_)
        if (const CaptureWorkflow* workflow = library.workflow(*editedID_)) return *workflow;
    if (const CaptureWorkflow* selected = library.selected()) return *selected;
    if (!library.workflows.empty()) return library.workflows.front();
    return std::nullopt;
}

void WorkflowPreferencesPane::refresh() {
    if (!view_ || refreshing_) return;
    refreshing_ = true;
    const CaptureWorkflowLibrary library = settings_.captureWorkflows();
    const std::optional<CaptureWorkflow> workflow = edited();
    editedID_ = workflow ? std::optional(workflow->id) : std::nullopt;

    workflowPopup_->clear();
    for (const CaptureWorkflow& item : library.workflows) {
        const bool isDefault = item.id == library.selectedID;
        workflowPopup_->addItem(isDefault ? LF("%1$@ (Default)", item.name) : item.name, item.id);
    }
    if (workflow) workflowPopup_->setCurrentIndex(workflowPopup_->findData(workflow->id));
    defaultButton_->setEnabled(workflow && workflow->id != library.selectedID);
    management_->setVisible(workflow.has_value());
    empty_->setVisible(!workflow);
    actions_->setVisible(workflow.has_value());
    if (workflow) {
        flow_->setText(flowSummary(*workflow));
        flow_->setAccessibleName(flowSummary(*workflow));
        addPopup_->clear();
        addPopup_->addItem(L("Add action"));
        for (CaptureWorkflowActionKind kind : allCaptureWorkflowActionKinds) {
            addPopup_->addItem(CaptureWorkflowActionKinds::title(kind), int(kind));
            if (!workflow->canAdd(kind))
                addPopup_->setItemData(addPopup_->count() - 1, 0, Qt::UserRole - 1); // disabled
        }
        rebuildCards(*workflow);
    }
    undoBanner_->setVisible(removed_ && workflow && removed_->workflow == workflow->id);
    if (removed_) undoLabel_->setText(LF("Removed “%1$@”.", CaptureWorkflowActionKinds::title(removed_->action.kind)));
    refreshing_ = false;
    if (onLayoutChange) onLayoutChange();
}

void WorkflowPreferencesPane::rebuildCards(const CaptureWorkflow& workflow) {
    while (QLayoutItem* item = cards_->takeAt(0)) {
        // A card may be rebuilt from its own button's click, so it goes later, but out of the
        // pane at once.
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    for (int i = 0; i < int(workflow.actions.size()); ++i) cards_->addWidget(makeCard(workflow, i));
}

QWidget* WorkflowPreferencesPane::makeCard(const CaptureWorkflow& workflow, int index) {
    const CaptureWorkflowAction& action = workflow.actions[std::size_t(index)];
    auto* card = new QFrame;
    card->setFrameShape(QFrame::StyledPanel);
    card->setObjectName(QStringLiteral("workflowCard.%1").arg(index));
    auto* layout = new QVBoxLayout(card);
    auto* header = new QHBoxLayout;
    header->addWidget(new QLabel(QStringLiteral("%1. %2").arg(index + 1).arg(CaptureWorkflowActionKinds::title(action.kind)), card), 1);
    const QString blocked = L("Another action needs this one above it.");
    const auto addMove = [&](const QString& title, const QString& id, int offset) {
        QPushButton* b = button(title, id.arg(index), card);
        b->setEnabled(workflow.canMoveAction(index, offset));
        if (!b->isEnabled() && index + offset >= 0 && index + offset < int(workflow.actions.size())) b->setToolTip(blocked);
        QObject::connect(b, &QPushButton::clicked, card, [this, index, offset] {
            editSteps([index, offset](CaptureWorkflow& w) { return w.moveAction(index, offset); });
        });
        header->addWidget(b);
    };
    addMove(L("Move Up"), QStringLiteral("moveActionUp.%1"), -1);
    addMove(L("Move Down"), QStringLiteral("moveActionDown.%1"), 1);
    QPushButton* remove = button(L("Remove"), QStringLiteral("removeAction.%1").arg(index), card);
    remove->setEnabled(workflow.canRemoveAction(index));
    if (!remove->isEnabled()) remove->setToolTip(blocked);
    QObject::connect(remove, &QPushButton::clicked, card, [this, index] { removeStep(index); });
    header->addWidget(remove);
    layout->addLayout(header);
    if (const std::optional<QString> requirement = requirementText(workflow, index)) {
        auto* warning = new QLabel(requirement.value(), card);
        warning->setStyleSheet(QStringLiteral("color: #c0392b"));
        layout->addWidget(warning);
    }
    addSettingsRows(layout, action, index);
    return card;
}

void WorkflowPreferencesPane::addSettingsRows(QVBoxLayout* layout, const CaptureWorkflowAction& action, int index) {
    auto* form = new QFormLayout;
    layout->addLayout(form);
    QWidget* parent = layout->parentWidget();
    const auto update = [this, index](std::function<void(CaptureWorkflowAction&)> edit) {
        editSteps([index, edit](CaptureWorkflow& workflow) { return workflow.updateAction(index, edit); });
    };
    switch (action.kind) {
    case CaptureWorkflowActionKind::frame: {
        auto* preset = new QComboBox(parent);
        preset->setAccessibleName(L("Frame"));
        for (ShareReadyFramePreset p : ShareReadyFrame::allPresets) preset->addItem(ShareReadyFrame::title(p), int(p));
        preset->setCurrentIndex(int(action.frameConfiguration().preset));
        QObject::connect(preset, &QComboBox::activated, parent, [update](int row) {
            update([row](CaptureWorkflowAction& a) { a.framePreset = row; });
        });
        form->addRow(L("Background"), preset);
        auto* mockup = new QComboBox(parent);
        for (ShareReadyFrameMockup m : {ShareReadyFrameMockup::none, ShareReadyFrameMockup::macWindow,
                                        ShareReadyFrameMockup::browser, ShareReadyFrameMockup::phone})
            mockup->addItem(ShareReadyFrame::title(m), int(m));
        mockup->setCurrentIndex(int(action.frameConfiguration().mockup));
        QObject::connect(mockup, &QComboBox::activated, parent, [update](int row) {
            update([row](CaptureWorkflowAction& a) { a.frameMockup = row; });
        });
        form->addRow(L("Device"), mockup);
        auto* aspect = new QComboBox(parent);
        aspect->setAccessibleName(L("Frame aspect"));
        for (ShareReadyFrameAspect a : ShareReadyFrame::allAspects) aspect->addItem(ShareReadyFrame::title(a), int(a));
        aspect->setCurrentIndex(int(action.frameConfiguration().aspect));
        aspect->setEnabled(action.frameConfiguration().usesFrame());
        QObject::connect(aspect, &QComboBox::activated, parent, [update](int row) {
            update([row](CaptureWorkflowAction& a) { a.frameAspect = row; });
        });
        form->addRow(L("Aspect"), aspect);
        break;
    }
    case CaptureWorkflowActionKind::save: {
        auto* folder = new QPushButton(L("Choose…"), parent);
        folder->setObjectName(QStringLiteral("workflow.folder"));
        folder->setToolTip(action.folderURL());
        QObject::connect(folder, &QPushButton::clicked, parent, [this, update, current = action.folderURL()] {
            if (const auto chosen = prompts_->folder(current))
                update([path = *chosen](CaptureWorkflowAction& a) { a.folderPath = path; });
        });
        form->addRow(LF("Folder: %1$@", action.folderURL()), folder);
        auto* name = new QLineEdit(action.fileNameTemplate, parent);
        name->setObjectName(QStringLiteral("workflow.fileName"));
        name->setPlaceholderText(CaptureWorkflowAction::defaultFileNameTemplate);
        auto* example = new QLabel(parent);
        const auto showExample = [this, example](const QString& text) {
            example->setText(CaptureWorkflowFileName::render(text, QDateTime::currentDateTime(), CaptureWorkflowMode::area,
                                                             settings_.captureWorkflowCounter() + 1));
        };
        showExample(action.fileNameTemplate);
        // Stored when editing ends, so the cards are not rebuilt under the cursor.
        QObject::connect(name, &QLineEdit::textEdited, parent, showExample);
        QObject::connect(name, &QLineEdit::editingFinished, parent, [update, name] {
            update([text = name->text()](CaptureWorkflowAction& a) { a.fileNameTemplate = text; });
        });
        form->addRow(L("File name"), name);
        form->addRow(QString(), example);
        auto* format = new QComboBox(parent);
        format->setAccessibleName(L("Workflow file format"));
        for (SavedImageFormat f : allSavedImageFormats) format->addItem(popUpTitle(f), rawValue(f));
        format->setCurrentIndex(int(action.imageFormat()));
        QObject::connect(format, &QComboBox::activated, parent, [update, format](int row) {
            update([raw = format->itemData(row).toString()](CaptureWorkflowAction& a) { a.format = raw; });
        });
        form->addRow(L("Format"), format);
        auto* oneX = new QCheckBox(L("Save at 1x"), parent);
        oneX->setChecked(action.saveAtOneX);
        QObject::connect(oneX, &QCheckBox::toggled, parent, [update](bool on) {
            update([on](CaptureWorkflowAction& a) { a.saveAtOneX = on; });
        });
        form->addRow(QString(), oneX);
        break;
    }
    case CaptureWorkflowActionKind::openApp: {
        auto* app = new QPushButton(L("Choose…"), parent);
        app->setObjectName(QStringLiteral("workflow.app"));
        QObject::connect(app, &QPushButton::clicked, parent, [this, update] {
            if (const auto chosen = prompts_->application())
                update([path = *chosen](CaptureWorkflowAction& a) { a.appPath = path; });
        });
        form->addRow(action.appPath ? QFileInfo(*action.appPath).completeBaseName() : L("No app chosen"), app);
        auto* opens = new QCheckBox(L("Open the saved file"), parent);
        opens->setChecked(action.opensSavedFile);
        QObject::connect(opens, &QCheckBox::toggled, parent, [update](bool on) {
            update([on](CaptureWorkflowAction& a) { a.opensSavedFile = on; });
        });
        form->addRow(QString(), opens);
        break;
    }
    case CaptureWorkflowActionKind::sendTo: {
        auto* asks = new QCheckBox(L("Choose the target when the workflow runs"), parent);
        asks->setChecked(action.asksForTarget);
        QObject::connect(asks, &QCheckBox::toggled, parent, [update](bool on) {
            update([on](CaptureWorkflowAction& a) { a.asksForTarget = on; });
        });
        form->addRow(QString(), asks);
        auto* delay = new PasteDelayBox(parent);
        delay->setObjectName(QStringLiteral("workflow.pasteDelay"));
        delay->setAccessibleName(L("Wait before pasting"));
        delay->setRange(CaptureWorkflowAction::minimumPasteDelay, CaptureWorkflowAction::maximumPasteDelay);
        delay->setDecimals(1);
        delay->setSuffix(QStringLiteral(" s"));
        delay->setValue(action.pasteDelay);
        delay->setKeyboardTracking(false);
        QObject::connect(delay, &QDoubleSpinBox::valueChanged, parent, [update](double value) {
            update([value](CaptureWorkflowAction& a) { a.pasteDelay = value; });
        });
        form->addRow(L("Wait before pasting"), delay);
        break;
    }
    default: break;
    }
}

void WorkflowPreferencesPane::change(const std::function<bool(CaptureWorkflowLibrary&)>& edit) {
    CaptureWorkflowLibrary library = settings_.captureWorkflows();
    if (!edit(library)) return;
    settings_.setCaptureWorkflows(library);
    refresh();
    if (onLibraryChange) onLibraryChange();
}

bool WorkflowPreferencesPane::editSteps(const std::function<bool(CaptureWorkflow&)>& edit) {
    const std::optional<CaptureWorkflow> workflow = edited();
    if (!workflow) return false;
    bool changed = false;
    change([&](CaptureWorkflowLibrary& library) { return changed = library.edit(workflow->id, edit); });
    if (!changed) refresh();
    return changed;
}

void WorkflowPreferencesPane::newClicked() {
    change([this](CaptureWorkflowLibrary& library) {
        editedID_ = library.add().id;
        return true;
    });
}

void WorkflowPreferencesPane::duplicateClicked() {
    const std::optional<CaptureWorkflow> workflow = edited();
    if (!workflow) return;
    change([this, &workflow](CaptureWorkflowLibrary& library) {
        const auto copy = library.duplicate(workflow->id);
        if (copy) editedID_ = copy->id;
        return copy.has_value();
    });
}

void WorkflowPreferencesPane::renameClicked() {
    const std::optional<CaptureWorkflow> workflow = edited();
    if (!workflow) return;
    const std::optional<QString> name = prompts_->name(workflow->name);
    if (!name) return;
    change([&](CaptureWorkflowLibrary& library) { return library.rename(workflow->id, *name).has_value(); });
}

void WorkflowPreferencesPane::deleteClicked() {
    const std::optional<CaptureWorkflow> workflow = edited();
    if (!workflow || !prompts_->confirmDeletion(workflow->name)) return;
    change([&](CaptureWorkflowLibrary& library) {
        const auto at = std::ranges::find(library.workflows, workflow->id, &CaptureWorkflow::id);
        const std::size_t position = std::size_t(at - library.workflows.begin());
        library.remove(workflow->id);
        // The neighbour below, else above, is edited next.
        editedID_.reset();
        if (!library.workflows.empty())
            editedID_ = library.workflows[std::min(position, library.workflows.size() - 1)].id;
        return true;
    });
}

void WorkflowPreferencesPane::defaultClicked() {
    const std::optional<CaptureWorkflow> workflow = edited();
    if (!workflow) return;
    change([&](CaptureWorkflowLibrary& library) { return library.choose(workflow->id); });
}

void WorkflowPreferencesPane::removeStep(int index) {
    const std::optional<CaptureWorkflow> workflow = edited();
    if (!workflow || index < 0 || index >= int(workflow->actions.size())) return;
    const CaptureWorkflowAction action = workflow->actions[std::size_t(index)];
    removed_ = Removal{workflow->id, index, action};
    if (!editSteps([index](CaptureWorkflow& w) { return w.removeAction(index); })) removed_.reset();
    refresh();
}

void WorkflowPreferencesPane::undoRemoval() {
    if (!removed_) return;
    const Removal removal = *removed_;
    removed_.reset();
    editSteps([&removal](CaptureWorkflow& w) {
        return w.insertAction(removal.action, std::min(removal.index, int(w.actions.size())));
    });
    refresh();
}

} // namespace zentrope
