/*
 * Acts on the workflow pane's widgets as a user would, then reads the library back from the
 * settings, so the checks cover the way from a click to what is stored. The pane and the tests
 * share one settings domain, and that is the only path by which an edit reaches the assertions.
 * Widgets are found by object name, with a step's index as suffix in names such as removeAction.1,
 * so renaming one in the pane breaks the tests. Tests outside the fixture cover the name dialog,
 * the mock capture with its fitted sizes, and the step summaries.
 */
#include "WorkflowPreferencesPane.h"

#include "CaptureFileNameTemplate.h"
#include "CaptureWorkflowFileName.h"
#include "EditorFramePreviewImageView.h"
#include "MemoryUserDefaults.h"
#include "TextFitTesting.h"
#include "ZentropeAutomationImageWork.h"
#include "WorkflowFramePreview.h"
#include "WorkflowStepVocabulary.h"

#include <QComboBox>
#include <QDir>
#include <QLocale>
#include <QDoubleSpinBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

using Kind = CaptureWorkflowActionKind;

// The pane offscreen over a memory settings domain, its prompts answered by the test.
struct PaneFixture : ::testing::Test {
    // Declared before settings because members are initialised in declaration order and settings
    // is built from this pointer. It is kept as a member so that the raw stored value can be
    // compared as well.
    std::shared_ptr<platform::MemoryUserDefaults> defaults = std::make_shared<platform::MemoryUserDefaults>();
    CaptureWorkflowSettings settings{defaults};
    // The answer the name prompt will give; none stands for a cancelled dialog. The prompts read
    // these members when they are called, so a test sets them just before the click.
    std::optional<QString> nextName;
    std::optional<QColor> nextColour;
    bool confirms = true;
    int libraryChanges = 0;
    std::unique_ptr<WorkflowPreferencesPane> pane;
    QWidget* view = nullptr;

    // All the prompts are replaced, so no click can open a modal dialog and block the run. The
    // application prompt answers none, as if cancelled.
    void SetUp() override {
        WorkflowPreferencesPane::Prompts prompts;
        prompts.name = [this](const QString&) { return nextName; };
        prompts.confirmDeletion = [this](const QString&) { return confirms; };
        prompts.folder = [](const QString&) { return std::optional<QString>("/tmp/chosen"); };
        prompts.application = [] { return std::optional<QString>(); };
        prompts.colour = [this](const QColor&, const QString&) { return nextColour; };
        prompts.syntheticInputAllowed = [] { return true; };
        pane = std::make_unique<WorkflowPreferencesPane>(settings, prompts);
        // Attached after construction, so libraryChanges counts only the changes reported from
        // here on, not any made while the pane was constructed.
        pane->onLibraryChange = [this] { ++libraryChanges; };
        view = pane->view();
    }

    // Looks the widget up afresh on each call, since an edit can rebuild the cards and leave an
    // earlier pointer stale. It records a failure with EXPECT because the ASSERT macros cannot be
    // used in a function that returns a value.
    template <typename T = QPushButton>
    T* find(const QString& id) const {
        T* widget = view->findChild<T*>(id);
        EXPECT_NE(widget, nullptr) << id.toStdString();
        return widget;
    }
    // QAbstractButton::click does nothing on a disabled button, so a click also respects the
    // enabled state the pane has set.
    void click(const QString& id) const { find(id)->click(); }
    CaptureWorkflowLibrary library() const { return settings.captureWorkflows(); }
    // What the settings hold is exactly the library's current form.
    void expectStoredForm() const {
        // Compares bytes, not parsed libraries: reading the value and writing it again must give
        // the same document, so the pane may not leave an older or unnormalised form behind.
        EXPECT_EQ(defaults->value(CaptureWorkflowSettings::captureWorkflowsKey).toByteArray(), library().document());
    }
    // Lists the steps of the first workflow only, and needs at least one workflow, as front() on
    // an empty list is undefined.
    std::vector<Kind> kinds() const {
        std::vector<Kind> list;
        // Held in a local because library() returns a temporary; looping straight over a member
        // reached through it could leave the loop with a dangling reference.
        const CaptureWorkflowLibrary stored = library();
        for (const auto& step : stored.workflows.front().actions) list.push_back(step.kind);
        return list;
    }
};

