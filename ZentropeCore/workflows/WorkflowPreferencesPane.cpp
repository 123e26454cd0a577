/*
 * Builds the settings pane where capture workflows are created, renamed, deleted and edited step
 * by step. The settings hold the truth: a click runs an edit on a copy of the library through
 * change() or editSteps(), which stores it if accepted, and refresh() then redraws popup, flow
 * strip and cards from what is stored. editedID_ tells which workflow is shown and removed_ holds
 * the last removed step for undo; both must be set before the refresh that draws them. Questions
 * to the user go through Prompts, which a caller may replace.
 */
#include "WorkflowPreferencesPane.h"

#include "CaptureFileNameTemplate.h"
#include "CaptureWorkflowFileName.h"
#include "Dialogs.h"
#include "EditorFramePreviewImageView.h"
#include "Input.h"
#include "NamedColor.h"
#include "PreferencesForm.h"
#include "ZentropePermission.h"
#include "SavedImageEncoder.h"
#include "SymbolImage.h"
#include "WorkflowCapsuleView.h"
#include "WorkflowFramePreview.h"
#include "WorkflowStepVocabulary.h"
#include "ZentropeLocalisation.h"

#include <QCheckBox>
#include <QColorDialog>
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

// The id becomes the object name, by which refresh() later looks up the management buttons, so
// renaming one means changing it there too.
QPushButton* button(const QString& title, const QString& id, QWidget* parent) {
    auto* b = new QPushButton(title, parent);
    b->setObjectName(id);
    b->setAccessibleName(title);
    return b;
}

// An image-only header button: its symbol, and its text as tooltip and accessible name.
QPushButton* symbolButton(const QString& symbol, const QString& text, const QString& id, QWidget* parent) {
    auto* b = new QPushButton(parent);
    b->setObjectName(id);
    b->setAccessibleName(text);
    b->setToolTip(text);
    // If the symbol cannot be found the button stays without an icon, but its tooltip and
    // accessible name still tell what it does.
    if (const std::optional<SymbolImage> image = SymbolImage::named(symbol, text))
        b->setIcon(QIcon(image->pixmap(12, namedColor(NamedColor::label), 2)));
    b->setFixedSize(28, 22);
    return b;
}

// A small button showing a colour, for one stored colour of a frame step.
QPushButton* colourWell(const QColor& colour, const QString& id, const QString& label, QWidget* parent) {
    auto* well = new QPushButton(parent);
    well->setObjectName(id);
    well->setAccessibleName(label);
    well->setToolTip(label);
    well->setFixedSize(44, 24);
    QPixmap swatch(32, 14);
    swatch.fill(colour);
    well->setIcon(QIcon(swatch));
    well->setIconSize(swatch.size());
    // The click handler reads the current colour back from this property rather than from the
    // swatch.
    well->setProperty("colour", colour);
    return well;
}

// Tells why a step breaks the order rule, for the first offending step only. For reveal, save,
// copyPath the reveal fails on its own and gets the text; at the save the steps above are already
// invalid, so nothing is added there. The index must be that of an existing step, since both
// ranges and the lookup rely on it.
std::optional<QString> requirementText(const CaptureWorkflow& workflow, int index) {
    std::vector<CaptureWorkflowAction> upTo(workflow.actions.begin(), workflow.actions.begin() + index + 1);
    // The rule over the steps so far fails only at this step when the ones above it passed.
    std::vector<CaptureWorkflowAction> above(workflow.actions.begin(), workflow.actions.begin() + index);
    if (CaptureWorkflow::isValid(upTo) || !CaptureWorkflow::isValid(above)) return std::nullopt;
    const CaptureWorkflowAction& action = workflow.actions[std::size_t(index)];
    // A send step can fail for lack of something copied; the other kinds that can fail are told
    // they need a Save.
    if (action.kind == CaptureWorkflowActionKind::sendTo) return L("Needs a Copy above it.");
    return L("Needs a Save above it.");
}

// A view set 4 points in from the column's leading edge, as the headings and notes are.
QWidget* indented(QWidget* view) {
    // Created without a parent, so the layout or widget it is put into takes it over, together
    // with the view inside.
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(4, 0, 0, 0);
    layout->addWidget(view);
    return box;
}

// The short vertical line that joins two step cards: 2 points wide, 45 points in from the
// column's leading edge, 2 points clear of either card.
QWidget* stepConnector() {
    auto* connector = new QWidget;
    connector->setObjectName(QStringLiteral("workflowStepConnector"));
    connector->setFixedSize(PreferencesForm::groupWidth, 14);
    auto* line = new QFrame(connector);
    // In the 14-high connector, 2 above plus 10 of line leaves 2 below; starting at 44 with width
    // 2 puts the middle of the line at 45.
    line->setGeometry(44, 2, 2, 10);
    // A frame without a shape paints nothing by itself; the fill with the Window colour set below
    // is what makes the line visible.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, namedColor(NamedColor::tertiaryLabel));
    line->setPalette(palette);
    return connector;
}

// Steps in tenths below a second and in halves above it, like the stored delays expect.
class PasteDelayBox final : public QDoubleSpinBox {
public:
    using QDoubleSpinBox::QDoubleSpinBox;
    // Each step is taken from the result of the one before, because the step size changes at one
    // second: two steps down from 1.2 give 1.0 and then 0.9. The value is set once at the end, so
    // several steps make one change and thus one store, and the box's range limits it.
    void stepBy(int steps) override {
        double value = this->value();
        for (int i = 0; i < std::abs(steps); ++i) value = CaptureWorkflowAction::steppedPasteDelay(value, steps > 0);
        setValue(value);
    }
};

} // namespace

std::unique_ptr<QInputDialog> WorkflowPreferencesPane::Prompts::nameDialog(QWidget* parent, const QString& current) {
    auto dialog = std::make_unique<QInputDialog>(parent);
    dialog->setWindowTitle(L("Rename workflow"));
    dialog->setLabelText(L("Name"));
    dialog->setTextValue(current);
    // The window manager draws the title in the frame, beside buttons of its own, and cuts it
    // short on a dialog only as wide as its field ("İş akış... landır" in Turkish). The dialog
    // keeps to its layout's minimum whatever width it is given, so the field asks for the room.
    if (auto* field = dialog->findChild<QLineEdit*>())
        field->setMinimumWidth(dialog->fontMetrics().horizontalAdvance(dialog->windowTitle()) + 160);
    return dialog;
}

