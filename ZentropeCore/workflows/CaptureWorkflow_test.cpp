/*
 * Checks the step-order rule of a capture workflow, the edits that must respect it, and the values
 * a single step derives from its stored fields. Most cases build steps with step() and ask
 * CaptureWorkflow to accept or refuse them; a refused edit must leave the list as it was. The
 * later tests use CaptureWorkflowAction alone, for its defaults, its fallbacks on unusable stored
 * values and its paste-delay steps.
 */
#include "CaptureWorkflow.h"

#include <QDir>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

using Kind = CaptureWorkflowActionKind;

// The flag reaches just openApp (opensSavedFile) and sendTo (asksForTarget); for other kinds it is
// ignored, so step(Kind::copy) and step(Kind::copy, false) give the same step.
CaptureWorkflowAction step(Kind kind, bool flag = true) {
    CaptureWorkflowAction action(kind);
    if (kind == Kind::openApp) action.opensSavedFile = flag;
    if (kind == Kind::sendTo) action.asksForTarget = flag;
    return action;
}

// A step may depend on what stands above it: sendTo without asking needs a copy or copyPath, while
// copyPath, revealInFinder and an openApp that opens the saved file need a save. Order counts as
// well as presence, so reveal followed by save is refused. The streamed index tells which row
// failed.
TEST(CaptureWorkflow, OrderRuleTable) {
    struct Case {
        std::vector<CaptureWorkflowAction> actions;
        bool valid;
    };
    const Case cases[] = {
        {{}, true},
        {{step(Kind::copy), step(Kind::sendTo, false)}, true},
        {{step(Kind::sendTo, false)}, false},
        {{step(Kind::sendTo, true)}, true},
        {{step(Kind::save), step(Kind::copyPath), step(Kind::sendTo, false)}, true},
        {{step(Kind::openApp, false)}, true},
        {{step(Kind::openApp, true)}, false},
        {{step(Kind::save), step(Kind::openApp, true)}, true},
        {{step(Kind::revealInFinder), step(Kind::save)}, false},
        {{step(Kind::copyPath)}, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(CaptureWorkflow::isValid(cases[i].actions), cases[i].valid) << i;
}

TEST(CaptureWorkflow, EditsAreRefusedWhenTheyBreakTheOrder) {
    CaptureWorkflow workflow;
    workflow.actions = {step(Kind::save), step(Kind::revealInFinder)};
    // Moving the save down would put the reveal above it, and moving it up would leave the list;
    // both are refused.
    EXPECT_FALSE(workflow.moveAction(0, 1));
    EXPECT_FALSE(workflow.moveAction(0, -1));
    EXPECT_FALSE(workflow.canRemoveAction(0));
    EXPECT_FALSE(workflow.removeAction(0));
    EXPECT_EQ(workflow.actions.size(), 2u);
    // With two steps the insert positions run from 0 to 2, where 2 appends; -1 and 3 lie outside.
    EXPECT_FALSE(workflow.insertAction(step(Kind::copy), -1));
    EXPECT_FALSE(workflow.insertAction(step(Kind::copy), 3));
    EXPECT_TRUE(workflow.insertAction(step(Kind::copy), 2));
    EXPECT_EQ(workflow.actions.back().kind, Kind::copy);
    EXPECT_TRUE(workflow.removeAction(1));
    CaptureWorkflow copyOnly;
    copyOnly.actions = {step(Kind::copy)};
    // The edit would leave a copyPath with no save above it, so the step must still be a copy
    // afterwards.
    EXPECT_FALSE(copyOnly.updateAction(0, [](CaptureWorkflowAction& a) { a.kind = Kind::copyPath; }));
    EXPECT_EQ(copyOnly.actions.front().kind, Kind::copy);

    CaptureWorkflow noSave;
    noSave.actions = {step(Kind::copy)};
    EXPECT_FALSE(noSave.canAdd(Kind::copyPath));
    EXPECT_FALSE(noSave.add(Kind::copyPath));
    // Without a Save, a new Open app only brings up the application, so it is accepted.
    EXPECT_TRUE(noSave.add(Kind::openApp));
    EXPECT_FALSE(noSave.actions.back().opensSavedFile);
    EXPECT_TRUE(noSave.add(Kind::save));
    EXPECT_TRUE(noSave.add(Kind::openApp));
    // The same add now follows a save, so the new step starts out opening the saved file.
    EXPECT_TRUE(noSave.actions.back().opensSavedFile);
}

// No more steps than a stored workflow keeps when it is read again.
TEST(CaptureWorkflow, TakesNoMoreStepsThanAStoredOneKeeps) {
    CaptureWorkflow workflow;
    workflow.actions.assign(CaptureWorkflow::maximumSteps, step(Kind::copy));
    EXPECT_FALSE(workflow.canAdd(Kind::copy));
    EXPECT_FALSE(workflow.add(Kind::copy));
    EXPECT_FALSE(workflow.insertAction(step(Kind::copy), 0));
    EXPECT_EQ(workflow.actions.size(), CaptureWorkflow::maximumSteps);
    // One removal makes room for exactly one more step.
    EXPECT_TRUE(workflow.removeAction(0));
    EXPECT_TRUE(workflow.add(Kind::copy));
}

TEST(CaptureWorkflowAction, DefaultsAndDerivedViews) {
    EXPECT_TRUE(CaptureWorkflowAction(Kind::sendTo).asksForTarget);
    EXPECT_FALSE(CaptureWorkflowAction(Kind::copy).asksForTarget);
    EXPECT_EQ(CaptureWorkflowAction(Kind::copy).pasteDelay, 0.2);
    CaptureWorkflowAction save(Kind::save);
    // "jpg" is not a stored format name, so it falls back to PNG; "jpeg" is one.
    save.format = "jpg";
    EXPECT_EQ(save.imageFormat(), SavedImageFormat::png);
    save.format = "jpeg";
    EXPECT_EQ(save.imageFormat(), SavedImageFormat::jpeg);
    // A preset number with no matching style reads as no frame.
    save.framePreset = 9;
    EXPECT_EQ(save.frameConfiguration().preset, ShareReadyFramePreset::none);
}

TEST(CaptureWorkflowAction, FolderPathsNeverLandInTheWorkingDirectory) {
    CaptureWorkflowAction save(Kind::save);
    const QString fallback = CaptureWorkflowAction::defaultFolderURL();
    EXPECT_TRUE(fallback.endsWith("/Zentrope"));
    // Null, bare relative and dot-relative paths would resolve against the working directory, so
    // they give the default folder.
    for (const QString& path : {QString(), QString("relative/folder"), QString("./x")}) {
        save.folderPath = path;
        EXPECT_EQ(save.folderURL(), fallback) << path.toStdString();
    }
    save.folderPath = "~/Shots";
    EXPECT_EQ(save.folderURL(), QDir::homePath() + "/Shots");
    save.folderPath = "/tmp/shots";
    EXPECT_EQ(save.folderURL(), "/tmp/shots");
}

// The step size depends on direction at the boundary: 1.0 goes up by a half to 1.5 but down by a
// tenth to 0.9. Values off the grid snap to it, so 1.2 becomes 1.5 or 1.0, and results stop at 0
// and 10.
TEST(CaptureWorkflowAction, PasteDelaySteps) {
    struct Case {
        double from;
        bool up;
        double to;
    };
    const Case cases[] = {{0.2, true, 0.3},  {1.0, true, 1.5},  {1.2, true, 1.5},   {9.8, true, 10.0}, {10, true, 10},
                          {1.2, false, 1.0}, {1.0, false, 0.9}, {0.1, false, 0.0}, {10.3, false, 10.0}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(CaptureWorkflowAction::steppedPasteDelay(c.from, c.up), c.to) << c.from << (c.up ? " up" : " down");
}

} // namespace
} // namespace zentrope
