/*
 * Maps process identifiers to the Tern panes they run in by asking the tern tool. One call lists
 * the blocks, then one call per block reports its processes, and the answers are merged into a
 * single hash guarded by a mutex. Output that is missing or has the wrong shape gives fewer
 * entries or none, not an error. Callers first get the tool's path from binary and pass it to load
 * and focus; the block identifiers that load returns are what focus expects.
 */
#include "TernPanes.h"

#include "Processes.h"
#include "TaskGroup.h"
#include "Workspace.h"

#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <mutex>

namespace zentrope::TernPanes {

namespace {

using json = nlohmann::json;
// 16 MiB, or 16,777,216 bytes; longer output is ignored as a whole, not cut.
constexpr std::size_t outputLimit = 16 * 1024 * 1024;

// Oversized and malformed input both come back as a null value, so callers need only test for an
// object. The last argument of parse turns exceptions off and makes a syntax error a discarded
// value.
json parsed(const QByteArray& bytes) {
    if (std::size_t(bytes.size()) > outputLimit) return json();
    json value = json::parse(bytes.begin(), bytes.end(), nullptr, false);
    return value.is_discarded() ? json() : value;
}

// Gives the member only if its JSON type fits T: the string "5" read as a number is nullopt, just
// like a missing key. Numbers pass through double, so a fraction is cut off for integer types.
template <typename T>
std::optional<T> field(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end()) return std::nullopt;
    if constexpr (std::is_same_v<T, std::string>) {
        if (it->is_string()) return it->get<std::string>();
    } else if constexpr (std::is_same_v<T, bool>) {
        if (it->is_boolean()) return it->get<bool>();
    } else {
        if (it->is_number()) return T(it->get<double>());
    }
    return std::nullopt;
}

QString qt(const std::string& text) { return QString::fromStdString(text); }

} // namespace

// The first match wins. An entry without a desktop entry is skipped, as hostApp could make no
// reference from it.
std::optional<platform::RunningApplication> runningApplication(const std::vector<platform::RunningApplication>& applications) {
    for (const auto& application : applications) {
        if (application.bundleIdentifier == bundleIdentifier && !application.isTerminated && application.bundleURL)
            return application;
    }
    return std::nullopt;
}

// Swaps the file name and keeps the folder: "/opt/tern/Tern" becomes "/opt/tern/tern". Whether
// that file exists is not checked here.
std::optional<QString> binary(const platform::RunningApplication& tern) {
    if (!tern.executablePath) return std::nullopt;
    return QFileInfo(*tern.executablePath).path() + QStringLiteral("/tern");
}

std::optional<QString> binary() {
    const auto tern = runningApplication(platform::Workspace::shared()->runningApplications());
    return tern ? binary(*tern) : std::nullopt;
}

std::optional<AgentSessionScanner::HostReference> hostApp(const std::optional<platform::RunningApplication>& tern) {
    if (!tern || !tern->bundleURL) return std::nullopt;
    return AgentSessionScanner::HostReference{tern->localizedName.value_or(QStringLiteral("Tern")), tern->bundleURL};
}

// Drops private-use characters, then trims, so the blanks around a removed symbol go too. Going by
// code points and not UTF-16 units also catches private-use characters stored as surrogate pairs.
QString cleaned(const QString& title) {
    QString kept;
    for (const char32_t c : title.toUcs4()) {
        if (QChar::category(c) != QChar::Other_PrivateUse) kept += QString::fromUcs4(&c, 1);
    }
    return trimmedSpacesAndTabs(kept);
}

