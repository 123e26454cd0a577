/*
 * The tests run without tmux. The first two feed text to the parsing calls: the environment of a
 * process, and the listing of panes and clients. The third puts a function in the place of the
 * tool, which answers according to its arguments, while FakeProcesses keeps each command line in
 * `runs` for checking.
 */
#include "TmuxPanes.h"

#include "FakeProcesses.h"

#include <gtest/gtest.h>

namespace zentrope {
namespace {

TEST(TmuxPanes, ThePaneOfAProcessFromItsEnvironment) {
    struct Case {
        QString tmux;
        QString pane;
        std::optional<TmuxPane> expected;
    };
    // The socket path is all that stands before the last two comma fields, so
    // "/tmp/odd,name/s,1,2" gives "/tmp/odd,name/s"; a cut at the first comma would give
    // "/tmp/odd". A pane without "%", a relative path or missing fields give none.
    const Case cases[] = {
        {"/tmp/tmux-1000/default,4242,0", "%3", TmuxPane{"/tmp/tmux-1000/default", "%3"}},
        {"/tmp/odd,name/s,1,2", "%12", TmuxPane{"/tmp/odd,name/s", "%12"}},
        {"", "%3", std::nullopt},
        {"/tmp/tmux-1000/default,4242,0", "", std::nullopt},
        {"/tmp/tmux-1000/default,4242,0", "3", std::nullopt},
        {"/tmp/tmux-1000/default", "%3", std::nullopt},
        {"relative,1,2", "%3", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TmuxPanes::pane({{"TMUX", c.tmux}, {"TMUX_PANE", c.pane}}), c.expected)
            << c.tmux.toStdString() << " " << c.pane.toStdString();
    }
}

TEST(TmuxPanes, OnlyTheOneClientOfThePanesSessionShowsIt) {
    struct Case {
        const char* name;
        QByteArray listing;
        std::optional<std::int32_t> client;
    };
    // "%30" begins with "%3", so the pane has to match as a whole word. In the linked case the
    // pane belongs to $1 and $2; client 402 is in $2 and counts, client 9 in $0 does not.
    const Case cases[] = {
        {"one client", "pane %3 $1\nclient 401 $1\n", 401},
        {"the client of another session", "pane %3 $1\nclient 401 $0\n", std::nullopt},
        {"detached", "pane %3 $1\n", std::nullopt},
        {"two clients, two windows", "pane %3 $1\nclient 401 $1\nclient 402 $1\n", std::nullopt},
        {"a window linked into two sessions, one client", "pane %3 $1\npane %3 $2\nclient 402 $2\nclient 9 $0\n", 402},
        {"pane unknown", "pane %30 $1\nclient 401 $1\n", std::nullopt},
        {"damaged lines", "pane %3\nclient x $1\nclient 401 $1 extra\n", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(TmuxPanes::attachedClient("%3", c.listing), c.client) << c.name;
}

TEST(TmuxPanes, AsksTheServerOfThePanesSocketAndTrustsOnlyItsAnswer) {
    platform::FakeProcesses processes;
    const TmuxPane pane{"/tmp/tmux-1000/default", "%3"};
    processes.tool = [](const QString&, const QStringList& arguments) -> std::optional<QByteArray> {
        if (arguments.contains("display-message")) return QByteArray("10\n");
        return QByteArray("pane %3 $1\nclient 401 $1\n");
    };
    EXPECT_EQ(TmuxPanes::attachedClient(pane, processes), 401);
    // One run has to fetch panes and clients together.
    ASSERT_EQ(processes.runs.size(), 1u);
    EXPECT_EQ(processes.runs[0].mid(0, 3), (QStringList{"tmux", "-S", "/tmp/tmux-1000/default"}));
    // The window came forward, the pane did not: no.
    EXPECT_FALSE(TmuxPanes::show(pane, processes));
    processes.tool = [](const QString&, const QStringList&) { return std::optional<QByteArray>("11\n"); };
    EXPECT_TRUE(TmuxPanes::show(pane, processes));
    // An empty optional is a failed call, which must count as no for both functions.
    processes.tool = [](const QString&, const QStringList&) { return std::optional<QByteArray>(); };
    EXPECT_FALSE(TmuxPanes::show(pane, processes));
    EXPECT_EQ(TmuxPanes::attachedClient(pane, processes), std::nullopt);
}

} // namespace
} // namespace zentrope