// The final count of 9 is one new, one default, two renames, one duplicate, three confirmed
// deletions and the new first workflow. The refused deletion reports no change.
TEST_F(PaneFixture, ManagesWorkflows) {
    click("newWorkflow");
    ASSERT_EQ(library().workflows.size(), 2u);
    EXPECT_EQ(library().workflows[1].name, "Workflow 2");
    click("setDefaultWorkflow");
    EXPECT_EQ(library().selectedID, library().workflows[1].id);
    // The name is trimmed before it is cut: two spaces and 45 letters leave 40 letters, where
    // cutting first would leave 38.
    nextName = QString("  ") + QString(45, 'n');
    click("renameWorkflow");
    EXPECT_EQ(library().workflows[1].name, QString(40, 'n'));
    // The name clashes with the first workflow's when case is ignored, so it gets a number, while
    // the capitals typed by the user are kept.
    nextName = "WORKFLOW";
    click("renameWorkflow");
    EXPECT_EQ(library().workflows[1].name, "WORKFLOW 2");
    click("duplicateWorkflow");
    // The number is added to the whole name; the 2 already at its end is not counted up to 3.
    EXPECT_EQ(library().workflows[2].name, "WORKFLOW 2 2");
    confirms = false;
    click("deleteWorkflow");
    EXPECT_EQ(library().workflows.size(), 3u);
    confirms = true;
    // Three clicks in a row only empty the list if the pane moves on to a remaining workflow after
    // each deletion.
    click("deleteWorkflow");
    click("deleteWorkflow");
    click("deleteWorkflow");
    EXPECT_TRUE(library().workflows.empty());
    EXPECT_FALSE(library().selectedID);
    EXPECT_TRUE(find("newFirstWorkflow")->isVisibleTo(view));
    click("newFirstWorkflow");
    EXPECT_EQ(library().workflows.size(), 1u);
    EXPECT_EQ(libraryChanges, 9);
    expectStoredForm();
}

// The pane makes no more workflows or steps than a stored library keeps when it is read again.
TEST_F(PaneFixture, AFullLibraryOrWorkflowTakesNoMore) {
    CaptureWorkflowLibrary full = library();
    // Fills the first workflow to its step limit as well, so one stored library exercises both
    // limits: the add popup follows the steps, the new and duplicate buttons follow the number of
    // workflows.
    full.workflows.front().actions.assign(CaptureWorkflow::maximumSteps, CaptureWorkflowAction(Kind::copy));
    while (!full.isFull()) full.add();
    settings.setCaptureWorkflows(full);
    // The library was written past the pane, which learns of it only through a refresh.
    pane->refresh();
    EXPECT_FALSE(find("newWorkflow")->isEnabled());
    EXPECT_FALSE(find("duplicateWorkflow")->isEnabled());
    EXPECT_FALSE(find<QComboBox>("addWorkflowAction")->isEnabled());
    click("newWorkflow");
    EXPECT_EQ(library().workflows.size(), CaptureWorkflowLibrary::maximumWorkflows);
    // The library itself refuses a duplicate when full, so the limit does not rest on the disabled
    // button alone.
    EXPECT_FALSE(full.duplicate(full.workflows.front().id));

    // One deletion brings the library just under its limit, which must enable both buttons again
    // without an explicit refresh.
    click("deleteWorkflow");
    EXPECT_TRUE(find("newWorkflow")->isEnabled());
    EXPECT_TRUE(find("duplicateWorkflow")->isEnabled());
}

