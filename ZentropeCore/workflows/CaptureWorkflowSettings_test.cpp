/*
 * Checks the workflow settings against a fresh MemoryUserDefaults, and the library's naming and
 * selection rules without a store. The settings tests plant raw documents under the keys, read
 * them through CaptureWorkflowSettings, then look at the returned library and at what the read
 * left in the store. Both matter, because a read may migrate, repair or replace the stored value.
 */
#include "CaptureWorkflowSettings.h"

#include "MemoryUserDefaults.h"
#include "SendToSettings.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

using Kind = CaptureWorkflowActionKind;

TEST(CaptureWorkflowSettings, FirstReadStoresTheDefaultOrMigratesTheOlderSetting) {
    auto defaults = std::make_shared<platform::MemoryUserDefaults>();
    CaptureWorkflowSettings settings(defaults);
    const CaptureWorkflowLibrary fresh = settings.captureWorkflows();
    ASSERT_EQ(fresh.workflows.size(), 1u);
    EXPECT_EQ(fresh.selectedID, fresh.workflows[0].id);
    EXPECT_EQ(fresh.workflows[0].actions, CaptureWorkflow::defaultActions());
    // The first read stored its default, so the second parses that document and gets the same
    // workflow, id included.
    EXPECT_EQ(settings.captureWorkflows(), fresh);

    auto older = std::make_shared<platform::MemoryUserDefaults>();
    // The older document holds nothing but a template, yet the migrated workflow has two actions,
    // and the template lands on the second.
    older->setValue(CaptureWorkflowSettings::captureWorkflowKey, QByteArray(R"({"fileNameTemplate":"X"})"));
    const CaptureWorkflowLibrary migrated = CaptureWorkflowSettings(older).captureWorkflows();
    ASSERT_EQ(migrated.workflows.size(), 1u);
    EXPECT_EQ(migrated.workflows[0].actions.size(), 2u);
    EXPECT_EQ(migrated.workflows[0].actions[1].fileNameTemplate, "X");
    // The migration saves through setCaptureWorkflows, which drops the older key once the new
    // document is written.
    EXPECT_FALSE(older->value(CaptureWorkflowSettings::captureWorkflowKey).isValid());
    EXPECT_TRUE(older->value(CaptureWorkflowSettings::captureWorkflowsKey).isValid());
}

TEST(CaptureWorkflowSettings, DocumentsReadLeniently) {
    auto defaults = std::make_shared<platform::MemoryUserDefaults>();
    CaptureWorkflowSettings settings(defaults);
    // An empty list is a complete reading, not a missing one: it must come back empty instead of
    // being replaced by the default.
    defaults->setValue(CaptureWorkflowSettings::captureWorkflowsKey, QByteArray(R"({"workflows":[]})"));
    EXPECT_TRUE(settings.captureWorkflows().workflows.empty());
    // Unchanged bytes show that a complete reading is not written back.
    EXPECT_EQ(defaults->value(CaptureWorkflowSettings::captureWorkflowsKey).toByteArray(), R"({"workflows":[]})");
    defaults->setValue(CaptureWorkflowSettings::captureWorkflowsKey,
                       QByteArray(R"({"workflows":[{"name":"A"}],"selectedID":"6F9619FF-8B86-D011-B42D-00C04FC964FF"})"));
    // An entry with nothing but a name is still a workflow. The selectedID is a valid id that
    // belongs to no workflow, so the choices mark none.
    const CaptureWorkflowLibrary stray = settings.captureWorkflows();
    EXPECT_EQ(stray.workflows[0].name, "A");
    EXPECT_FALSE(stray.choices().markedID);
}

// One entry that is not a workflow once replaced every workflow with the default and forgot
// their Send to choices. The readable ones stay, with their memories, and the stored value is
// kept aside before the document is written without the unreadable entry.
TEST(CaptureWorkflowSettings, UnreadableEntriesAreSetAsideAndTheRestKept) {
    auto defaults = std::make_shared<platform::MemoryUserDefaults>();
    CaptureWorkflowSettings settings(defaults);
    CaptureWorkflowLibrary library({CaptureWorkflow("A"), CaptureWorkflow("B"), CaptureWorkflow("C")}, std::nullopt);
    // Selecting B, not the first, shows that the selection survives the repair too.
    library.selectedID = library.workflows[1].id;
    for (const CaptureWorkflow& workflow : library.workflows)
        SendToSettings(defaults).setSendToMemory({std::nullopt, {"app:" + workflow.name}}, workflow.id);
    nlohmann::json document = nlohmann::json::parse(library.document().toStdString());
    // The number 3 goes in at index 1, giving A, 3, B, C, so readable entries on both sides of the
    // bad one must survive.
    document["workflows"].insert(document["workflows"].begin() + 1, 3);
    const QByteArray stored = QByteArray::fromStdString(document.dump());
    defaults->setValue(CaptureWorkflowSettings::captureWorkflowsKey, stored);

    EXPECT_EQ(settings.captureWorkflows(), library);
    // The value set aside is the exact bytes that were stored, bad entry included, not a rewritten
    // form.
    EXPECT_EQ(defaults->value(CaptureWorkflowSettings::unreadableCaptureWorkflowsKey).toByteArray(), stored);
    EXPECT_EQ(defaults->value(CaptureWorkflowSettings::captureWorkflowsKey).toByteArray(), library.document());
    // The repair also prunes Send to memories, so it must pass the ids of all three surviving
    // workflows.
    for (const CaptureWorkflow& workflow : library.workflows)
        EXPECT_EQ(SendToSettings(defaults).sendToMemory(workflow.id).recents, QStringList{"app:" + workflow.name});
    // The repaired document now reads as complete and gives the same library again.
    EXPECT_EQ(settings.captureWorkflows(), library);
}

