/*
 * Connects the stored memory, the target list and the search picker. Opening reads the workflow's
 * memory, orders the targets by it and turns them into rows; the callbacks then write category
 * changes, window moves and the final choice back to the settings. The picker reports a choice as
 * an index, so the rows and the list must keep the same order for as long as it is open.
 */
#include "SendToPicker.h"

#include "SearchPicker.h"
#include "SendToSettings.h"
#include "Workspace.h"
#include "ZentropeLocalisation.h"

#include <QDir>
#include <QHash>

namespace zentrope::SendToPicker {

// The categories' order matters: their positions are used as the raw values of SendToTarget::Kind,
// agents 0 and apps 1.
SearchPickerLabels labels() {
    return {L(QStringLiteral("Search apps and agents")),
            L(QStringLiteral("Send to")),
            L(QStringLiteral("All")),
            {L(QStringLiteral("Agents")), L(QStringLiteral("Apps"))},
            {{QStringLiteral("\u21A9"), L(QStringLiteral("Send"))},
             {QStringLiteral("\u21E5"), L(QStringLiteral("Filter"))},
             {QStringLiteral("esc"), L(QStringLiteral("Close"))}}};
}

// Supplies the standard settings and the desktop's icons, then hands over to the overload below.
void choose(const QUuid& workflowID, const std::vector<AgentSession>& agents, const std::vector<RunningApp>& apps,
            const std::optional<Rect>& anchor, Completion completion) {
    choose(workflowID, agents, apps, anchor, std::move(completion), std::make_shared<SendToSettings>(),
           [](const QUrl& url) { return platform::Workspace::shared()->icon(url); });
}

void choose(const QUuid& workflowID, const std::vector<AgentSession>& agents, const std::vector<RunningApp>& apps,
            const std::optional<Rect>& anchor, Completion completion, std::shared_ptr<SendToSettings> settings,
            std::function<QIcon(const QUrl&)> bundleIcon) {
    // Shared with the callbacks, which run after this function has returned and must see each
    // other's changes.
    auto memory = std::make_shared<SendToMemory>(settings->sendToMemory(workflowID));
    auto list = std::make_shared<SendToList>(SendToList::make(agents, apps, *memory));
    // When no target of the remembered kind is listed, only this opening falls back to "All"; the
    // stored chip is left as it was.
    const auto chip = list->openingChip(memory->chip);
    // One lookup per bundle in this picker: sessions of one terminal share its icon.
    QHash<QString, QIcon> icons;
    // Captures locals by reference, so it may be used only while the rows are built. Testing for
    // the path rather than the icon also caches an empty icon.
    const auto icon = [&](const QUrl& url) {
        const QString path = QDir::cleanPath(url.path());
        if (!icons.contains(path)) icons.insert(path, bundleIcon(url));
        return icons.value(path);
    };
    std::vector<SearchPickerItem> rows;
    for (std::size_t i = 0; i < list->targets.size(); ++i) rows.push_back(list->targets[i].pickerItem(i < list->pinnedCount, icon));

    SearchPicker::Callbacks callbacks;
    callbacks.onCategoryChange = [memory, settings, workflowID](std::optional<int> category) {
        // No category stands for "All" and is stored as no chip.
        memory->chip = category ? SendToTarget::kindFromRawValue(*category) : std::nullopt;
        settings->setSendToMemory(*memory, workflowID);
    };
    callbacks.onMove = [settings](Point topLeft) { settings->setSendToWindowPosition(topLeft); };
    callbacks.completion = [memory, settings, workflowID, list, completion = std::move(completion)](std::optional<int> index) {
        // Closing without a choice leaves the recents alone; chip changes were already saved as
        // they happened.
        if (!index) {
            completion(std::nullopt);
            return;
        }
        const SendToTarget& target = list->targets[std::size_t(*index)];
        memory->remember(target.memoryKey());
        settings->setSendToMemory(*memory, workflowID);
        completion(target);
    };
    SearchPicker::choose(std::move(rows), labels(), chip ? std::optional<int>(int(*chip)) : std::nullopt, anchor,
                         settings->sendToWindowPosition(), std::move(callbacks));
}

} // namespace zentrope::SendToPicker