// Walks sessions, tabs and blocks in listing order. A malformed element is skipped by itself, and
// its neighbours are still read.
std::vector<Block> blocks(const QByteArray& lsJSON) {
    std::vector<Block> result;
    const json root = parsed(lsJSON);
    if (!root.is_object() || !root.contains("sessions") || !root["sessions"].is_array()) return result;
    for (const json& session : root["sessions"]) {
        if (!session.is_object()) continue;
        const QString sessionName = qt(field<std::string>(session, "name").value_or("Tern"));
        if (!session.contains("tabs") || !session["tabs"].is_array()) continue;
        for (const json& tab : session["tabs"]) {
            if (!tab.is_object()) continue;
            const QString tabName = cleaned(qt(field<std::string>(tab, "name").value_or("")));
            // The fallback title: tab 2 without a name in a session without a name gives "Tern tab
            // 2", and a missing number reads as 0.
            const QString label = !tabName.isEmpty()
                                      ? sessionName + displaySeparator + tabName
                                      : sessionName + QStringLiteral(" tab ") +
                                            QString::number(field<long long>(tab, "number").value_or(0));
            if (!tab.contains("blocks") || !tab["blocks"].is_array()) continue;
            for (const json& block : tab["blocks"]) {
                // A block that doesn't say whether it is live counts as live; only an explicit
                // false drops it.
                if (!block.is_object() || !field<bool>(block, "live").value_or(true)) continue;
                const auto id = field<long long>(block, "id");
                // Without an identifier the block could be neither queried nor focused.
                if (!id || QString::fromStdString(field<std::string>(block, "program").value_or("")).startsWith(QLatin1String("tern.")))
                    continue;
                const QString title = cleaned(qt(field<std::string>(block, "title").value_or("")));
                // A title that is just an agent's name doesn't tell two panes of that agent apart,
                // so the label replaces it.
                const bool agentName = AgentSessionScanner::agents().contains(title.toLower());
                result.push_back({QString::number(*id), title.isEmpty() || agentName ? label : title});
            }
        }
    }
    return result;
}

// The child and foreground entries are objects with a pid, while the group is a bare number. They
// often name the same process, which the set keeps once.
QSet<std::int32_t> pids(const QByteArray& processJSON) {
    QSet<std::int32_t> result;
    const json root = parsed(processJSON);
    if (!root.is_object()) return result;
    for (const char* key : {"child", "foreground"}) {
        if (const auto it = root.find(key); it != root.end() && it->is_object()) {
            if (const auto pid = field<std::int32_t>(*it, "pid")) result.insert(*pid);
        }
    }
    if (const auto group = field<std::int32_t>(root, "group")) result.insert(*group);
    return result;
}

// A block whose query fails adds nothing. The callback is called from several tasks at once and
// must allow that.
QHash<std::int32_t, TerminalPane> load(const std::vector<Block>& blocks,
                                       const std::function<std::optional<QByteArray>(const QString&)>& processJSON) {
    QHash<std::int32_t, TerminalPane> map;
    std::mutex mutex;
    // At most eight queries at once: one group of eight after another.
    for (std::size_t start = 0; start < blocks.size(); start += mostParallelQueries) {
        // Twenty blocks run as groups of 8, 8 and 4.
        platform::TaskGroup group;
        for (std::size_t i = start; i < std::min(blocks.size(), start + mostParallelQueries); ++i) {
            // The map, mutex and callback are captured by reference, which holds because wait()
            // ends every task before they go out of scope.
            group.async([&, block = blocks[i]] {
                const auto output = processJSON(block.id);
                if (!output) return;
                const QSet<std::int32_t> processes = pids(*output);
                // Taken only after the answer is parsed, so the slow queries overlap and just the
                // inserts take turns.
                std::lock_guard lock(mutex);
                for (const std::int32_t pid : processes) map.insert(pid, {block.id, block.title});
            });
        }
        group.wait();
    }
    return map;
}

// A failed listing gives an empty map. With a limit of 3 seconds per call, 20 blocks that all hang
// cost about 3 seconds for the listing and 9 for three groups.
QHash<std::int32_t, TerminalPane> load(const QString& binary, platform::Processes& processes) {
    const auto listing = processes.run(binary, {QStringLiteral("ls"), QStringLiteral("--json")}, toolLimit);
    if (!listing) return {};
    return load(blocks(*listing), [&](const QString& id) {
        return processes.run(binary, {QStringLiteral("process"), id, QStringLiteral("--json")}, toolLimit);
    });
}

// Success means only that the tool answered; what it printed is ignored.
bool focus(const QString& blockID, const QString& binary, platform::Processes& processes) {
    return processes.run(binary, {QStringLiteral("focus"), blockID}, toolLimit).has_value();
}

} // namespace zentrope::TernPanes
