/*
 * Checks the names, search text, titles and equality that AgentSession derives from its fields.
 * The session helper fills in just the agent and the folder, so each test sets the optional fields
 * it is about and compares the derived strings exactly.
 */
#include "AgentSession.h"

#include <gtest/gtest.h>

namespace zentrope {
namespace {

AgentSession session(QString agent, QString folder) { return {std::move(agent), QUrl::fromLocalFile(folder)}; }

TEST(AgentSession, ProjectNameAndSearchTextPreferTheTrimmedDisplayName) {
    AgentSession s = session("Codex", "/work/shop");
    EXPECT_EQ(s.projectName(), "shop");
    EXPECT_EQ(s.searchText(), "shop Codex");
    s.projectDisplayName = " \n";
    EXPECT_EQ(s.projectName(), "shop");
    s.projectDisplayName = " Web Shop ";
    EXPECT_EQ(s.projectName(), "Web Shop");
    EXPECT_TRUE(s.searchText().startsWith("Web Shop shop "));
}

TEST(AgentSession, DetailAndTitleJoinHostAndContext) {
    struct Case {
        std::optional<QString> host;
        std::optional<QString> thread;
        std::optional<TerminalPane> pane;
        std::optional<QString> detail;
        QString title;
    };
    const QString forty(40, QChar('x'));
    const QString fortyOne(41, QChar('y'));
    // The thread title wins over the pane's, but a blank one such as " \n" lets the pane's
    // through. A host that equals the agent apart from case stays in the detail and drops out of
    // the title. The title keeps 40 characters of context whole and cuts 41 to 39 plus an
    // ellipsis, while the detail is never cut here.
    const Case cases[] = {
        {"Terminal", "Fix login", {}, "Terminal · Fix login", "shop · Claude Code · Terminal · Fix login"},
        {"claude code", {}, {}, "claude code", "shop · Claude Code"},
        {{}, {}, {}, {}, "shop · Claude Code"},
        {{}, " \n", TerminalPane{"7", "build\n"}, "build\n", "shop · Claude Code · build\n"},
        {{}, forty, {}, forty, "shop · Claude Code · " + forty},
        {{}, fortyOne, {}, fortyOne, "shop · Claude Code · " + QString(39, QChar('y')) + QChar(0x2026)},
    };
    for (const Case& c : cases) {
        AgentSession s = session("Claude Code", "/u/shop");
        s.hostName = c.host;
        s.threadTitle = c.thread;
        s.pane = c.pane;
        EXPECT_EQ(s.detail(), c.detail) << c.title.toStdString();
        EXPECT_EQ(s.title(), c.title);
    }
}

TEST(AgentSession, EqualityComparesEveryFieldUnderCanonicalEquivalence) {
    AgentSession a = session("Codex", "/p");
    a.threadTitle = QString::fromUtf8("Caf\u00e9");
    AgentSession b = a;
    // The accent is a separate combining character here, so the two titles differ in code units
    // and are equal only as canonically equivalent text.
    b.threadTitle = QString::fromUtf8("Cafe\u0301");
    EXPECT_EQ(a, b);
    b.inTerminal = true;
    EXPECT_NE(a, b);
    AgentSession c = a;
    c.pane = TerminalPane{"1", "x"};
    AgentSession d = a;
    d.pane = TerminalPane{"1", "y"};
    EXPECT_NE(c, d);
    EXPECT_NE(a, c);
}

} // namespace
} // namespace zentrope