WorkflowPreferencesPane::Prompts WorkflowPreferencesPane::Prompts::live(QWidget* parent) {
    // The prompts may be called after the widget is gone; the guarded pointer is then null and the
    // dialog simply opens without a parent.
    QPointer<QWidget> owner(parent);
    Prompts prompts;
    prompts.name = [owner](const QString& current) -> std::optional<QString> {
        const std::unique_ptr<QInputDialog> dialog = nameDialog(owner, current);
        if (dialog->exec() != QDialog::Accepted) return std::nullopt;
        return dialog->textValue();
    };
    prompts.confirmDeletion = [](const QString& name) {
        platform::Alert alert;
        alert.style = platform::Alert::Style::warning;
        alert.messageText = LF("Delete “%1$@”?", name);
        alert.informativeText = L("Its actions are removed too. This cannot be undone.");
        // The answer is compared with an index into this list, so Delete must stay first: 0
        // confirms, anything else counts as no.
        alert.buttons = {L("Delete"), L("Cancel")};
        return platform::Dialogs::current().runAlert(alert) == 0;
    };
    prompts.folder = [](const QString& current) -> std::optional<QString> {
        platform::OpenPanel panel;
        panel.prompt = L("Choose");
        panel.directory = current;
        panel.canChooseDirectories = true;
        const auto chosen = platform::Dialogs::current().runOpenPanel(panel);
        // A cancelled panel and an empty choice both come back as no answer, which the callers
        // take as no edit.
        if (!chosen || chosen->isEmpty()) return std::nullopt;
        return chosen->front();
    };
    prompts.colour = [owner](const QColor& current, const QString& title) -> std::optional<QColor> {
        const QColor chosen = QColorDialog::getColor(current, owner, title, QColorDialog::ShowAlphaChannel);
        // The colour dialog returns an invalid colour when it is cancelled.
        if (!chosen.isValid()) return std::nullopt;
        return chosen;
    };
    prompts.syntheticInputAllowed = [] { return platform::Input::shared()->canPostKeys(); };
    prompts.application = []() -> std::optional<QString> {
        platform::OpenPanel panel;
        panel.prompt = L("Choose");
        const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
        // The locations are sorted from high to low priority, starting with the user's own, so the
        // last one is the most general folder. With no location the panel gets an empty directory.
        panel.directory = folders.isEmpty() ? QString() : folders.back();
        panel.nameFilters = {QStringLiteral("Applications (*.desktop)")};
        const auto chosen = platform::Dialogs::current().runOpenPanel(panel);
        if (!chosen || chosen->isEmpty()) return std::nullopt;
        return chosen->front();
    };
    return prompts;
}

// Prompts that were not passed in stay empty here, because the live ones need the view as their
// parent and it is made in build().
WorkflowPreferencesPane::WorkflowPreferencesPane(CaptureWorkflowSettings settings, std::optional<Prompts> prompts)
    : settings_(std::move(settings)), prompts_(std::move(prompts)) {}

WorkflowPreferencesPane::~WorkflowPreferencesPane() {
    // A view that has been placed in a parent is deleted by that parent; one that was never placed
    // has no other owner.
    if (view_ && !view_->parent()) delete view_;
}

// Built on the first call and the same widget afterwards, so the settings are not read for display
// until the pane is wanted. The other methods that touch the widgets count on this having run;
// refresh() alone checks for it.
QWidget* WorkflowPreferencesPane::view() {
    if (!view_) build();
    return view_;
}

// Creates the lasting widgets and their connections once, then lets refresh() fill them. What
// depends on the library, such as popup items, chips, cards and enabled states, is not set up
// here.
void WorkflowPreferencesPane::build() {
    view_ = new QWidget;
    // Prompts given to the constructor are kept; otherwise the dialogs are now set up with the new
    // view as owner.
    if (!prompts_) prompts_ = Prompts::live(view_);
    // As wide as every pane, with the same margins on both sides: laid out at its own wish it ran
    // to 2 px from the window's right edge, under the scroll bar once it scrolled.
    view_->setFixedWidth(PreferencesForm::paneWidth);
    auto* layout = new QVBoxLayout(view_);
    layout->setContentsMargins(20, 20, 20, 24);

    workflowPopup_ = new QComboBox;
    workflowPopup_->setObjectName(QStringLiteral("workflowPopup"));
    workflowPopup_->setAccessibleName(L("Workflow"));
    workflowPopup_->setMinimumWidth(180);
    auto* buttonRow = new QWidget;
    auto* buttons = new QHBoxLayout(buttonRow);
    buttons->setContentsMargins(12, 8, 12, 8);
    buttons->setSpacing(6);
    QPushButton* newButton = button(L("New"), QStringLiteral("newWorkflow"), buttonRow);
    // The visible title is a single word that makes sense next to the popup; the accessible name
    // replaces it with one that stands alone.
    newButton->setAccessibleName(L("New workflow"));
    if (const std::optional<SymbolImage> plus = SymbolImage::named(QStringLiteral("plus")))
        newButton->setIcon(QIcon(plus->pixmap(12, namedColor(NamedColor::label), 2)));
    QPushButton* duplicate = button(L("Duplicate"), QStringLiteral("duplicateWorkflow"), buttonRow);
    duplicate->setAccessibleName(L("Duplicate workflow"));
    QPushButton* rename = button(L("Rename"), QStringLiteral("renameWorkflow"), buttonRow);
    rename->setAccessibleName(L("Rename workflow"));
    QPushButton* remove = button(L("Delete"), QStringLiteral("deleteWorkflow"), buttonRow);
    remove->setAccessibleName(L("Delete workflow"));
    for (QPushButton* b : {newButton, duplicate, rename, remove}) buttons->addWidget(b);
    buttons->addStretch();
    defaultButton_ = button(L("Set as default"), QStringLiteral("setDefaultWorkflow"), nullptr);
    defaultDetail_ = PreferencesForm::detailLabel();
    // This section and the empty_ section below are alternatives: refresh() shows one or the
    // other, depending on whether there is a workflow to edit.
    management_ = PreferencesForm::section(
        std::nullopt,
        {PreferencesForm::row(L("Workflow"), std::nullopt, nullptr, workflowPopup_), buttonRow,
         PreferencesForm::row(L("Default workflow"), std::nullopt, defaultDetail_, defaultButton_)},
        PreferencesForm::footnote(L("Return runs the default workflow in the Editor and Tiny preview. ⌘Return chooses another.")));
    layout->addWidget(management_);

    // Has its own object name beside the "newWorkflow" button in the other section, though both
    // run newClicked().
    QPushButton* first = button(L("New workflow"), QStringLiteral("newFirstWorkflow"), nullptr);
    empty_ = PreferencesForm::section(
        std::nullopt, {PreferencesForm::row(L("No workflows"), std::nullopt,
                                            PreferencesForm::detailLabel(L("Create one to run from the Editor or Tiny preview.")),
                                            first)});
    layout->addWidget(empty_);

    actions_ = new QWidget(view_);
    auto* actionsLayout = new QVBoxLayout(actions_);
    actionsLayout->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel(L("Actions"), actions_);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    actionsLayout->addWidget(heading);
    flow_ = new QWidget(actions_);
    flow_->setObjectName(QStringLiteral("workflowFlow"));
    (new QVBoxLayout(flow_))->setContentsMargins(4, 0, 0, 0);
    actionsLayout->addWidget(flow_);
    // The host stays in place while rebuildCards() empties and refills its layout, so the cards
    // keep their position between the flow strip and the note below.
    auto* cardsHost = new QWidget(actions_);
    cards_ = new QVBoxLayout(cardsHost);
    cards_->setContentsMargins(0, 0, 0, 0);
    // No spacing here, because the connector widgets between the cards make up the gap.
    cards_->setSpacing(0);
    actionsLayout->addWidget(cardsHost);
    noActions_ = indented(PreferencesForm::footnote(L("No actions yet. Use Add action below to build this workflow.")));
    noActions_->setObjectName(QStringLiteral("workflowNoActions"));
    actionsLayout->addWidget(noActions_);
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
    actionsLayout->addWidget(indented(PreferencesForm::footnote(L("Actions run from top to bottom."))));
    layout->addWidget(actions_);
    layout->addStretch();

    // activated comes from the user's choice and not from changes made in code, so the refilling
    // in refresh() does not set it off. Switching workflows also ends the chance to undo a
    // removal.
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
        // Row 0 is the "Add action" caption and stands for no step.
        if (row == 0) return;
        const auto kind = static_cast<CaptureWorkflowActionKind>(addPopup_->itemData(row).toInt());
        removed_.reset();
        // Accepted or refused, editSteps() ends in a refresh that refills this popup, so it shows
        // its caption again and the same kind can be added twice in a row.
        editSteps([kind](CaptureWorkflow& workflow) { return workflow.add(kind); });
    });
    refresh();
}

