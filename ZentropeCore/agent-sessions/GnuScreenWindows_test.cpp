/*
 * Tests how a screen window is read from the environment, how its one attached client is found,
 * and how the window is selected. FakeProcesses stands in for the system: a test fills its process
 * list, executables and open files, or its tool callback, and then reads back the recorded runs.
 */
#include "GnuScreenWindows.h"

#include "FakeProcesses.h"

#include <gtest/gtest.h>

namespace zentrope {
namespace {

TEST(GnuScreenWindows, TheWindowOfAProcessFromItsEnvironment) {
    struct Case {
        QString session;
        QString number;
        std::optional<GnuScreenWindow> expected;
    };
    // Only the first dot separates the server's number from the name, so "4242.pts-0.host" is
    // valid although its name holds another dot. Both sides of that dot must be non-empty, and the
    // window must be all digits.
    const Case cases[] = {
        {"4242.pts-0.host", "0", GnuScreenWindow{"4242.pts-0.host", "0"}},
        {"4242.work", "12", GnuScreenWindow{"4242.work", "12"}},
        {"", "0", std::nullopt},
        {"4242.work", "", std::nullopt},
        {"4242.work", "x", std::nullopt},
        {"work", "0", std::nullopt},
        {"4242.", "0", std::nullopt},
        {".work", "0", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GnuScreenWindows::window({{"STY", c.session}, {"WINDOW", c.number}}), c.expected)
            << c.session.toStdString() << " " << c.number.toStdString();
    }
}

TEST(GnuScreenWindows, OnlyTheOneClientOfTheSessionsOneDisplayShowsIt) {
    const GnuScreenWindow window{"460.work", "0"};
    struct Case {
        const char* name;
        QString serverExecutable;
        std::vector<QString> serverFiles;
        std::vector<platform::ProcessEntry> clients;
        std::optional<std::int32_t> client;
    };
    // The multiplexer "/dev/ptmx" is open twice but is no display, which leaves "/dev/pts/4" as
    // the only one.
    const std::vector<QString> oneDisplay{"/dev/null", "/dev/pts/4", "/dev/ptmx", "/dev/ptmx"};
    const platform::ProcessEntry client{451, 450, true, "screen", 1000};
    const Case cases[] = {
        {"one display", "/usr/bin/screen", oneDisplay, {client}, 451},
        {"detached", "/usr/bin/screen", {"/dev/null", "/dev/ptmx"}, {}, std::nullopt},
        {"two displays", "/usr/bin/screen", {"/dev/pts/4", "/dev/pts/7", "/dev/ptmx"}, {client}, std::nullopt},
        {"the number now names another program", "/usr/bin/python3", oneDisplay, {client}, std::nullopt},
        {"two clients in the display's terminal", "/usr/bin/screen", oneDisplay,
         {client, {452, 450, true, "screen", 1000}}, std::nullopt},
        {"another user's screen in that terminal", "/usr/bin/screen", oneDisplay, {{452, 450, true, "screen", 0}}, std::nullopt},
        {"a shell in that terminal is no client", "/usr/bin/screen", oneDisplay, {{452, 450, true, "bash", 1000}}, std::nullopt},
    };
    for (const Case& c : cases) {
        platform::FakeProcesses processes;
        processes.entries = c.clients;
        // The server is itself a process named "screen" with the display open. It must be left out
        // of the search by its number, or the first case would find two clients and give none.
        processes.entries.push_back({460, 451, false, "screen", 1000});
        processes.executables = {{460, c.serverExecutable}};
        // Client 451 has the terminal open twice and must still count as one client. The files of
        // 452 matter only in the cases that list it as a process.
        processes.openFiles = {{460, c.serverFiles}, {451, {"/dev/pts/4", "/dev/pts/4"}}, {452, {"/dev/pts/4"}}};
        EXPECT_EQ(GnuScreenWindows::attachedClient(window, processes), c.client) << c.name;
    }
}

TEST(GnuScreenWindows, SelectsTheWindowAndTrustsOnlyScreensAnswer) {
    platform::FakeProcesses processes;
    const GnuScreenWindow window{"460.work", "1"};
    QByteArray current = "1 (agent)";
    processes.tool = [&](const QString&, const QStringList& arguments) -> std::optional<QByteArray> {
        // The answer to "-X select" is empty and still counts as success; what decides is the
        // number that "-Q" reports afterwards.
        if (arguments.contains("-Q")) return current;
        return QByteArray();
    };
    EXPECT_TRUE(GnuScreenWindows::show(window, processes));
    ASSERT_EQ(processes.runs.size(), 2u);
    EXPECT_EQ(processes.runs[0], (QStringList{"screen", "-S", "460.work", "-X", "select", "1"}));
    EXPECT_EQ(processes.runs[1], (QStringList{"screen", "-S", "460.work", "-Q", "number"}));
    // The first word must equal the number as a whole: "11 (other)" begins with "1" but names
    // another window. An empty answer matches nothing.
    for (const QByteArray& answer : {QByteArray("0 (shell)"), QByteArray("11 (other)"), QByteArray()}) {
        current = answer;
        EXPECT_FALSE(GnuScreenWindows::show(window, processes)) << answer.toStdString();
    }
    // Here the tool itself fails, which is different from an empty answer, and show gives up at
    // the select command.
    processes.tool = [](const QString&, const QStringList&) { return std::optional<QByteArray>(); };
    EXPECT_FALSE(GnuScreenWindows::show(window, processes));
}

} // namespace
} // namespace zentrope