TEST_F(PaneFixture, EditsStepsWithinTheOrderRuleAndUndoesARemoval) {
    auto* add = find<QComboBox>("addWorkflowAction");
    add->setCurrentIndex(add->findData(int(Kind::revealInFinder)));
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the test
    // emits it itself.
    emit add->activated(add->currentIndex());
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::copy, Kind::save, Kind::revealInFinder}));
    // The reveal step needs a save above it. With copy, save, reveal, the save at index 1 can
    // therefore neither move below the reveal nor be removed, while the copy at index 0 is free to
    // move.
    EXPECT_FALSE(find("moveActionDown.1")->isEnabled());
    EXPECT_FALSE(find("removeAction.1")->isEnabled());
    click("moveActionDown.0");
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::save, Kind::copy, Kind::revealInFinder}));
    click("removeAction.1");
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::save, Kind::revealInFinder}));
    click("undoRemoveAction");
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::save, Kind::copy, Kind::revealInFinder}));
    EXPECT_EQ(find<QWidget>("workflowFlow")->accessibleName(),
              "1 Save  →  2 Copy  →  3 " + CaptureWorkflowActionKinds::title(Kind::revealInFinder));
    EXPECT_EQ(find<QWidget>("workflowFlow")->findChildren<QWidget*>("workflowChip").size(), 3);
    expectStoredForm();

    add->setCurrentIndex(add->findData(int(Kind::sendTo)));
    emit add->activated(add->currentIndex());
    auto* delay = find<QDoubleSpinBox>("workflow.pasteDelay");
    delay->setValue(1.2);
    // Found again instead of reusing the pointer, as storing 1.2 may have rebuilt the card. One
    // step up from there must be stored as 1.5.
    find<QDoubleSpinBox>("workflow.pasteDelay")->stepBy(1);
    EXPECT_EQ(library().workflows.front().actions.back().pasteDelay, 1.5);
    auto* target = find<QComboBox>("workflow.sendToTarget");
    // Only the signal is sent and the current index is not set first, so the pane has to act on
    // the index it is handed.
    emit target->activated(1);
    EXPECT_FALSE(library().workflows.front().actions.back().asksForTarget) << "a copy is above it";
    expectStoredForm();
}

// Needs the exact text on a label that is not hidden. isVisibleTo asks whether the label would
// show if the view did, so it works although the view itself is never shown.
bool showsText(QWidget* view, const QString& text) {
    for (const QLabel* label : view->findChildren<QLabel*>())
        if (label->text() == text && label->isVisibleTo(view)) return true;
    return false;
}

// One template in the interface language: the name a workflow saves under, the name of a
// screenshot handed over D-Bus, and the template its field shows, which is kept as the
// standard one so that it follows a later change of language.
TEST_F(PaneFixture, FileNamesAndTheFileNameFieldSpeakTheInterfaceLanguage) {
    // Without a language set, this run only starts the runs for the languages and returns; the
    // checks below belong to a run that has one.
    if (testing::languageUnderTest().isEmpty()) return testing::runInEveryLanguage();
    const std::map<QString, QString> names = {
        {"en", "Zentrope 2025-01-03 at 14.05.09"},  {"tr", "Zentrope 2025-01-03 saat 14.05.09"},
        {"de", "Zentrope 2025-01-03 um 14.05.09"},  {"fr", "Zentrope 2025-01-03 à 14.05.09"},
        {"es", "Zentrope 2025-01-03 a las 14.05.09"}, {"pt-BR", "Zentrope 2025-01-03 às 14.05.09"},
        {"pl", "Zentrope 2025-01-03 o 14.05.09"},
    };
    // at() throws for a language missing from the table, so a newly added language fails here
    // until its name is entered.
    const QString name = names.at(testing::languageUnderTest());
    // Single-digit month, day, minute and second show the zero padding: 5 minutes and 9 seconds
    // become 05.09.
    const QDateTime moment(QDate(2025, 1, 3), QTime(14, 5, 9));
    EXPECT_EQ(CaptureWorkflowFileName::render(CaptureWorkflowAction::defaultFileNameTemplate, moment,
                                              CaptureWorkflowMode::area, 1),
              name);
    EXPECT_EQ(ZentropeAutomationImageWork::pngFileName(std::nullopt, moment), name + ".png");

    const QString shown = find<QLineEdit>("workflow.fileName")->text();
    EXPECT_EQ(CaptureFileNameTemplate::dated(shown, moment, QTimeZone::systemTimeZone()), name);
    // Leaving the field unchanged must store the standard English template and not the translated
    // text on show. Index 1 is the save step of the initial copy and save.
    emit find<QLineEdit>("workflow.fileName")->editingFinished();
    EXPECT_EQ(library().workflows.front().actions[1].fileNameTemplate, "Zentrope {date} at {time}");
    // Once the text differs from the standard template it is stored exactly as typed, translated
    // joining word included.
    find<QLineEdit>("workflow.fileName")->setText(shown + " {counter}");
    emit find<QLineEdit>("workflow.fileName")->editingFinished();
    EXPECT_EQ(library().workflows.front().actions[1].fileNameTemplate, shown + " {counter}");
}