// Finds the workflow to show: the one last edited if it still exists, else the default, else the
// first, else none. It reads the settings on each call and returns a copy, so a handler can hold
// the result while a dialog is open or the library changes.
std::optional<CaptureWorkflow> WorkflowPreferencesPane::edited() const {
    const CaptureWorkflowLibrary library = settings_.captureWorkflows();
    if (editedID_)
        if (const CaptureWorkflow* workflow = library.workflow(*editedID_)) return *workflow;
    if (const CaptureWorkflow* selected = library.selected()) return *selected;
    if (!library.workflows.empty()) return library.workflows.front();
    return std::nullopt;
}

// Redraws the pane from the settings. It does nothing before the view exists, and a call that
// arrives while one is running returns at once, so widgets being refilled cannot start a second
// rebuild inside the first.
void WorkflowPreferencesPane::refresh() {
    if (!view_ || refreshing_) return;
    refreshing_ = true;
    const CaptureWorkflowLibrary library = settings_.captureWorkflows();
    const std::optional<CaptureWorkflow> workflow = edited();
    // Pins the fallback that edited() chose. Without this, a pane showing the default would jump
    // to another workflow as soon as a different default is set.
    editedID_ = workflow ? std::optional(workflow->id) : std::nullopt;

    workflowPopup_->clear();
    for (const CaptureWorkflow& item : library.workflows) {
        const bool isDefault = item.id == library.selectedID;
        // The id goes along as item data, because names can be alike and the default's label is
        // altered; selection and lookup both go by id.
        workflowPopup_->addItem(isDefault ? LF("%1$@ (default)", item.name) : item.name, item.id);
    }
    const CaptureWorkflow* selected = library.selected();
    // Three cases: no default at all, the shown workflow is the default, or another one is and
    // gets named.
    defaultDetail_->setText(!selected                           ? L("There is no default workflow.")
                            : workflow && selected->id == workflow->id ? L("This is the default workflow.")
                                                                      : LF("The default workflow is “%1$@”.", selected->name));
    // These names must match the ones build() gives the buttons, since the lookup result is used
    // directly.
    for (const char* id : {"duplicateWorkflow", "renameWorkflow", "deleteWorkflow"})
        management_->findChild<QPushButton*>(QLatin1String(id))->setEnabled(workflow.has_value());
    // A library as long as a stored one can be takes no more workflows.
    management_->findChild<QPushButton*>(QStringLiteral("newWorkflow"))->setEnabled(!library.isFull());
    // Must follow the loop above, which would otherwise enable the button again: duplicating adds
    // a workflow just as New does.
    if (library.isFull()) management_->findChild<QPushButton*>(QStringLiteral("duplicateWorkflow"))->setEnabled(false);
    if (workflow) workflowPopup_->setCurrentIndex(workflowPopup_->findData(workflow->id));
    // Nothing to set when the shown workflow is the default already.
    defaultButton_->setEnabled(workflow && workflow->id != library.selectedID);
    management_->setVisible(workflow.has_value());
    empty_->setVisible(!workflow);
    actions_->setVisible(workflow.has_value());
    // Called even without a workflow, so that the strip is emptied and hidden; the cards are left
    // alone then, as the widget around them is hidden.
    rebuildFlowStrip(workflow);
    if (workflow) {
        addPopup_->clear();
        addPopup_->addItem(L("Add action"));
        for (CaptureWorkflowActionKind kind : allCaptureWorkflowActionKinds) {
            addPopup_->addItem(QIcon(WorkflowStepVocabulary::symbol(kind, 13, namedColor(NamedColor::label))),
                               CaptureWorkflowActionKinds::title(kind), int(kind));
            // A kind that the order rule would refuse at the end of the list stays visible but
            // cannot be picked. For example, Copy path is disabled without a Save, and its tooltip
            // gives the requirement if the kind has one.
            if (!workflow->canAdd(kind)) {
                // The combo box's standard item model keeps an item's flags under this role, so
                // writing 0 removes the enabled and selectable flags.
                addPopup_->setItemData(addPopup_->count() - 1, 0, Qt::UserRole - 1); // disabled
                if (const std::optional<QString> requirement = CaptureWorkflowActionKinds::requirement(kind))
                    addPopup_->setItemData(addPopup_->count() - 1, *requirement, Qt::ToolTipRole);
            }
        }
        // At the step limit no kind can be added, so the popup is disabled as a whole.
        addPopup_->setEnabled(workflow->actions.size() < CaptureWorkflow::maximumSteps);
        rebuildCards(*workflow);
    }
    // The offer to undo appears just with the workflow the step came from. Creating or duplicating
    // a workflow leaves removed_ set, but the shown id then differs and the banner hides.
    undoBanner_->setVisible(removed_ && workflow && removed_->workflow == workflow->id);
    if (removed_) undoLabel_->setText(LF("Removed “%1$@”.", CaptureWorkflowActionKinds::title(removed_->action.kind)));
    // Repeated on each refresh because the cards, with their combo and spin boxes, are new widgets
    // by now.
    PreferencesForm::letWheelScroll(view_);
    // Cleared before the callback, so that a listener which leads back to refresh() is not turned
    // away.
    refreshing_ = false;
    if (onLayoutChange) onLayoutChange();
}

