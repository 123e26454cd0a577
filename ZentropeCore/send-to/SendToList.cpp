/*
 * Merges agent sessions and applications into one ordered list for the picker. Both are sorted
 * together by title, then the remembered keys lift their targets to the front in order of recency,
 * and the rest follow in sorted order. The chip to open on is worked out afterwards from the
 * finished list.
 */
#include "SendToList.h"

#include <QCollator>
#include <QDir>
#include <QSet>

namespace zentrope {

SendToList SendToList::make(const std::vector<AgentSession>& agents, const std::vector<RunningApp>& apps,
                            const SendToMemory& memory) {
    // Paths are cleaned on both sides, so "/apps/./terminal.desktop" and "/apps/terminal.desktop"
    // count as the same host.
    QSet<QString> hostPaths;
    for (const AgentSession& session : agents) {
        if (session.hostURL) hostPaths.insert(QDir::cleanPath(session.hostURL->path()));
    }
    // Agents go in first and the sort is stable, so an agent stays ahead of an application with
    // the same title.
    std::vector<SendToTarget> sorted(agents.begin(), agents.end());
    for (const RunningApp& app : apps) {
        if (!app.bundleURL || !hostPaths.contains(QDir::cleanPath(app.bundleURL->path()))) sorted.emplace_back(app);
    }
    // Like the desktop's file managers: ignoring case, runs of digits by their value.
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(sorted.begin(), sorted.end(), [&](const SendToTarget& a, const SendToTarget& b) {
        return collator.compare(a.title(), b.title()) < 0;
    });

    std::vector<SendToTarget> pinned;
    // Compares whole targets rather than keys: of two targets sharing a key, the one not pinned
    // still appears further down.
    const auto isPinned = [&](const SendToTarget& target) { return std::find(pinned.begin(), pinned.end(), target) != pinned.end(); };
    for (const QString& key : memory.recents) {
        // These pointers stay valid because the sorted vector is not changed again.
        std::vector<const SendToTarget*> matches;
        for (const SendToTarget& target : sorted) {
            if (target.memoryKey() == key && !isPinned(target)) matches.push_back(&target);
        }
        if (matches.empty()) continue;
        // Several sessions can share a key; one with a known host or pane is preferred, otherwise
        // the first by title.
        const auto hosted = std::find_if(matches.begin(), matches.end(), [](const SendToTarget* target) {
            const AgentSession* session = target->agent();
            return session && (session->hostURL || session->hostName || session->pane);
        });
        pinned.push_back(**(hosted != matches.end() ? hosted : matches.begin()));
    }
    SendToList list{pinned, pinned.size()};
    for (const SendToTarget& target : sorted) {
        if (!isPinned(target)) list.targets.push_back(target);
    }
    return list;
}

std::optional<SendToTarget::Kind> SendToList::openingChip(const std::optional<SendToTarget::Kind>& remembered) const {
    if (!remembered) return std::nullopt;
    const bool listed = std::any_of(targets.begin(), targets.end(), [&](const SendToTarget& t) { return t.kind() == *remembered; });
    return listed ? remembered : std::nullopt;
}

} // namespace zentrope
