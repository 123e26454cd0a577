#pragma once

#include "AgentSessionMetadata.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zentrope {

namespace platform {
class Processes;
}

// Reads the thread title and workspace folder of an agent process from the agent's own files
// and databases (Claude Code, Codex, Antigravity), read-only. Every failure removes one source;
// the final fallback is empty metadata. Any thread.
class AgentSessionMetadataResolver {
public:
    struct AntigravityRow {
        std::optional<QString> title;
        std::optional<QString> workspaceURIs;
    };
    using AntigravityLookup = std::function<std::optional<AntigravityRow>(const QString& dbPath, const QString& id)>;

    AgentSessionMetadataResolver(std::shared_ptr<platform::Processes> processes, QString homeDirectory,
                                 std::function<bool(const QString&)> isWritable);

    AgentSessionMetadata resolve(std::int32_t pid, const QString& agent, const QStringList& arguments,
                                 const std::optional<QString>& workingDirectory) const;
    AgentSessionMetadata resolveClaude(const QStringList& arguments, const std::optional<QString>& workingDirectory,
                                       const QString& claudeHome) const;
    AgentSessionMetadata resolveCodex(const std::vector<QString>& openFiles, const std::optional<QString>& workingDirectory,
                                      const QString& codexHome) const;
    AgentSessionMetadata resolveAntigravity(const std::vector<QString>& openFiles) const;
    AgentSessionMetadata antigravityMetadata(const std::vector<QString>& openFiles, const AntigravityLookup& lookup) const;
    std::optional<QString> workspacePath(const QString& workspaceURIsJSON) const;

    static std::optional<QString> cleanedThreadTitle(const std::optional<QString>& title);
    static std::optional<QString> claudeSessionID(const QStringList& arguments);
    static std::optional<QString> claudeTitle(const QByteArray& jsonLines);
    static std::optional<QString> claudeTitle(const QByteArray& sessionsIndex, const QString& sessionID);
    // The title of the newest transcript among a folder's Claude Code threads.
    static AgentSessionMetadata newestClaudeThread(const QString& workingDirectory, const QString& claudeHome);
    // The names Claude Code gives a project's folder under ~/.claude/projects, the current form first.
    static QStringList claudeProjectKeys(const QString& workingDirectory);
    static std::optional<QString> codexThreadID(const std::vector<QString>& openFiles);
    static std::optional<QString> codexTitle(const QByteArray& sessionIndex, const QString& threadID);
    // The conversation identifier and its base folder of an Antigravity "brain" path.
    static std::optional<std::pair<QString, QString>> brainDirectoryID(const QString& path);
    // The last `maxBytes` of a regular file.
    static std::optional<QByteArray> readTail(const QString& path, qint64 maxBytes);

    static constexpr qint64 tailLimit = 131072;

private:
    bool usable(const QString& path) const;

    std::shared_ptr<platform::Processes> processes_;
    QString home_;
    std::function<bool(const QString&)> isWritable_;
};

} // namespace zentrope
