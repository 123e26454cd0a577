/*
 * Runs the real picker on in-memory settings and checks what is remembered from one opening to the
 * next. The fixture's settings live for a whole test, so a second opening sees what the first one
 * saved. Each completion is appended to one vector, closings without a choice included, which lets
 * a test count them.
 */
#include "SendToPicker.h"

#include "FakeGlobalButtonMonitor.h"
#include "MemoryUserDefaults.h"
#include "SearchPicker.h"
#include "SendToSettings.h"

#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

class SendToPickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to be in place before a picker opens, so that it gets the fake monitor; the teardown
        // resets the factory so that later tests do not inherit it.
        platform::GlobalButtonMonitor::setFactory([] { return std::make_unique<platform::FakeGlobalButtonMonitor>(); });
    }
    void TearDown() override { platform::GlobalButtonMonitor::setFactory(nullptr); }

    void open(const QUuid& workflow) {
        SendToPicker::choose(workflow, agents, apps, std::nullopt, [this](std::optional<SendToTarget> t) { chosen.push_back(t); },
                             settings, [](const QUrl&) { return QIcon(); });
    }
    std::shared_ptr<SearchPicker> picker() const { return SearchPicker::active(); }

    std::shared_ptr<SendToSettings> settings = std::make_shared<SendToSettings>(std::make_shared<platform::MemoryUserDefaults>());
    std::vector<AgentSession> agents{{"Codex", QUrl::fromLocalFile("/p/shop")}};
    std::vector<RunningApp> apps{{"Editor", QString("editor"), {}, 5}, {"Notes", QString("notes"), {}, 6}};
    std::vector<std::optional<SendToTarget>> chosen;
    QUuid workflow = QUuid::createUuid();
};

TEST_F(SendToPickerTest, AChoiceIsRememberedAndPinnedNextTime) {
    open(workflow);
    ASSERT_TRUE(picker());
    EXPECT_EQ(SendToPicker::labels().categories, (QStringList{"Agents", "Apps"}));
    // The search narrows the rows to Notes, so Return picks it without moving the selection.
    picker()->search("notes");
    QTest::keyClick(picker()->list(), Qt::Key_Return);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0], SendToTarget(apps[1]));
    EXPECT_EQ(settings->sendToMemory(workflow).recents, QStringList{"app:notes"});

    open(workflow);
    const auto first = picker();
    // Notes now leads although Editor sorts before it, because its key was remembered.
    ASSERT_EQ(first->visibleIndices().front(), 0);
    EXPECT_EQ(first->list()->item(0)->text(), "Notes");
    // Another workflow keeps its own memory.
    open(QUuid::createUuid());
    // Opening a picker closes the one still open, whose completion then reports no choice: one
    // result from the first picker, one from the second.
    EXPECT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen.back(), std::nullopt);
    EXPECT_EQ(picker()->list()->item(0)->text(), "Editor");
    // Closes the last picker so that it does not stay active into the next test.
    picker()->handle(SearchPicker::Key::cancel);
}

TEST_F(SendToPickerTest, TheChipIsSavedAsItChangesAndOpensNextTime) {
    open(workflow);
    picker()->stepCategory(1);
    // Two steps from "All": first to Agents, then to Apps.
    picker()->stepCategory(1);
    picker()->handle(SearchPicker::Key::cancel);
    // The chip is kept although the picker was cancelled, and the recents stay empty because
    // nothing was chosen.
    EXPECT_EQ(settings->sendToMemory(workflow), (SendToMemory{SendToTarget::Kind::app, {}}));
    open(workflow);
    EXPECT_EQ(picker()->category(), 1);
    picker()->handle(SearchPicker::Key::cancel);
    // With no sessions left, the remembered Agents chip would show an empty list, so the picker
    // opens on "All".
    agents.clear();
    settings->setSendToMemory({SendToTarget::Kind::agent, {}}, workflow);
    open(workflow);
    EXPECT_EQ(picker()->category(), std::nullopt);
    picker()->handle(SearchPicker::Key::cancel);
}

} // namespace
} // namespace zentrope
