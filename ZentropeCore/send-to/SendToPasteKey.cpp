#include "SendToPasteKey.h"

#include "ZentropeLocalisation.h"

#include <QSet>

namespace zentrope::SendToPasteKey {

bool takesClipboardImages(const QString& agent) {
    static const QSet<QString> agents{QStringLiteral("Claude Code"), QStringLiteral("Codex")};
    return agents.contains(agent);
}

bool pastesPrimarySelection(const QString& windowClass) {
    static const QSet<QString> classes{QStringLiteral("xterm"), QStringLiteral("uxterm"), QStringLiteral("urxvt"),
                                       QStringLiteral("rxvt"), QStringLiteral("lxterm")};
    return classes.contains(windowClass.toLower());
}

platform::PasteKey forSession(const AgentSession& session) {
    if (!session.inTerminal || takesClipboardImages(session.agent)) return platform::PasteKey::controlV;
    if (session.hostWindow && pastesPrimarySelection(session.hostWindow->windowClass))
        return platform::PasteKey::shiftInsert;
    return platform::PasteKey::controlShiftV;
}

QString label(platform::PasteKey key) {
    switch (key) {
    case platform::PasteKey::controlShiftV: return L("Ctrl+Shift+V");
    case platform::PasteKey::shiftInsert: return L("Shift+Insert");
    case platform::PasteKey::controlV: break;
    }
    return L("⌃V");
}

} // namespace zentrope::SendToPasteKey
