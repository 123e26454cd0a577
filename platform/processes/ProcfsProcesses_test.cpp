/*
 * Checks the reading of process facts from both ends: hand-written bytes go through the static
 * parsers, while the readers run on the test's own process, where system calls and Qt give an
 * independent answer. A temporary folder takes the place of /proc for a state that is awkward to
 * bring about for real. The last test starts real tools and looks in the real /proc to learn
 * whether a grandchild died.
 */
#include "ProcfsProcesses.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

#include <unistd.h>

namespace zentrope::platform {
namespace {

TEST(ProcfsProcesses, ParsesStatLinesWhoseNamesHoldParenthesesAndSpaces) {
    struct Case {
        QByteArray stat;
        std::optional<ProcessEntry> expected;
    };
    // The 7 given as owner must come back as the last member. The flag is true where the terminal
    // number, fifth after the name, is 34816 and false where it is 0. Ending the second name at
    // its first ")" would give "a" and shift the fields after it. The "x" row has enough fields,
    // so its pid alone rejects it.
    const Case cases[] = {
        {"501 (claude) S 1 501 501 34816 501 4194560", ProcessEntry{501, 1, true, QStringLiteral("claude"), 7}},
        {"77 (a) (b c)) R 12 77 77 0 -1 4194560", ProcessEntry{77, 12, false, QStringLiteral("a) (b c)"), 7}},
        {"2 (kthreadd) S 0 0 0 0 -1", ProcessEntry{2, 0, false, QStringLiteral("kthreadd"), 7}},
        {"5 (broken", std::nullopt},
        {"x (name) S 1 1 1 0", std::nullopt},
        {"6 (short) S 1", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ProcfsProcesses::parse(c.stat, 7), c.expected) << c.stat.constData();
}

TEST(ProcfsProcesses, SplitsCommandLinesAtNulBytes) {
    // The length is explicit because a bare literal would end at its first NUL: 7 + 9 + 4 = 20
    // bytes, terminators included.
    EXPECT_EQ(ProcfsProcesses::splitCommandLine(QByteArray("claude\0--resume\0abc\0", 20)),
              (QStringList{"claude", "--resume", "abc"}));
    // An empty argument in the middle keeps its place, so later ones do not shift.
    EXPECT_EQ(ProcfsProcesses::splitCommandLine(QByteArray("a\0\0b\0", 5)), (QStringList{"a", "", "b"}));
    // A process that rewrote its arguments may leave no terminating NUL.
    EXPECT_EQ(ProcfsProcesses::splitCommandLine(QByteArray("sh -c x")), QStringList{"sh -c x"});
    // Kernel threads have an empty `cmdline`: that gives no arguments, not one empty one.
    EXPECT_TRUE(ProcfsProcesses::splitCommandLine({}).isEmpty());
}

TEST(ProcfsProcesses, ReadsThisProcess) {
    ProcfsProcesses processes;
    const auto pid = std::int32_t(::getpid());
    const auto entries = processes.list();
    const auto self = std::find_if(entries.begin(), entries.end(), [&](const ProcessEntry& e) { return e.pid == pid; });
    ASSERT_NE(self, entries.end());
    EXPECT_EQ(self->parent, std::int32_t(::getppid()));
    EXPECT_EQ(self->effectiveUserID, ::geteuid());
    const auto arguments = processes.arguments(pid);
    ASSERT_TRUE(arguments && !arguments->isEmpty());
    // Ties the test to the name of its executable.
    EXPECT_TRUE(arguments->front().endsWith(QLatin1String("zentrope_processes_tests")));
    EXPECT_EQ(processes.workingDirectory(pid), QDir::currentPath());
    // The first argument may be relative or a symbolic link, while the kernel's link is already
    // resolved.
    EXPECT_EQ(processes.executablePath(pid), QFileInfo(arguments->front()).canonicalFilePath());
    EXPECT_FALSE(processes.arguments(-5).has_value());
    const auto environment = processes.environment(pid);
    ASSERT_TRUE(environment.has_value());
    EXPECT_EQ(environment->value("HOME"), QString::fromLocal8Bit(qgetenv("HOME")));
    EXPECT_FALSE(processes.environment(-5).has_value());
    // A value may hold "=", a string without one is no variable, the first of a name counts.
    const QHash<QString, QString> expected{{"A", "1=2"}, {"B", ""}};
    EXPECT_EQ(ProcfsProcesses::splitEnvironment(QByteArray("A=1=2\0junk\0B=\0A=3\0", 18)), expected);
}

TEST(ProcfsProcesses, ListsOpenFilesAndHidesDeletedFolders) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("rollout.jsonl"));
    QFile open(file);
    ASSERT_TRUE(open.open(QIODevice::WriteOnly));
    ProcfsProcesses processes;
    const auto paths = processes.openFilePaths(std::int32_t(::getpid()));
    // The temporary folder may itself be reached through a link, hence the canonical path.
    EXPECT_NE(std::find(paths.begin(), paths.end(), QFileInfo(file).canonicalFilePath()), paths.end());
    // Descriptors of pipes and sockets link to names such as "pipe:[123]", which must not pass for
    // files.
    for (const QString& path : paths) EXPECT_TRUE(path.startsWith(QLatin1Char('/'))) << path.toStdString();

    ProcfsProcesses fake(folder.path());
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("42")));
    // The kernel marks a removed working directory with this suffix; a dangling link shows the
    // same text.
    ASSERT_EQ(::symlink("/gone (deleted)", QFile::encodeName(folder.filePath(QStringLiteral("42/cwd"))).constData()), 0);
    EXPECT_FALSE(fake.workingDirectory(42).has_value());
}

TEST(ProcfsProcesses, RunsToolsWithAnArgumentVectorAndKillsHungOnes) {
    ProcfsProcesses processes;
    // A shell would split this argument or run part of it; coming back unchanged, it proves none
    // was involved.
    EXPECT_EQ(processes.run(QStringLiteral("/bin/echo"), {QStringLiteral("a b;$(x)")}, std::chrono::seconds(5)),
              QByteArray("a b;$(x)\n"));
    EXPECT_FALSE(processes.run(QStringLiteral("/bin/false"), {}, std::chrono::seconds(5)).has_value());
    EXPECT_FALSE(processes.run(QStringLiteral("/nonexistent/tool"), {}, std::chrono::seconds(5)).has_value());
    // A hung tool whose child holds the output open: both go at the limit.
    QTemporaryDir folder;
    const QString marker = folder.filePath(QStringLiteral("child"));
    // `sleep` inherits the output, so killing the shell alone would leave the pipe open for 30
    // seconds.
    EXPECT_FALSE(processes.run(QStringLiteral("/bin/sh"),
                               {QStringLiteral("-c"), QStringLiteral("sleep 30 & echo $! > '%1'; wait").arg(marker)},
                               std::chrono::milliseconds(300))
                     .has_value());
    QFile pidFile(marker);
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const pid_t child = pidFile.readAll().trimmed().toInt();
    // A failed conversion gives 0, and /proc/0 does not exist, so the last check would pass for
    // nothing.
    ASSERT_GT(child, 0);
    // A killed child that nobody reaped yet is a zombie, whose executable no longer reads.
    for (int i = 0; i < 100 && QFileInfo(QStringLiteral("/proc/%1/exe").arg(child)).exists(); ++i) ::usleep(20000);
    // Polling ends after about 100 × 20 ms = 2 s, well before `sleep` would finish by itself.
    EXPECT_FALSE(QFileInfo(QStringLiteral("/proc/%1/exe").arg(child)).exists()) << "the tool's child outlived the limit";
}

} // namespace
} // namespace zentrope::platform
