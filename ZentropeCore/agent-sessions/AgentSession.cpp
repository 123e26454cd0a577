/*
 * Derives the display and search texts of an agent session and compares sessions and their texts.
 * The texts are built in layers: projectName() feeds primaryTitle(), title() and searchText(),
 * while hostPart() and contextTitle() supply the optional pieces that detail() and title() join.
 * Nothing is cached, so a changed field shows in the next call. Comparison of names and titles
 * goes through sameText(), so composed and decomposed spellings of one text match.
 */
#include "AgentSession.h"

#include "CharacterProperties.h"
#include "Graphemes.h"

#include <QFileInfo>
#include <QStringList>

namespace zentrope {

namespace {

constexpr qsizetype contextLimit = 40;

bool isBlankCharacter(QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; }

// Trailing slashes go first because QFileInfo::fileName() is empty for a path ending in one:
// /work/app/ gives app. The root has no name and is returned as /.
QString lastPathComponent(const QUrl& url) {
    QString path = url.path();
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
    return path == QLatin1String("/") ? path : QFileInfo(path).fileName();
}

std::optional<QString> nonEmpty(QString text) {
    if (text.isEmpty()) return std::nullopt;
    return text;
}

// Counts graphemes, not UTF-16 units, so no visible character is split. A text of 40 stays whole;
// one of 41 becomes its first 39 and an ellipsis, 40 in total.
QString truncated(const QString& text) {
    const auto characters = platform::graphemes(text);
    if (qsizetype(characters.size()) <= contextLimit) return text;
    QString result;
    for (qsizetype i = 0; i < contextLimit - 1; ++i) result += characters[std::size_t(i)];
    return result + QChar(0x2026);
}

} // namespace

bool sameText(const QString& a, const QString& b) {
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

bool sameText(const std::optional<QString>& a, const std::optional<QString>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || sameText(*a, *b);
}

bool plainTextLess(const QString& a, const QString& b) {
    // UTF-16 order would put U+1F600, whose first surrogate is D83D, before U+FFFD; comparing
    // UCS-4 values puts it after.
    const QList<uint> x = a.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> y = b.normalized(QString::NormalizationForm_C).toUcs4();
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
}

QString trimmedSpacesAndTabs(QStringView text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlankCharacter(text[start])) ++start;
    while (end > start && isBlankCharacter(text[end - 1])) --end;
    return text.sliced(start, end - start).toString();
}

QString AgentSession::projectName() const {
    if (projectDisplayName) {
        QString name = platform::trimmedWhitespaceAndNewlines(*projectDisplayName);
        if (!name.isEmpty()) return name;
    }
    return lastPathComponent(projectURL);
}

QString AgentSession::primaryTitle() const { return projectName() + displaySeparator + agent; }

std::optional<QString> AgentSession::contextTitle() const {
    if (threadTitle) {
        if (auto title = nonEmpty(platform::trimmedWhitespaceAndNewlines(*threadTitle))) return title;
    }
    // The pane's title counts only when the thread title is missing or blank.
    if (pane) return nonEmpty(trimmedSpacesAndTabs(pane->title));
    return std::nullopt;
}

// A host named like its agent, whatever the case, would repeat the agent's name in the label, so
// it counts as absent.
std::optional<QString> AgentSession::hostPart() const {
    if (!hostName || hostName->compare(agent, Qt::CaseInsensitive) == 0) return std::nullopt;
    return hostName;
}

std::optional<QString> AgentSession::detail() const {
    QStringList parts;
    if (auto host = hostPart()) parts << *host;
    if (auto context = contextTitle()) parts << *context;
    // The parts are empty also when hostPart() hid a host named like the agent; that name is then
    // shown after all, and a session without a host gives none.
    if (parts.isEmpty()) return hostName;
    return parts.join(displaySeparator);
}

QString AgentSession::title() const {
    QStringList parts{projectName(), agent};
    if (auto host = hostPart()) parts << *host;
    if (auto context = contextTitle()) parts << truncated(*context);
    return parts.join(displaySeparator);
}

QString AgentSession::searchText() const {
    const QString name = projectName();
    QStringList parts{name};
    const QString folder = lastPathComponent(projectURL);
    if (folder != name) parts << folder;
    parts << agent;
    if (hostName) parts << *hostName;
    if (threadTitle) parts << *threadTitle;
    if (pane) parts << pane->title;
    return parts.join(QLatin1Char(' '));
}

// Written out by hand: a new field takes part in the comparison only once it is added here.
bool operator==(const AgentSession& a, const AgentSession& b) {
    const auto samePane = [](const std::optional<TerminalPane>& x, const std::optional<TerminalPane>& y) {
        if (x.has_value() != y.has_value()) return false;
        return !x || (sameText(x->id, y->id) && sameText(x->title, y->title));
    };
    const auto sameURL = [](const std::optional<QUrl>& x, const std::optional<QUrl>& y) {
        if (x.has_value() != y.has_value()) return false;
        return !x || x->toString() == y->toString();
    };
    return sameText(a.agent, b.agent) && a.projectURL.toString() == b.projectURL.toString() &&
           sameText(a.projectDisplayName, b.projectDisplayName) && sameText(a.hostName, b.hostName) &&
           sameURL(a.hostURL, b.hostURL) && samePane(a.pane, b.pane) && sameText(a.threadTitle, b.threadTitle) &&
           a.inTerminal == b.inTerminal && sameURL(a.activationURL, b.activationURL) &&
           sameText(a.sessionIdentifier, b.sessionIdentifier) && a.hostWindow == b.hostWindow &&
           a.tmuxPane == b.tmuxPane && a.screenWindow == b.screenWindow && a.terminalClass == b.terminalClass;
}

} // namespace zentrope