// The window manager draws the title beside its own buttons: the dialog is wide enough for
// both in every language, where it stayed 200 wide and cut its title.
TEST(WorkflowPreferencesPaneNameDialog, IsAsWideAsItsTitleNeeds) {
    if (testing::languageUnderTest().isEmpty()) return testing::runInEveryLanguage();
    const auto dialog = WorkflowPreferencesPane::Prompts::nameDialog(nullptr, "Workflow 2");
    dialog->show();
    // Lets the event loop run briefly so that the shown dialog has its final layout before it is
    // measured.
    QTest::qWait(1);
    // The 160 pixels on top of the title's own width are the room left for the window manager's
    // buttons.
    EXPECT_GE(dialog->width(), dialog->fontMetrics().horizontalAdvance(dialog->windowTitle()) + 160);
    EXPECT_GT(dialog->width(), 200);
    EXPECT_TRUE(testing::cutTexts(dialog.get()).isEmpty());
    dialog->close();
}

// The texts that explain the pane, the lines that join the steps, and the example name as it
// will be written.
TEST_F(PaneFixture, ExplainsTheStepsAndJoinsTheirCards) {
    auto* add = find<QComboBox>("addWorkflowAction");
    emit add->activated(add->findData(int(Kind::sendTo)));
    ASSERT_EQ(kinds(), (std::vector<Kind>{Kind::copy, Kind::save, Kind::sendTo}));
    // Connectors stand between cards, so three steps have two.
    EXPECT_EQ(view->findChildren<QWidget*>("workflowStepConnector").size(), 2);
    EXPECT_TRUE(showsText(view, "Actions run from top to bottom."));
    EXPECT_TRUE(showsText(view, "Use {date}, {time}, {mode} and {counter} in the file name. Existing files are never replaced."));
    EXPECT_TRUE(showsText(view, "Seconds to wait so the app is ready."));
    EXPECT_FALSE(find<QWidget>("workflowNoActions")->isVisibleTo(view));
    EXPECT_TRUE(find<QLabel>("workflow.fileNameExample")->text().endsWith(".png"));

    emit find<QComboBox>("workflow.format")->activated(1);
    EXPECT_TRUE(find<QLabel>("workflow.fileNameExample")->text().endsWith(".jpeg"));

    // Removes from the bottom up, so the indices of the steps still to go do not shift.
    click("removeAction.2");
    click("removeAction.1");
    click("removeAction.0");
    ASSERT_TRUE(kinds().empty());
    // No event loop has run since the clicks, so old connectors must leave the widget tree within
    // the edit itself; ones merely waiting for deferred deletion would still be found.
    EXPECT_TRUE(view->findChildren<QWidget*>("workflowStepConnector").isEmpty());
    EXPECT_TRUE(find<QWidget>("workflowNoActions")->isVisibleTo(view));
    EXPECT_TRUE(showsText(view, "No actions yet. Use Add action below to build this workflow."));
}

TEST_F(PaneFixture, UndoPutsTheLastRemovalBackIntoItsOwnWorkflowUntilAnotherEditEndsIt) {
    const auto add = [this](Kind kind) {
        auto* popup = find<QComboBox>("addWorkflowAction");
        emit popup->activated(popup->findData(int(kind)));
    };
    // Gives copy, save, frame. Removing index 0 takes the copy, and removing index 1 of what is
    // left takes the frame, so only the frame is held for undo.
    add(Kind::frame);
    click("removeAction.0");
    click("removeAction.1");
    EXPECT_TRUE(find<QWidget>("undoRemoveAction")->isVisibleTo(view));
    // Only the last removal comes back, where it was.
    click("undoRemoveAction");
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::save, Kind::frame}));
    EXPECT_FALSE(find<QWidget>("undoRemoveAction")->isVisibleTo(view));
    // An add or a move ends the chance to undo.
    click("removeAction.1");
    add(Kind::copy);
    EXPECT_FALSE(find<QWidget>("undoRemoveAction")->isVisibleTo(view));
    add(Kind::frame);
    click("removeAction.2");
    EXPECT_TRUE(find<QWidget>("undoRemoveAction")->isVisibleTo(view));
    // Swaps save and copy. The frame removed just before stays gone, which the final list of two
    // steps confirms.
    click("moveActionDown.0");
    EXPECT_FALSE(find<QWidget>("undoRemoveAction")->isVisibleTo(view));
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::copy, Kind::save}));
    expectStoredForm();
}

