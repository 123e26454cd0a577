#include "AgentSetup.h"

#include <QCoreApplication>

#include <nlohmann/json.hpp>

namespace zentrope::AgentSetup {

namespace {

// The JSON text of a string: escapes as JSON requires, slashes left as they are.
QString jsonString(const QString& text) {
    return QString::fromStdString(nlohmann::json(text.toStdString()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

} // namespace

QString helperPath() { return QCoreApplication::applicationDirPath() + u'/' + helperName; }

QString claudeCodeCommand(const QString& helperPath) {
    QString quoted = helperPath;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return QStringLiteral("claude mcp add ") + serverName + QStringLiteral(" -- '") + quoted + u'\'';
}

QString jsonConfig(const QString& helperPath) {
    // One key at each level, so sorting has nothing to reorder; written out to keep the
    // platform style of " : " that JSON writers here do not offer.
    return QStringLiteral("{\n  \"mcpServers\" : {\n    \"%1\" : {\n      \"command\" : %2\n    }\n  }\n}")
        .arg(serverName, jsonString(helperPath));
}

} // namespace zentrope::AgentSetup