// Lays the chips out in rows by filling each row until the next group would not fit. With groups
// of 200, the first two make 400 and stay together; the third would make 600, more than 532, and
// starts a new row. Without steps the strip is left empty and hidden.
void WorkflowPreferencesPane::rebuildFlowStrip(const std::optional<CaptureWorkflow>& workflow) {
    // The strip is made anew each time: its rows depend on every chip's width.
    delete flow_->findChild<QWidget*>(QStringLiteral("workflowFlowRows"), Qt::FindDirectChildrenOnly);
    auto* strip = new QWidget(flow_);
    strip->setObjectName(QStringLiteral("workflowFlowRows"));
    flow_->layout()->addWidget(strip);
    auto* rows = new QVBoxLayout(strip);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    const bool hasSteps = workflow && !workflow->actions.empty();
    flow_->setVisible(hasSteps);
    // Gives the whole sequence as one text, since the chips and arrows are separate widgets.
    flow_->setAccessibleName(hasSteps ? WorkflowStepVocabulary::flowSummary(*workflow) : QString());
    if (!hasSteps) return;
    constexpr int rowWidth = 532;
    constexpr int spacing = 5;
    auto* row = new QHBoxLayout;
    row->setSpacing(spacing);
    int width = 0;
    for (std::size_t i = 0; i < workflow->actions.size(); ++i) {
        QList<QWidget*> group;
        // The arrow is grouped with the chip after it, so when the row breaks the arrow opens the
        // new row and is never left hanging at the end of the old one.
        if (i > 0) {
            auto* chevron = new QLabel(strip);
            // A missing symbol gives an empty pixmap, so the chips still appear without an arrow
            // drawn.
            QPixmap arrow = SymbolImage::named(QStringLiteral("chevron.right"))
                                .transform([](const SymbolImage& image) {
                                    return image.pixmap(9, namedColor(NamedColor::tertiaryLabel), 2);
                                })
                                .value_or(QPixmap());
            chevron->setPixmap(arrow);
            group << chevron;
        }
        group << new WorkflowCapsuleView(workflow->actions[i].kind, strip);
        int groupWidth = 0;
        // Counts a spacing for each widget although the layout puts it only between them, so a row
        // is estimated slightly too wide rather than too narrow.
        for (QWidget* view : group) groupWidth += view->sizeHint().width() + spacing;
        // A group never wraps onto a new row while its row is still empty.
        if (width > 0 && width + groupWidth > rowWidth) {
            // The stretch takes up the rest of the row and keeps the chips at the leading edge.
            row->addStretch();
            rows->addLayout(row);
            row = new QHBoxLayout;
            row->setSpacing(spacing);
            width = 0;
        }
        for (QWidget* view : group) row->addWidget(view);
        width += groupWidth;
    }
    // The loop adds a row only when it breaks to the next, so the last one is still open here.
    row->addStretch();
    rows->addLayout(row);
}

// Replaces the whole column of cards. The handlers in a card hold the step's index, which is right
// only for the list the card was made from; after an insert, move or removal the old cards would
// edit the wrong step, so none is kept.
void WorkflowPreferencesPane::rebuildCards(const CaptureWorkflow& workflow) {
    // takeAt hands the layout item to the caller. Deleting the item does not delete its widget,
    // which is why the two are dealt with separately.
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
    for (int i = 0; i < int(workflow.actions.size()); ++i) {
        // Connectors go between cards, so three steps get two and a single step none.
        if (i > 0) cards_->addWidget(stepConnector());
        cards_->addWidget(makeCard(workflow, i));
    }
    noActions_->setVisible(workflow.actions.empty());
}

// Builds one step's card: header, a warning if this step is the first to break the order, then the
// settings of its kind. The index must be valid for the given workflow. The action is read only
// while building; handlers keep the index and edit the stored step through editSteps().
QWidget* WorkflowPreferencesPane::makeCard(const CaptureWorkflow& workflow, int index) {
    const CaptureWorkflowAction& action = workflow.actions[std::size_t(index)];
    auto* card = new QFrame;
    card->setFrameShape(QFrame::StyledPanel);
    card->setObjectName(QStringLiteral("workflowCard.%1").arg(index));
    auto* layout = new QVBoxLayout(card);
    layout->addLayout(header(workflow, index, card));
    if (const std::optional<QString> requirement = requirementText(workflow, index)) {
        auto* warning = new QLabel(requirement.value(), card);
        warning->setStyleSheet(QStringLiteral("color: #c0392b"));
        layout->addWidget(warning);
    }
    addSettingsRows(layout, action, index);
    return card;
}