TEST(CaptureWorkflowSettings, WhatCannotBeReadIsKeptAsideBeforeTheDefaultReplacesIt) {
    // Three ways to end with no workflow: text that is not JSON, an object where the list belongs,
    // and a list without one readable entry.
    const QByteArray cases[] = {"not json", R"({"workflows":{}})", R"({"workflows":[3,"x"]})"};
    for (const QByteArray& stored : cases) {
        // A new store for each case, so that a value set aside by one cannot satisfy the check of
        // the next.
        auto defaults = std::make_shared<platform::MemoryUserDefaults>();
        defaults->setValue(CaptureWorkflowSettings::captureWorkflowsKey, stored);
        const CaptureWorkflowLibrary library = CaptureWorkflowSettings(defaults).captureWorkflows();
        // One workflow is the default library, since no older setting is stored to migrate.
        EXPECT_EQ(library.workflows.size(), 1u) << stored.constData();
        EXPECT_EQ(defaults->value(CaptureWorkflowSettings::unreadableCaptureWorkflowsKey).toByteArray(), stored);
    }
}

TEST(CaptureWorkflowSettings, ReadsAtMostTheMaximumOfWorkflows) {
    auto defaults = std::make_shared<platform::MemoryUserDefaults>();
    CaptureWorkflowLibrary library({}, std::nullopt);
    // Five more than the maximum, so the read has to drop some.
    for (std::size_t i = 0; i < CaptureWorkflowLibrary::maximumWorkflows + 5; ++i) library.add();
    defaults->setValue(CaptureWorkflowSettings::captureWorkflowsKey, library.document());
    const CaptureWorkflowLibrary read = CaptureWorkflowSettings(defaults).captureWorkflows();
    ASSERT_EQ(read.workflows.size(), CaptureWorkflowLibrary::maximumWorkflows);
    // The first workflows are kept in order and the surplus is cut from the end.
    EXPECT_EQ(read.workflows.back(), library.workflows[CaptureWorkflowLibrary::maximumWorkflows - 1]);
    // Cutting makes the reading incomplete, so the whole document is set aside. This holds while
    // it stays within the 256 KiB that keepAside accepts.
    EXPECT_EQ(defaults->value(CaptureWorkflowSettings::unreadableCaptureWorkflowsKey).toByteArray(), library.document());
}

TEST(CaptureWorkflowSettings, SavingPrunesSendToMemoriesAndCounterGrows) {
    auto defaults = std::make_shared<platform::MemoryUserDefaults>();
    CaptureWorkflowSettings settings(defaults);
    CaptureWorkflowLibrary library = settings.captureWorkflows();
    // Changes the local library only; the store learns of the second workflow at the next save.
    const CaptureWorkflow second = library.add();
    SendToSettings(defaults).setSendToMemory({std::nullopt, {"app:x"}}, second.id);
    settings.setCaptureWorkflows(library);
    // The saved library contains the second workflow, so the prune leaves its memory alone.
    EXPECT_FALSE(SendToSettings(defaults).sendToMemory(second.id).recents.isEmpty());
    library.remove(second.id);
    settings.setCaptureWorkflows(library);
    // The memory goes with the save, not with the remove, which has no access to the store.
    EXPECT_TRUE(SendToSettings(defaults).sendToMemory(second.id).recents.isEmpty());

    // No counter is stored yet and that reads as 0, so the first number handed out is 1.
    EXPECT_EQ(settings.nextCaptureWorkflowCounter(), 1);
    EXPECT_EQ(settings.nextCaptureWorkflowCounter(), 2);
}

TEST(CaptureWorkflowLibrary, NamesStayUniqueAndShort) {
    CaptureWorkflowLibrary library({}, std::nullopt);
    CaptureWorkflow daily("Workflow");
    library.workflows = {daily, CaptureWorkflow("workflow 2")};
    // Names are compared without regard to case: "workflow 2" already takes "Workflow 2", so the
    // next free number is 3.
    EXPECT_EQ(library.add().name, "Workflow 3");
    // rename returns the name as stored, here with the surrounding whitespace trimmed.
    EXPECT_EQ(library.rename(daily.id, "  Daily \n"), "Daily");
    EXPECT_EQ(library.duplicate(daily.id)->name, "Daily 2");
    // The copy goes directly after its original, at index 1.
    EXPECT_EQ(library.workflows[1].name, "Daily 2");
    // A workflow's own name does not count as taken; otherwise this change of case would get a
    // number.
    EXPECT_EQ(library.rename(daily.id, "DAILY"), "DAILY");
    // A blank name falls back to "Workflow", which is free again since the first rename.
    EXPECT_EQ(library.rename(daily.id, "   "), "Workflow");
    EXPECT_EQ(library.rename(daily.id, QString(45, 'x')), QString(40, 'x'));
    // Forty user-perceived characters, not forty code units.
    EXPECT_EQ(library.rename(daily.id, QString::fromUtf8("👍🏽").repeated(45))->size(), QString::fromUtf8("👍🏽").size() * 40);
    // An id that no workflow has gives an empty result.
    EXPECT_FALSE(library.rename(QUuid::createUuid(), "x"));

    library.selectedID = daily.id;
    // Choosing an unknown id fails and leaves the selection where it was.
    EXPECT_FALSE(library.choose(QUuid::createUuid()));
    EXPECT_EQ(library.selectedID, daily.id);
    library.remove(daily.id);
    // Other workflows remain, but removing the selected one clears the selection and does not move
    // it to a neighbour.
    EXPECT_FALSE(library.selectedID);
}

} // namespace
} // namespace zentrope
