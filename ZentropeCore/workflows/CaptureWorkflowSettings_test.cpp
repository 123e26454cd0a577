#include "CaptureWorkflowSettings.h"

#include "MemoryUserDefaults.h"
#include "SendToSettings.h"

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
    EXPECT_EQ(settings.captureWorkflows(), fresh);

    auto older = std::make_shared<platform::MemoryUserDefaults>();
    older->setValue(CaptureWorkflowSettings::captureWorkflowKey, QByteArray(R"({"fileNameTemplate":"X"})"));
    const CaptureWorkflowLibrary migrated = CaptureWorkflowSettings(older).captureWorkflows();
    ASSERT_EQ(migrated.workflows.size(), 1u);
    EXPECT_EQ(migrated.workflows[0].actions.size(), 2u);
    EXPECT_EQ(migrated.workflows[0].actions[1].fileNameTemplate, "X");
    EXPECT_FALSE(older->value(CaptureWorkflowSettings::captureWorkflowKey).isValid());
    EXPECT_TRUE(older->value(CaptureWorkflowSettings::captureWorkflowsKey).isValid());
}

TEST(CaptureWorkflowSettings, DocumentsReadLeniently) {
    auto defaults = std::make_shared<platform::MemoryUserDefaults>();
    CaptureWorkflowSettings settings(defaults);
    defaults->setValue(CaptureWorkflowSettings::captureWorkflowsKey, QByteArray(R"({"workflows":[]})"));
    EXPECT_TRUE(settings.captureWorkflows().workflows.empty());
    EXPECT_EQ(defaults->value(CaptureWorkflowSettings::captureWorkflowsKey).toByteArray(), R"({"workflows":[]})");
    defaults->setValue(CaptureWorkflowSettings::captureWorkflowsKey,
                       QByteArray(R"({"workflows":[{"name":"A"}],"selectedID":"6F9619FF-8B86-D011-B42D-00C04FC964FF"})"));
    const CaptureWorkflowLibrary stray = settings.captureWorkflows();
    EXPECT_EQ(stray.workflows[0].name, "A");
    EXPECT_FALSE(stray.choices().markedID);
    defaults->setValue(CaptureWorkflowSettings::captureWorkflowsKey, QByteArray(R"({"workflows":[{"name":"A"},3]})"));
    EXPECT_EQ(settings.captureWorkflows().workflows[0].name, CaptureWorkflow::defaultName());
}

TEST(CaptureWorkflowSettings, SavingPrunesSendToMemoriesAndCounterGrows) {
    auto defaults = std::make_shared<platform::MemoryUserDefaults>();
    CaptureWorkflowSettings settings(defaults);
    CaptureWorkflowLibrary library = settings.captureWorkflows();
    const CaptureWorkflow second = library.add();
    SendToSettings(defaults).setSendToMemory({std::nullopt, {"app:x"}}, second.id);
    settings.setCaptureWorkflows(library);
    EXPECT_FALSE(SendToSettings(defaults).sendToMemory(second.id).recents.isEmpty());
    library.remove(second.id);
    settings.setCaptureWorkflows(library);
    EXPECT_TRUE(SendToSettings(defaults).sendToMemory(second.id).recents.isEmpty());

    EXPECT_EQ(settings.nextCaptureWorkflowCounter(), 1);
    EXPECT_EQ(settings.nextCaptureWorkflowCounter(), 2);
}

TEST(CaptureWorkflowLibrary, NamesStayUniqueAndShort) {
    CaptureWorkflowLibrary library({}, std::nullopt);
    CaptureWorkflow daily("Workflow");
    library.workflows = {daily, CaptureWorkflow("workflow 2")};
    EXPECT_EQ(library.add().name, "Workflow 3");
    EXPECT_EQ(library.rename(daily.id, "  Daily \n"), "Daily");
    EXPECT_EQ(library.duplicate(daily.id)->name, "Daily 2");
    EXPECT_EQ(library.workflows[1].name, "Daily 2");
    EXPECT_EQ(library.rename(daily.id, "DAILY"), "DAILY");
    EXPECT_EQ(library.rename(daily.id, "   "), "Workflow");
    EXPECT_EQ(library.rename(daily.id, QString(45, 'x')), QString(40, 'x'));
    // Forty user-perceived characters, not forty code units.
    EXPECT_EQ(library.rename(daily.id, QString::fromUtf8("👍🏽").repeated(45))->size(), QString::fromUtf8("👍🏽").size() * 40);
    EXPECT_FALSE(library.rename(QUuid::createUuid(), "x"));

    library.selectedID = daily.id;
    EXPECT_FALSE(library.choose(QUuid::createUuid()));
    EXPECT_EQ(library.selectedID, daily.id);
    library.remove(daily.id);
    EXPECT_FALSE(library.selectedID);
}

} // namespace
} // namespace zentrope
