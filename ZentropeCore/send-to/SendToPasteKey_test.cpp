/*
 * Checks the choice of paste key as a table: each row describes a session by agent, terminal and
 * window class and names the key expected for it.
 */
#include "SendToPasteKey.h"

#include <gtest/gtest.h>

namespace zentrope {
namespace {

using platform::PasteKey;

TEST(SendToPasteKey, TheKeyTheTargetExpects) {
    struct Case {
        const char* name;
        QString agent;
        bool inTerminal;
        std::optional<QString> windowClass;
        PasteKey key;
        // The terminal program where its window is not known.
        std::optional<QString> terminalClass{};
    };
    // Agents that take clipboard images get Ctrl+V whatever their terminal. The mixed-case classes
    // "XTerm" and "URxvt" also show that case is ignored.
    const Case cases[] = {
        {"desktop agent application", "Antigravity", false, "Antigravity", PasteKey::controlV},
        {"Claude Code attaches the clipboard's image on ^V", "Claude Code", true, "XTerm", PasteKey::controlV},
        {"Codex too", "Codex", true, "kitty", PasteKey::controlV},
        {"text agent in xterm: the primary selection", "Gemini CLI", true, "XTerm", PasteKey::shiftInsert},
        {"text agent in rxvt-unicode", "OpenCode", true, "URxvt", PasteKey::shiftInsert},
        {"text agent in another terminal", "OpenCode", true, "Gnome-terminal", PasteKey::controlShiftV},
        {"text agent in a tab of an xterm-like terminal", "OMP", true, std::nullopt, PasteKey::shiftInsert, "XTerm"},
        {"text agent in a tab of another terminal", "OMP", true, std::nullopt, PasteKey::controlShiftV, "kitty"},
        {"text agent, terminal unknown: the primary selection", "OMP", true, std::nullopt, PasteKey::shiftInsert},
    };
    for (const Case& c : cases) {
        AgentSession session{c.agent, QUrl::fromLocalFile("/p/shop")};
        session.inTerminal = c.inTerminal;
        // The host window stays unset when the row has no class; only then does the terminal's own
        // class decide, and with neither the result is Shift+Insert.
        if (c.windowClass) session.hostWindow = HostWindow{1, 2, *c.windowClass};
        session.terminalClass = c.terminalClass;
        // The row's name is printed on failure, since the loop's line alone would not tell which
        // case broke.
        EXPECT_EQ(SendToPasteKey::forSession(session), c.key) << c.name;
    }
}

} // namespace
} // namespace zentrope