// Makes the number, icon, title, summary and the move and remove buttons. The number shown counts
// from 1, while the object names and handlers use the index from 0.
QLayout* WorkflowPreferencesPane::header(const CaptureWorkflow& workflow, int index, QWidget* card) {
    const CaptureWorkflowAction& action = workflow.actions[std::size_t(index)];
    const QString title = CaptureWorkflowActionKinds::title(action.kind);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    auto* position = new QLabel(QString::number(index + 1), card);
    position->setAccessibleName(LF("Step %1$ld", index + 1));
    position->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    position->setFixedWidth(16);
    PreferencesForm::setTextColour(position, namedColor(NamedColor::tertiaryLabel));
    header->addWidget(position);
    header->addWidget(WorkflowStepVocabulary::iconTile(action.kind));
    header->addSpacing(4);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* titleLabel = new QLabel(title, card);
    QFont bold = titleLabel->font();
    bold.setWeight(QFont::DemiBold);
    titleLabel->setFont(bold);
    texts->addWidget(titleLabel);
    QLabel* summary = PreferencesForm::detailLabel(WorkflowStepVocabulary::summary(action));
    summary->setObjectName(QStringLiteral("workflow.stepSummary"));
    texts->addWidget(summary);
    header->addLayout(texts, 1);
    const QString blocked = L("Another action needs this one above it.");
    // Takes its surroundings by reference because it runs only within this method; the click
    // handler inside runs later and so copies the index and offset.
    const auto addMove = [&](const QString& symbol, const QString& text, const QString& id, int offset) {
        QPushButton* b = symbolButton(symbol, text, id.arg(index), card);
        b->setEnabled(workflow.canMoveAction(index, offset));
        // A disabled button explains itself only when there is a neighbour to swap with. For save
        // above reveal, the save's down button says that another action needs it; its up button is
        // at the end of the list and keeps its plain text.
        if (!b->isEnabled() && index + offset >= 0 && index + offset < int(workflow.actions.size())) b->setToolTip(blocked);
        QObject::connect(b, &QPushButton::clicked, card, [this, index, offset] {
            // A move ends the chance to undo a removal.
            removed_.reset();
            editSteps([index, offset](CaptureWorkflow& w) { return w.moveAction(index, offset); });
        });
        header->addWidget(b);
    };
    addMove(QStringLiteral("chevron.up"), LF("Move %1$@ up", title), QStringLiteral("moveActionUp.%1"), -1);
    addMove(QStringLiteral("chevron.down"), LF("Move %1$@ down", title), QStringLiteral("moveActionDown.%1"), 1);
    QPushButton* remove = symbolButton(QStringLiteral("trash"), LF("Remove %1$@", title),
                                       QStringLiteral("removeAction.%1").arg(index), card);
    // A step that another one depends on cannot go first: a Save stays while a reveal below it
    // needs it.
    remove->setEnabled(workflow.canRemoveAction(index));
    if (!remove->isEnabled()) remove->setToolTip(blocked);
    QObject::connect(remove, &QPushButton::clicked, card, [this, index] { removeStep(index); });
    header->addWidget(remove);
    return header;
}