TEST_F(PaneFixture, FrameStylesWithColoursShowTheirWellsAndStoreTheChosenColour) {
    auto* popup = find<QComboBox>("addWorkflowAction");
    emit popup->activated(popup->findData(int(Kind::frame)));
    const auto choosePreset = [this](ShareReadyFramePreset preset) {
        auto* presets = find<QComboBox>("workflow.framePreset");
        emit presets->activated(presets->findData(int(preset)));
    };
    choosePreset(ShareReadyFramePreset::gradient);
    EXPECT_NE(view->findChild<QPushButton*>("workflow.frameGradientStart"), nullptr);
    EXPECT_EQ(find("workflow.frameGradientEnd")->accessibleName(), "Gradient end colour");
    nextColour = QColor(10, 20, 30);
    click("workflow.frameGradientEnd");
    EXPECT_EQ(library().workflows.front().actions.back().frameGradientEnd.toQColor().rgb(), QColor(10, 20, 30).rgb());
    // No colour now stands for a cancelled prompt, and the click that follows must leave the
    // settings in their current form.
    nextColour.reset();
    click("workflow.frameGradientStart");
    expectStoredForm();
    choosePreset(ShareReadyFramePreset::custom);
    // Uses findChild directly because find() would report the expected absence as a failure.
    EXPECT_EQ(view->findChild<QPushButton*>("workflow.frameGradientStart"), nullptr);
    EXPECT_NE(view->findChild<QPushButton*>("workflow.frameColour"), nullptr);
    choosePreset(ShareReadyFramePreset::none);
    EXPECT_EQ(view->findChild<QPushButton*>("workflow.frameColour"), nullptr);
}

TEST_F(PaneFixture, AFrameStepPreviewsItsStyleOnTheMockCaptureWithinTheCard) {
    auto* popup = find<QComboBox>("addWorkflowAction");
    emit popup->activated(popup->findData(int(Kind::frame)));
    const auto preview = [this] {
        const auto views = view->findChildren<QWidget*>("workflow.framePreview");
        EXPECT_EQ(views.size(), 1);
        return views.isEmpty() ? nullptr : dynamic_cast<EditorFramePreviewImageView*>(views.front());
    };
    // Unframed, the mock capture itself, scaled down to the card's height.
    ASSERT_NE(preview(), nullptr);
    EXPECT_EQ(preview()->image(), WorkflowFramePreview::placeholder());
    // The card allows 516 by 190. For the 600 by 400 mock capture the height is the tighter limit,
    // with a factor of 190 / 400 = 0.475, so the width becomes 285.
    EXPECT_EQ(preview()->size(), QSize(285, 190));
    EXPECT_EQ(preview()->accessibleName(), "Share-ready frame preview");
    // Rounded corners: the corner pixels are cut, the edges' middles kept.
    const QRegion mask = preview()->mask();
    for (const QPoint& corner : {QPoint(0, 0), QPoint(1, 1), QPoint(284, 0), QPoint(0, 189), QPoint(283, 188)})
        EXPECT_FALSE(mask.contains(corner)) << corner.x() << "," << corner.y();
    for (const QPoint& edge : {QPoint(142, 0), QPoint(0, 95), QPoint(284, 95), QPoint(142, 189), QPoint(6, 6)})
        EXPECT_TRUE(mask.contains(edge)) << edge.x() << "," << edge.y();
    auto* presets = find<QComboBox>("workflow.framePreset");
    emit presets->activated(presets->findData(int(ShareReadyFramePreset::gradient)));
    ASSERT_NE(preview(), nullptr);
    // Renders the same configuration independently and compares whole images, so the preview must
    // come from the real frame rendering and not an approximation.
    EXPECT_EQ(preview()->image(), *ShareReadyFrameConfiguration{ShareReadyFramePreset::gradient}.render(
                                       makeImageRef(WorkflowFramePreview::placeholder())));
    EXPECT_EQ(preview()->size(), WorkflowFramePreview::fittedSize(preview()->image().size()));
    EXPECT_LE(preview()->width(), 516);
    EXPECT_LE(preview()->height(), 190);
}

