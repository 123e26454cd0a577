/*
 * Checks the Tern pane lookup without a running Tern. Literal JSON goes straight into the parsers,
 * and a fake process runner then stands behind load and focus, recording the argument lists it
 * receives.
 */
#include "TernPanes.h"

#include "FakeProcesses.h"
#include "Workspace.h"

#include <gtest/gtest.h>

namespace zentrope {
namespace {

using Block = TernPanes::Block;

TEST(TernPanes, BlocksAndTheirPaneTitles) {
    // Block 1 is titled with an agent's name and takes the label "Tern tab 2"; block 3 loses its
    // symbol and blanks. Block 5 has no title, and its tab's name is empty once cleaned, so it
    // becomes "Work tab 0". The others drop out: not live, no identifier, or a "tern." program.
    const QByteArray ls = R"({"sessions":[
        {"tabs":[{"number":2,"blocks":[{"id":1,"title":"Claude"},{"id":2,"live":false},{"title":"no id"}]}]},
        {"name":"Work","tabs":[{"name":"  build ","blocks":[{"id":3,"title":" \uE0A0 deploy\t"},{"id":4,"program":"tern.help"}]},
                                {"name":"\uE0B0 ","blocks":[{"id":5,"title":""}]}]}]})";
    EXPECT_EQ(TernPanes::blocks(ls), (std::vector<Block>{{"1", "Tern tab 2"}, {"3", "deploy"}, {"5", "Work tab 0"}}));
    EXPECT_TRUE(TernPanes::blocks("[]").empty());
    EXPECT_TRUE(TernPanes::blocks("not json").empty());
}

TEST(TernPanes, ProcessesOfEachBlock) {
    EXPECT_EQ(TernPanes::pids(R"({"child":{"pid":7},"foreground":{"pid":7}})"), (QSet<std::int32_t>{7}));
    EXPECT_EQ(TernPanes::pids(R"({"child":{"pid":7},"foreground":{"pid":8},"group":9})"), (QSet<std::int32_t>{7, 8, 9}));
    EXPECT_TRUE(TernPanes::pids("[1]").isEmpty());
    // Block 2 gets no answer, so the two entries, 10 and 11, both come from block 1.
    const auto map = TernPanes::load(std::vector<Block>{{"1", "a"}, {"2", "b"}}, [](const QString& id) -> std::optional<QByteArray> {
        if (id == "1") return QByteArray(R"({"child":{"pid":10},"group":11})");
        return std::nullopt;
    });
    EXPECT_EQ(map.size(), 2);
    EXPECT_EQ(map.value(11), (TerminalPane{"1", "a"}));
}

TEST(TernPanes, RunsTheToolWithArgumentVectorsAndTreatsFailuresAsNoPanes) {
    platform::FakeProcesses processes;
    processes.tool = [](const QString&, const QStringList& arguments) -> std::optional<QByteArray> {
        if (arguments.front() == "ls") return QByteArray(R"({"sessions":[{"tabs":[{"blocks":[{"id":4,"title":"x"}]}]}]})");
        if (arguments.front() == "process") return QByteArray(R"({"child":{"pid":99}})");
        return std::nullopt;
    };
    const auto map = TernPanes::load("/opt/tern/tern", processes);
    EXPECT_EQ(map.value(99), (TerminalPane{"4", "x"}));
    // Looked at before focus is tried, while the process query is still the last run.
    EXPECT_EQ(processes.runs.back(), (QStringList{"/opt/tern/tern", "process", "4", "--json"}));
    // The fake has no answer for "focus", which must read as failure.
    EXPECT_FALSE(TernPanes::focus("4", "/opt/tern/tern", processes));
    processes.tool = nullptr;
    EXPECT_TRUE(TernPanes::load("/opt/tern/tern", processes).isEmpty());

    platform::RunningApplication tern{5, "Tern", "so.stencil.tern", QUrl::fromLocalFile("/usr/share/applications/so.stencil.tern.desktop"),
                                      "/opt/tern/Tern", true};
    // The executable and the tool differ only in case.
    EXPECT_EQ(TernPanes::binary(tern), "/opt/tern/tern");
    EXPECT_EQ(TernPanes::hostApp(tern)->name, "Tern");
    EXPECT_EQ(TernPanes::hostApp(std::nullopt), std::nullopt);
}

} // namespace
} // namespace zentrope