// Adds the controls for the step's kind. Each control is set to the stored value first and
// connected afterwards, so building a card stores nothing. A change goes through update to the
// stored step, and the refresh that follows replaces this card, so dependent controls need no
// updating by hand.
void WorkflowPreferencesPane::addSettingsRows(QVBoxLayout* layout, const CaptureWorkflowAction& action, int index) {
    auto* form = new QFormLayout;
    layout->addLayout(form);
    // The card, as the layout was created on it. It also serves as the context of the connections,
    // which end when the card is deleted.
    QWidget* parent = layout->parentWidget();
    // Handlers copy this lambda with its index, since they run after this method has returned.
    const auto update = [this, index](std::function<void(CaptureWorkflowAction&)> edit) {
        editSteps([index, edit](CaptureWorkflow& workflow) { return workflow.updateAction(index, edit); });
    };
    switch (action.kind) {
    case CaptureWorkflowActionKind::frame: {
        auto* preset = new QComboBox(parent);
        preset->setObjectName(QStringLiteral("workflow.framePreset"));
        preset->setAccessibleName(L("Workflow frame style"));
        for (ShareReadyFramePreset p : ShareReadyFrame::allPresets) preset->addItem(ShareReadyFrame::title(p), int(p));
        // The enum value is used as the row here, and the handler stores the row as the preset
        // number. Both hold only while allPresets lists the styles in enum order from 0; the
        // mockup and aspect popups below depend on the same match.
        preset->setCurrentIndex(int(action.frameConfiguration().preset));
        QObject::connect(preset, &QComboBox::activated, parent, [update](int row) {
            update([row](CaptureWorkflowAction& a) { a.framePreset = row; });
        });
        form->addRow(L("Frame style"), preset);
        auto* mockup = new QComboBox(parent);
        mockup->setAccessibleName(L("Workflow device mockup"));
        for (ShareReadyFrameMockup m : {ShareReadyFrameMockup::none, ShareReadyFrameMockup::macWindow,
                                        ShareReadyFrameMockup::browser, ShareReadyFrameMockup::phone})
            mockup->addItem(ShareReadyFrame::title(m), int(m));
        mockup->setCurrentIndex(int(action.frameConfiguration().mockup));
        QObject::connect(mockup, &QComboBox::activated, parent, [update](int row) {
            update([row](CaptureWorkflowAction& a) { a.frameMockup = row; });
        });
        auto* aspect = new QComboBox(parent);
        aspect->setAccessibleName(L("Frame aspect"));
        for (ShareReadyFrameAspect a : ShareReadyFrame::allAspects) aspect->addItem(ShareReadyFrame::title(a), int(a));
        aspect->setCurrentIndex(int(action.frameConfiguration().aspect));
        // The aspect can be chosen only while the configuration uses a frame. Picking another
        // style rebuilds the card, which sets this anew.
        aspect->setEnabled(action.frameConfiguration().usesFrame());
        QObject::connect(aspect, &QComboBox::activated, parent, [update](int row) {
            update([row](CaptureWorkflowAction& a) { a.frameAspect = row; });
        });
        form->addRow(L("Aspect"), aspect);
        form->addRow(L("Device mockup"), mockup);
        addColourRows(form, action, index);
        // Without a rendered preview the row is left out. Otherwise the widget arrives without a
        // parent and the layout gives it one.
        if (EditorFramePreviewImageView* preview = WorkflowFramePreview::view(action.frameConfiguration())) {
            preview->setObjectName(QStringLiteral("workflow.framePreview"));
            auto* previewRow = new QHBoxLayout;
            previewRow->setContentsMargins(12, 10, 12, 10);
            previewRow->addWidget(preview, 0, Qt::AlignCenter);
            form->addRow(previewRow);
        }
        break;
    }
    case CaptureWorkflowActionKind::save: {
        auto* folder = new QPushButton(L("Choose…"), parent);
        folder->setObjectName(QStringLiteral("workflow.folder"));
        folder->setAccessibleName(L("Choose the workflow folder"));
        // The resolved folder is passed on, not the raw stored path, so the panel starts in the
        // default folder when the stored path is unusable.
        QObject::connect(folder, &QPushButton::clicked, parent, [this, update, current = action.folderURL()] {
            if (const auto chosen = prompts_->folder(current))
                update([path = *chosen](CaptureWorkflowAction& a) { a.folderPath = path; });
        });
        auto* folderRow = new QWidget(parent);
        auto* folderLayout = new QHBoxLayout(folderRow);
        folderLayout->setContentsMargins(0, 0, 0, 0);
        // The label shortens the home folder to a tilde; the tooltip keeps the full path.
        QLabel* path = PreferencesForm::detailLabel(WorkflowStepVocabulary::withTilde(action.folderURL()));
        path->setToolTip(action.folderURL());
        folderLayout->addWidget(path, 1);
        folderLayout->addWidget(folder);
        form->addRow(L("Folder"), folderRow);
        // The standard template shows (and is kept) in the words of the names it makes.
        auto* name = new QLineEdit(CaptureFileNameTemplate::spoken(action.fileNameTemplate), parent);
        name->setObjectName(QStringLiteral("workflow.fileName"));
        name->setPlaceholderText(CaptureFileNameTemplate::spoken(CaptureWorkflowAction::defaultFileNameTemplate));
        auto* example = new QLabel(parent);
        example->setObjectName(QStringLiteral("workflow.fileNameExample"));
        // The text is typed by the user; left to detect the format, the label could take something
        // like <b> in a name as markup.
        example->setTextFormat(Qt::PlainText);
        // Renders the name with the current time, the area mode and the number after the stored
        // counter, without changing the counter. With 4 stored, {counter} is shown for 5. The
        // extension is fixed when the card is built, which suffices because choosing another
        // format rebuilds it.
        const auto showExample = [this, example, extension = fileExtension(action.imageFormat())](const QString& text) {
            example->setText(CaptureWorkflowFileName::render(text, QDateTime::currentDateTime(), CaptureWorkflowMode::area,
                                                             settings_.captureWorkflowCounter() + 1) +
                             QLatin1Char('.') + extension);
        };
        showExample(action.fileNameTemplate);
        // Stored when editing ends, so the cards are not rebuilt under the cursor.
        QObject::connect(name, &QLineEdit::textEdited, parent, showExample);
        QObject::connect(name, &QLineEdit::editingFinished, parent, [update, name] {
            // Converts the shown wording back to the stored form, the reverse of spoken() above.
            update([text = CaptureFileNameTemplate::stored(name->text())](CaptureWorkflowAction& a) {
                a.fileNameTemplate = text;
            });
        });
        form->addRow(L("File name"), name);
        form->addRow(QString(), example);
        auto* format = new QComboBox(parent);
        format->setObjectName(QStringLiteral("workflow.format"));
        format->setAccessibleName(L("Workflow file format"));
        for (SavedImageFormat f : allSavedImageFormats) format->addItem(popUpTitle(f), rawValue(f));
        // Selecting by enum value needs allSavedImageFormats to be in enum order; the edit itself
        // stores the format's raw string from the item data, so it does not depend on the row.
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
        form->addRow(PreferencesForm::noteRow(
            L("Use {date}, {time}, {mode} and {counter} in the file name. Existing files are never replaced.")));
        break;
    }
    case CaptureWorkflowActionKind::openApp: {
        // Only the action is passed in, so the steps above it are read from the workflow being
        // shown; refresh() has already pinned which one that is.
        const std::optional<CaptureWorkflow> workflow = edited();
        // Looks only at the steps before this one, because a Save further down has not run yet
        // when this step does.
        const bool saveAbove = workflow && std::any_of(workflow->actions.begin(), workflow->actions.begin() + index,
                                                       [](const CaptureWorkflowAction& above) {
                                                           return above.kind == CaptureWorkflowActionKind::save;
                                                       });
        auto* opens = new QCheckBox(parent);
        opens->setObjectName(QStringLiteral("workflow.opensSavedFile"));
        opens->setAccessibleName(L("Open saved file"));
        opens->setChecked(action.opensSavedFile);
        // Without a Save above, ticking the box would break the order rule, so it is disabled and
        // the label beside it says why.
        opens->setEnabled(saveAbove);
        QObject::connect(opens, &QCheckBox::toggled, parent, [update](bool on) {
            update([on](CaptureWorkflowAction& a) { a.opensSavedFile = on; });
        });
        auto* opensRow = new QWidget(parent);
        auto* opensLayout = new QHBoxLayout(opensRow);
        opensLayout->setContentsMargins(0, 0, 0, 0);
        opensLayout->addWidget(opens);
        if (!saveAbove) opensLayout->addWidget(PreferencesForm::detailLabel(L("Needs a Save above it.")), 1);
        form->addRow(L("Open saved file"), opensRow);
        auto* app = new QPushButton(L("Choose…"), parent);
        app->setObjectName(QStringLiteral("workflow.app"));
        app->setAccessibleName(L("Choose the app that opens saved captures"));
        QObject::connect(app, &QPushButton::clicked, parent, [this, update] {
            if (const auto chosen = prompts_->application())
                update([path = *chosen](CaptureWorkflowAction& a) { a.appPath = path; });
        });
        // A chosen app takes precedence. Without one the text depends on the step's job: opening a
        // file can fall back to the file type's default app, while merely bringing up an app has
        // nothing to bring up.
        const QString appName = action.appPath && !action.appPath->isEmpty()
                                    ? WorkflowStepVocabulary::applicationName(*action.appPath)
                                : action.opensSavedFile ? L("Default app for the file type")
                                                        : L("No app chosen");
        auto* appRow = new QWidget(parent);
        auto* appLayout = new QHBoxLayout(appRow);
        appLayout->setContentsMargins(0, 0, 0, 0);
        appLayout->addWidget(PreferencesForm::detailLabel(appName), 1);
        appLayout->addWidget(app);
        form->addRow(L("App"), appRow);
        break;
    }
    case CaptureWorkflowActionKind::sendTo: {
        const std::optional<CaptureWorkflow> workflow = edited();
        // Either kind of copy will do, as both leave something to paste.
        const bool copyAbove = workflow && std::any_of(workflow->actions.begin(), workflow->actions.begin() + index,
                                                       [](const CaptureWorkflowAction& above) {
                                                           return above.kind == CaptureWorkflowActionKind::copy ||
                                                                  above.kind == CaptureWorkflowActionKind::copyPath;
                                                       });
        auto* target = new QComboBox(parent);
        target->setObjectName(QStringLiteral("workflow.sendToTarget"));
        target->setAccessibleName(L("Send to"));
        target->addItems({L("Ask each time"), L("The app in front")});
        // Row 0 asks and row 1 means the app in front; the handler below turns the row back into
        // the flag by the same order.
        target->setCurrentIndex(action.asksForTarget ? 0 : 1);
        // The item is disabled only while it is not the current choice. A stored step that already
        // targets the app in front keeps it enabled, and the text below then names what is needed.
        if (!copyAbove && action.asksForTarget) {
            // Pasting what nothing above copied is refused by the order rule; the item says why.
            target->setItemData(1, 0, Qt::UserRole - 1);
            target->setItemData(1, L("Needs a Copy above it."), Qt::ToolTipRole);
        }
        QObject::connect(target, &QComboBox::activated, parent, [update](int row) {
            update([row](CaptureWorkflowAction& a) { a.asksForTarget = row == 0; });
        });
        const QString detail = action.asksForTarget ? L("Pick an app or agent when the workflow runs.")
                               : copyAbove          ? L("Pastes what the steps above copied.")
                                                    : L("Needs a Copy above it.");
        auto* targetRow = new QWidget(parent);
        auto* targetLayout = new QVBoxLayout(targetRow);
        targetLayout->setContentsMargins(0, 0, 0, 0);
        targetLayout->addWidget(target);
        targetLayout->addWidget(PreferencesForm::detailLabel(detail));
        form->addRow(L("Send to"), targetRow);
        auto* delay = new PasteDelayBox(parent);
        delay->setObjectName(QStringLiteral("workflow.pasteDelay"));
        delay->setAccessibleName(L("Wait before pasting"));
        // Range and decimals come before the value, because the box clamps and rounds what it is
        // given to the settings in force at that moment.
        delay->setRange(CaptureWorkflowAction::minimumPasteDelay, CaptureWorkflowAction::maximumPasteDelay);
        delay->setDecimals(1);
        delay->setSuffix(QStringLiteral(" s"));
        delay->setValue(action.pasteDelay);
        // With tracking on, typing 1.5 would report 1 first, which would store it and rebuild the
        // card in the middle of typing. Now the value is reported when the entry is finished or
        // stepped.
        delay->setKeyboardTracking(false);
        QObject::connect(delay, &QDoubleSpinBox::valueChanged, parent, [update](double value) {
            update([value](CaptureWorkflowAction& a) { a.pasteDelay = value; });
        });
        auto* delayRow = new QWidget(parent);
        auto* delayLayout = new QVBoxLayout(delayRow);
        delayLayout->setContentsMargins(0, 0, 0, 0);
        delayLayout->addWidget(delay, 0, Qt::AlignLeft);
        delayLayout->addWidget(PreferencesForm::detailLabel(L("Seconds to wait so the app is ready.")));
        form->addRow(L("Wait before pasting"), delayRow);
        addPermissionRow(form, parent);
        auto* note = new QLabel(action.asksForTarget
                                    ? L("An app gets the image. An agent gets the file saved in its project's .zentrope folder, and its path is pasted: ⌃V for a terminal agent, ⌘V otherwise. Escape or a click outside the list stops the workflow.")
                                    : L("Presses ⌘V in the app in front, which is the one that was in front before the workflow ran."),
                                parent);
        note->setWordWrap(true);
        PreferencesForm::setTextColour(note, namedColor(NamedColor::secondaryLabel));
        form->addRow(note);
        break;
    }
    // The remaining kinds have no settings, so their cards show just the header and perhaps the
    // warning.
    default: break;
    }
}

