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
    const std::optional<QString> terminal = session.hostWindow ? session.hostWindow->windowClass : session.terminalClass;
    // Shift+Insert pastes the primary selection, which holds the path too, in the terminals of
    // the xterm family and in nearly every other one; Ctrl+Shift+V only in the others.
    if (!terminal || pastesPrimarySelection(*terminal)) return platform::PasteKey::shiftInsert;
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