TEST(WorkflowFramePreview, MockCaptureIsDrawnFromTheBottomLeftAndFitsCardsWithoutGrowing) {
    const QImage& image = WorkflowFramePreview::placeholder();
    ASSERT_EQ(image.size(), QSize(600, 400));
    // Turns a white level from 0 to 1 into an 8-bit channel, for example 0.92 to 234.6 and so 235.
    const auto grey = [](double white) { return qRound(white * 255); };
    EXPECT_EQ(qRed(image.pixel(300, 10)), grey(0.92)) << "title bar along the top";
    // The drawing counts y from the bottom while QImage counts from the top, so a point 7 above a
    // line at 310 is row 400 - 310 - 7 = 83.
    EXPECT_EQ(qRed(image.pixel(45, 400 - 310 - 7)), grey(0.82)) << "first line of text";
    EXPECT_EQ(qRed(image.pixel(500, 400 - 310 - 7)), grey(0.98)) << "past the first line's end";
    const QColor block = image.pixelColor(300, 400 - 130);
    EXPECT_GT(block.blue(), block.red()) << "translucent blue block near the bottom";
    EXPECT_EQ(image.pixelColor(300, 395).red(), grey(0.98));
    // The tighter limit wins: 2000 by 300 scales by 516 / 2000 = 0.258 to 516 by 77. A size that
    // already fits is not enlarged, and one without area gives the default QSize, which is invalid
    // and not 0 by 0.
    for (const auto& [size, fitted] : std::vector<std::pair<QSize, QSize>>{
             {{600, 400}, {285, 190}}, {{2000, 300}, {516, 77}}, {{100, 50}, {100, 50}}, {{0, 10}, {}}})
        EXPECT_EQ(WorkflowFramePreview::fittedSize(size), fitted) << size.width() << "x" << size.height();
}

TEST(WorkflowStepVocabulary, SummarisesEachStepsSettings) {
    const auto step = [](Kind kind, const std::function<void(CaptureWorkflowAction&)>& edit = {}) {
        CaptureWorkflowAction action(kind);
        if (edit) edit(action);
        return WorkflowStepVocabulary::summary(action);
    };
    // An aspect alone does not count as a frame: with no preset chosen the summary still says
    // there is none.
    EXPECT_EQ(step(Kind::frame, [](auto& a) { a.frameAspect = int(ShareReadyFrameAspect::square); }), "No frame or mockup");
    EXPECT_EQ(step(Kind::save, [](auto& a) {
                  a.folderPath = QDir::homePath() + "/Shots";
                  a.format = "jpeg";
                  a.saveAtOneX = true;
              }),
              "JPEG to ~/Shots · 1×");
    EXPECT_EQ(step(Kind::openApp, [](auto& a) { a.appPath = ""; a.opensSavedFile = false; }), "No app chosen");
    EXPECT_EQ(step(Kind::openApp, [](auto& a) { a.appPath.reset(); }), "Opens the saved file in its default app");
    EXPECT_EQ(step(Kind::sendTo, [](auto& a) { a.asksForTarget = false; a.pasteDelay = 1; }), "Waits 1 s, then pastes");
    // A whole number of seconds is written without decimals, a fraction with one. The expected
    // text goes through QLocale because the decimal separator depends on the locale.
    EXPECT_EQ(step(Kind::sendTo, [](auto& a) { a.asksForTarget = false; a.pasteDelay = 0.2; }),
              "Waits " + QLocale().toString(0.2, 'f', 1) + " s, then pastes");
    EXPECT_EQ(step(Kind::copyPath), "Copies the saved file's path");
}

} // namespace
} // namespace zentrope