// The colour rows of the gradient and custom colour styles; other styles have none.
void WorkflowPreferencesPane::addColourRows(QFormLayout* form, const CaptureWorkflowAction& action, int index) {
    struct Well {
        QString title, id, label;
        // A pointer to the action's colour field lets one loop and one handler read and write
        // whichever colour the row stands for.
        EditorColor CaptureWorkflowAction::*colour;
    };
    std::vector<Well> wells;
    const ShareReadyFramePreset preset = action.frameConfiguration().preset;
    if (preset == ShareReadyFramePreset::gradient) {
        wells = {{L("Start"), QStringLiteral("workflow.frameGradientStart"), L("Gradient start colour"),
                  &CaptureWorkflowAction::frameGradientStart},
                 {L("End"), QStringLiteral("workflow.frameGradientEnd"), L("Gradient end colour"),
                  &CaptureWorkflowAction::frameGradientEnd}};
    } else if (preset == ShareReadyFramePreset::custom) {
        wells = {{L("Colour"), QStringLiteral("workflow.frameColour"), L("Custom frame colour"),
                  &CaptureWorkflowAction::frameCustomColour}};
    }
    QWidget* parent = form->parentWidget();
    for (const Well& each : wells) {
        QPushButton* well = colourWell((action.*each.colour).toQColor(), each.id, each.label, parent);
        // The well's description is copied because the list it comes from ends with this method,
        // while the click comes later.
        QObject::connect(well, &QPushButton::clicked, parent, [this, index, each, well] {
            const std::optional<QColor> chosen = prompts_->colour(well->property("colour").value<QColor>(), each.label);
            const std::optional<EditorColor> colour = chosen ? EditorColor::fromQColor(*chosen) : std::nullopt;
            // Covers both a cancelled dialog and a colour that cannot be converted; the stored
            // colour stays.
            if (!colour) return;
            editSteps([index, &each, &colour](CaptureWorkflow& workflow) {
                return workflow.updateAction(index, [&](CaptureWorkflowAction& a) { a.*each.colour = *colour; });
            });
        });
        form->addRow(each.title, well);
    }
}

