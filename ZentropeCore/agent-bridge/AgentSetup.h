#pragma once

#include <QString>

namespace zentrope {

// The two texts that register zentrope-mcp with an agent. Pure.
namespace AgentSetup {

inline const QString helperName = QStringLiteral("zentrope-mcp");
inline const QString serverName = QStringLiteral("zentrope");

// zentrope-mcp beside the running program.
QString helperPath();
// claude mcp add zentrope -- '<path>', each quote of the path written as '\''.
QString claudeCodeCommand(const QString& helperPath);
// {"mcpServers": {"zentrope": {"command": <path>}}}: two-space indentation, " : ", sorted keys,
// slashes unescaped, no final newline.
QString jsonConfig(const QString& helperPath);

} // namespace AgentSetup

} // namespace zentrope
