#pragma once

#include "AgentSessionScanner.h"
#include "TerminalPane.h"

#include <QHash>
#include <QSet>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace zentrope {

namespace platform {
class Processes;
struct RunningApplication;
} // namespace platform

// Which processes run in which pane of the Tern terminal, from the `tern` tool beside its
// executable, and bringing one pane forward. Every call of the tool has a time limit, after
// which it counts as failed, so a hung tool cannot stall Send to.
namespace TernPanes {

inline const QString bundleIdentifier = QStringLiteral("so.stencil.tern");
inline constexpr std::chrono::seconds toolLimit{3};
inline constexpr int mostParallelQueries = 8;

struct Block {
    QString id;
    QString title;
    friend bool operator==(const Block&, const Block&) = default;
};

std::optional<platform::RunningApplication> runningApplication(const std::vector<platform::RunningApplication>& applications);
// The tool beside the running Tern's executable.
std::optional<QString> binary(const platform::RunningApplication& tern);
std::optional<QString> binary();
std::optional<AgentSessionScanner::HostReference> hostApp(const std::optional<platform::RunningApplication>& tern);
QHash<std::int32_t, TerminalPane> load(const QString& binary, platform::Processes& processes);
bool focus(const QString& blockID, const QString& binary, platform::Processes& processes);
std::vector<Block> blocks(const QByteArray& lsJSON);
QHash<std::int32_t, TerminalPane> load(const std::vector<Block>& blocks,
                                       const std::function<std::optional<QByteArray>(const QString&)>& processJSON);
QSet<std::int32_t> pids(const QByteArray& processJSON);
QString cleaned(const QString& title);

} // namespace TernPanes

} // namespace zentrope