// Whether the paste key can be pressed for other applications; nothing to grant on this desktop
// when it cannot, so the row only tells.
void WorkflowPreferencesPane::addPermissionRow(QFormLayout* form, QWidget* parent) {
    // A missing check counts as not allowed, so a caller that supplies its own prompts may leave
    // this one out.
    const bool allowed = prompts_->syntheticInputAllowed && prompts_->syntheticInputAllowed();
    const QString state = title(allowed ? ZentropePermissionState::granted
                                                             : ZentropePermissionState::needsApproval);
    auto* status = new QLabel(QStringLiteral("● ") + state, parent);
    status->setObjectName(QStringLiteral("workflow.syntheticInput"));
    status->setAccessibleName(L("Synthetic input") + QStringLiteral(": ") + state);
    PreferencesForm::setTextColour(status, namedColor(allowed ? NamedColor::systemGreen : NamedColor::systemOrange));
    form->addRow(L("Synthetic input"), status);
}

// The one way by which the pane writes the library. The edit works on a copy and returns whether
// it took effect; on false the copy is dropped and nothing is stored, redrawn or reported.
// Otherwise the order is store, refresh, notify, so a listener finds both the settings and the
// pane up to date.
void WorkflowPreferencesPane::change(const std::function<bool(CaptureWorkflowLibrary&)>& edit) {
    CaptureWorkflowLibrary library = settings_.captureWorkflows();
    if (!edit(library)) return;
    settings_.setCaptureWorkflows(library);
    refresh();
    if (onLibraryChange) onLibraryChange();
}

// Applies an edit to the steps of the shown workflow and reports whether it was accepted. The edit
// must return false when it is refused.
bool WorkflowPreferencesPane::editSteps(const std::function<bool(CaptureWorkflow&)>& edit) {
    const std::optional<CaptureWorkflow> workflow = edited();
    if (!workflow) return false;
    bool changed = false;
    // The assignment is also the lambda's return value, so change() and this method act on the
    // same result.
    change([&](CaptureWorkflowLibrary& library) { return changed = library.edit(workflow->id, edit); });
    // change() does not redraw after a refusal, yet the control that was clicked may already show
    // the refused value; this puts the stored one back.
    if (!changed) refresh();
    return changed;
}

void WorkflowPreferencesPane::newClicked() {
    change([this](CaptureWorkflowLibrary& library) {
        if (library.isFull()) return false;
        // Set inside the edit, so that the refresh in change() already shows the new workflow.
        editedID_ = library.add().id;
        return true;
    });
}

void WorkflowPreferencesPane::duplicateClicked() {
    const std::optional<CaptureWorkflow> workflow = edited();
    if (!workflow) return;
    change([this, &workflow](CaptureWorkflowLibrary& library) {
        const auto copy = library.duplicate(workflow->id);
        // The pane moves to the copy only if one was made; otherwise the original stays shown and
        // nothing is stored.
        if (copy) editedID_ = copy->id;
        return copy.has_value();
    });
}

void WorkflowPreferencesPane::renameClicked() {
    const std::optional<CaptureWorkflow> workflow = edited();
    if (!workflow) return;
    const std::optional<QString> name = prompts_->name(workflow->name);
    if (!name) return;
    // The rename may be refused, which comes back as no value and leaves the library untouched.
    change([&](CaptureWorkflowLibrary& library) { return library.rename(workflow->id, *name).has_value(); });
}

void WorkflowPreferencesPane::deleteClicked() {
    const std::optional<CaptureWorkflow> workflow = edited();
    if (!workflow || !prompts_->confirmDeletion(workflow->name)) return;
    change([&](CaptureWorkflowLibrary& library) {
        // The place must be found before the removal, as it cannot be looked up afterwards.
        const auto at = std::ranges::find(library.workflows, workflow->id, &CaptureWorkflow::id);
        const std::size_t position = std::size_t(at - library.workflows.begin());
        library.remove(workflow->id);
        // The neighbour below, else above, is edited next.
        editedID_.reset();
        // Of three workflows, deleting the second gives min(1, 1) = 1, the former third; deleting
        // the third gives min(2, 1) = 1, the one above. The check for an empty list also keeps
        // size() - 1 from wrapping around, and with none left editedID_ stays unset.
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

// Removes a step and keeps what is needed to put it back: the workflow's id, the index and a copy
// of the step. A new removal replaces the previous one, so a single step can be undone.
void WorkflowPreferencesPane::removeStep(int index) {
    const std::optional<CaptureWorkflow> workflow = edited();
    if (!workflow || index < 0 || index >= int(workflow->actions.size())) return;
    const CaptureWorkflowAction action = workflow->actions[std::size_t(index)];
    // Recorded before the edit, because the refresh within editSteps() is what draws the undo
    // banner.
    removed_ = Removal{workflow->id, index, action};
    // A refused removal must offer no undo. The refresh inside editSteps() still saw the record,
    // so the one below is needed to hide the banner again.
    if (!editSteps([index](CaptureWorkflow& w) { return w.removeAction(index); })) removed_.reset();
    refresh();
}

// Puts the removed step back. It goes by the recorded workflow id rather than the one shown, and
// the insert is subject to the same order rule and step limit as other edits.
void WorkflowPreferencesPane::undoRemoval() {
    if (!removed_) return;
    const Removal removal = *removed_;
    // Copied and cleared first, so that the refresh after a successful insert no longer shows the
    // banner.
    removed_.reset();
    // Back into the workflow it came from, at its place, unless that place is gone meanwhile.
    bool restored = false;
    change([&](CaptureWorkflowLibrary& library) {
        // An index equal to the size is allowed and appends: the last of three steps had index 2,
        // and two steps remain.
        return restored = library.edit(removal.workflow, [&removal](CaptureWorkflow& w) {
                   return removal.index >= 0 && removal.index <= int(w.actions.size()) &&
                          w.insertAction(removal.action, removal.index);
               });
    });
    // When the insert was refused or the workflow is gone, change() did not redraw, so the banner
    // for the cleared record is taken away here.
    if (!restored) refresh();
}

} // namespace zentrope
