/*
 * Covers the keys, titles and picker rows of single targets, and the order in which the list
 * arranges them. The list tests build sessions and applications by hand and compare the result by
 * position, so the sort order, the pinned part and the tie rules all show in the indices.
 */
#include "SendToList.h"

#include <QDir>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

AgentSession agent(QString name, QString folder) { return {std::move(name), QUrl::fromLocalFile(folder)}; }

QStringList titles(const SendToList& list) {
    QStringList result;
    for (const auto& target : list.targets) result << target.title();
    return result;
}

TEST(SendToTarget, MemoryKeys) {
    AgentSession withID = agent("Codex", "/p/shop");
    withID.sessionIdentifier = "tern:4";
    // A session identifier replaces the folder and name in the key; without one, those two make it
    // up. Applications likewise prefer their identifier to their name.
    EXPECT_EQ(SendToTarget(withID).memoryKey(), "agent:id:tern:4");
    EXPECT_EQ(SendToTarget(agent("Codex", "/p/shop")).memoryKey(), "agent:/p/shop|Codex");
    EXPECT_EQ(SendToTarget(RunningApp{"Notes"}).memoryKey(), "app:Notes");
    EXPECT_EQ(SendToTarget(RunningApp{"Notes", QString("org.gnome.Notes")}).memoryKey(), "app:org.gnome.Notes");
    EXPECT_EQ(SendToTarget(agent("Codex", "/p/shop")).title(), "shop · Codex");
}

TEST(SendToList, SortsByTitleWithNumbersByValueAndLeavesOutHostApplications) {
    AgentSession hosted = agent("Codex", "/p/a");
    // Spelled with "./" on purpose: the application below has the plain path and must still be
    // recognised as the host.
    hosted.hostURL = QUrl::fromLocalFile("/apps/./terminal.desktop");
    const std::vector<RunningApp> apps{{"Terminal", QString("terminal"), QUrl::fromLocalFile("/apps/terminal.desktop"), 1},
                                       {"Build 10", {}, {}, 2},
                                       {"build 2", {}, {}, 3},
                                       {"a · Codex", {}, {}, 4}};
    const auto list = SendToList::make({hosted}, apps, {});
    // Terminal is gone as the host, and 2 comes before 10 by value, whatever the case of "build".
    EXPECT_EQ(titles(list), (QStringList{"a · Codex", "a · Codex", "build 2", "Build 10"}));
    // The session and an application share the title "a · Codex"; the session has to come first.
    EXPECT_EQ(list.targets[0].kind(), SendToTarget::Kind::agent);
    EXPECT_EQ(list.pinnedCount, 0u);
}

TEST(SendToList, PinsOneTargetPerRememberedKeyPreferringHostedSessions) {
    AgentSession bare = agent("Codex", "/p/shop");
    AgentSession hosted = bare;
    hosted.hostName = "Terminal";
    // Neither the host name nor the thread title enters the memory key, so both sessions answer to
    // "agent:/p/shop|Codex".
    hosted.threadTitle = "z";
    const std::vector<RunningApp> apps{{"Editor", QString("editor"), {}, 7}, {"Editor", QString("editor"), {}, 8}};
    SendToMemory memory;
    // The last key matches nothing and takes up no pinned place, so three keys give two pinned
    // targets.
    memory.recents = {"app:editor", "agent:/p/shop|Codex", "app:gone"};
    const auto list = SendToList::make({bare, hosted}, apps, memory);
    ASSERT_EQ(list.pinnedCount, 2u);
    EXPECT_EQ(list.targets[0], SendToTarget(apps[0]));
    EXPECT_EQ(list.targets[1], SendToTarget(hosted));
    // Two pinned, plus the second Editor and the bare session, which share keys with pinned
    // targets but are still listed.
    EXPECT_EQ(list.targets.size(), 4u);
    EXPECT_EQ(list.targets[2], SendToTarget(apps[1]));

    EXPECT_EQ(list.openingChip(SendToTarget::Kind::app), SendToTarget::Kind::app);
    // No application is listed here, so the remembered kind is not used.
    EXPECT_EQ(SendToList::make({bare}, {}, {}).openingChip(SendToTarget::Kind::app), std::nullopt);
    EXPECT_EQ(list.openingChip(std::nullopt), std::nullopt);
}

TEST(SendToTarget, PickerRows) {
    AgentSession session = agent("Codex", QDir::homePath() + "/shop");
    const auto row = SendToTarget(session).pickerItem(true, [](const QUrl&) { return QIcon(); });
    // The home folder is shortened to "~" in the row, while the tooltip keeps the full path.
    EXPECT_EQ(row.detail, "~/shop");
    EXPECT_EQ(row.toolTip, QDir::homePath() + "/shop");
    EXPECT_EQ(row.category, 0);
    EXPECT_TRUE(row.pinned);
    EXPECT_TRUE(row.searchText.endsWith(" Agent"));
    // The icon function is empty, and calling an empty std::function throws, so an application
    // without a bundle URL must not ask for an icon.
    const auto app = SendToTarget(RunningApp{"Notes", QString("org.gnome.Notes")}).pickerItem(false, {});
    EXPECT_EQ(app.searchText, "Notes org.gnome.Notes App");
    EXPECT_EQ(app.toolTip, std::nullopt);
    EXPECT_EQ(app.category, 1);
}

} // namespace
} // namespace zentrope
