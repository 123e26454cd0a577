#pragma once

#include "AgentSession.h"
#include "AgentSessionScanner.h"

#include <QDateTime>

#include <functional>
#include <optional>
#include <vector>

namespace zentrope {

namespace platform {
struct RunningApplication;
}

// The active threads of running T3 Code applications, read read-only from their state
// databases, as agent sessions with links that reopen them.
namespace T3CodeThreads {

struct RunningInstance {
    QString name;
    // The application's desktop entry.
    QUrl bundleURL;
    QString bundleIdentifier;
    QString urlScheme;
    std::int32_t processIdentifier = 0;
    friend bool operator==(const RunningInstance&, const RunningInstance&) = default;
};

inline const QString bundleIdentifierPrefix = QStringLiteral("com.t3tools.t3code");

std::vector<RunningInstance> runningInstances(const std::vector<platform::RunningApplication>& applications);
bool isT3CodeBundleIdentifier(const std::optional<QString>& identifier);
// The first "x-scheme-handler/t3code…" type of the desktop entry; "t3code" otherwise.
QString urlScheme(const QUrl& desktopEntry);
QString stateDirectory(const QString& scheme, const QString& homeDirectory);
std::optional<QString> databasePathFromRunningProcesses(
    const RunningInstance& instance, const std::vector<AgentSessionScanner::ProcessRow>& rows,
    const std::function<std::vector<QString>(std::int32_t)>& openFiles);
std::vector<AgentSession> load(const RunningInstance& instance, const std::optional<QString>& stateDirectory,
                               const std::optional<QString>& databasePath, const QDateTime& now,
                               const QString& homeDirectory);
bool isActiveThread(const std::optional<QString>& settledAt, const std::optional<QString>& settledOverride,
                    const std::optional<QString>& snoozedUntil, const QDateTime& now);
std::optional<QUrl> deepLinkURL(const QString& scheme, const std::optional<QString>& environmentID, const QString& threadID);
QString agentDisplayName(const std::optional<QString>& provider);

} // namespace T3CodeThreads

} // namespace zentrope
