#include "CaptureWorkflowLibrary.h"

#include "CaptureWorkflowCoding.h"

#include <QSet>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace zentrope {

namespace {

// The first `count` user-perceived characters.
QString graphemePrefix(const QString& text, int count) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    while (seen < count && finder.toNextBoundary() != -1) ++seen;
    return seen < count ? text : text.left(finder.position());
}

QString trimmedSpaces(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto isSpace = [](QChar c) { return c.isSpace() && c != u'\n' && c != u'\r' && c != QChar(0x2028) && c != QChar(0x2029); };
    while (start < end && isSpace(text[start])) ++start;
    while (end > start && isSpace(text[end - 1])) --end;
    return text.mid(start, end - start);
}

bool hasMoreThanMaximumSteps(const nlohmann::json& workflow) {
    const auto actions = workflow.find("actions");
    return actions != workflow.end() && actions->is_array() && actions->size() > CaptureWorkflow::maximumSteps;
}

} // namespace

CaptureWorkflowLibrary::CaptureWorkflowLibrary() : workflows{CaptureWorkflow{}}, selectedID(workflows.front().id) {}

std::optional<CaptureWorkflowLibrary> CaptureWorkflowLibrary::fromSingleWorkflow(const QByteArray& data) {
    const nlohmann::json json = nlohmann::json::parse(data.begin(), data.end(), nullptr, false);
    std::optional<CaptureWorkflow> workflow = CaptureWorkflowCoding::decodeWorkflow(json);
    if (!workflow) return std::nullopt;
    const QUuid id = workflow->id;
    return CaptureWorkflowLibrary({std::move(*workflow)}, id);
}

std::optional<CaptureWorkflowLibrary::DocumentReading> CaptureWorkflowLibrary::fromDocument(const QByteArray& data) {
    const nlohmann::json json = nlohmann::json::parse(data.begin(), data.end(), nullptr, false);
    if (!json.is_object()) return std::nullopt;
    const auto list = json.find("workflows");
    if (list == json.end() || !list->is_array()) return std::nullopt;
    DocumentReading reading{CaptureWorkflowLibrary({}, std::nullopt), list->size() <= maximumWorkflows};
    const std::size_t count = std::min(list->size(), maximumWorkflows);
    for (std::size_t i = 0; i < count; ++i) {
        const nlohmann::json& element = (*list)[i];
        std::optional<CaptureWorkflow> workflow = CaptureWorkflowCoding::decodeWorkflow(element);
        if (!workflow) {
            reading.isComplete = false;
            continue;
        }
        if (hasMoreThanMaximumSteps(element)) reading.isComplete = false;
        reading.library.workflows.push_back(std::move(*workflow));
    }
    const auto selected = json.find("selectedID");
    if (selected != json.end() && selected->is_string()) {
        const QUuid id(QString::fromStdString(selected->get<std::string>()));
        if (!id.isNull() && reading.library.workflow(id)) reading.library.selectedID = id;
    }
    return reading;
}

QByteArray CaptureWorkflowLibrary::document() const {
    nlohmann::ordered_json json;
    json["workflows"] = nlohmann::ordered_json::array();
    for (const CaptureWorkflow& workflow : workflows) json["workflows"].push_back(CaptureWorkflowCoding::encode(workflow));
    if (selectedID) json["selectedID"] = selectedID->toString(QUuid::WithoutBraces).toUpper().toStdString();
    return QByteArray::fromStdString(json.dump());
}

CaptureWorkflowChoices CaptureWorkflowLibrary::choices() const {
    CaptureWorkflowChoices choices;
    for (const CaptureWorkflow& workflow : workflows) choices.items.push_back({workflow.id, workflow.name});
    choices.markedID = selectedID;
    return choices;
}

const CaptureWorkflow* CaptureWorkflowLibrary::workflow(const QUuid& id) const {
    const auto found = std::ranges::find(workflows, id, &CaptureWorkflow::id);
    return found == workflows.end() ? nullptr : &*found;
}

const CaptureWorkflow* CaptureWorkflowLibrary::selected() const { return selectedID ? workflow(*selectedID) : nullptr; }

bool CaptureWorkflowLibrary::choose(const QUuid& id) {
    if (!workflow(id)) return false;
    selectedID = id;
    return true;
}

CaptureWorkflow CaptureWorkflowLibrary::add() {
    CaptureWorkflow workflow(uniqueName(CaptureWorkflow::defaultName()));
    workflows.push_back(workflow);
    return workflow;
}

std::optional<CaptureWorkflow> CaptureWorkflowLibrary::duplicate(const QUuid& id) {
    const auto found = std::ranges::find(workflows, id, &CaptureWorkflow::id);
    if (found == workflows.end() || isFull()) return std::nullopt;
    CaptureWorkflow copy = *found;
    copy.id = QUuid::createUuid();
    copy.name = uniqueName(found->name);
    workflows.insert(found + 1, copy);
    return copy;
}

std::optional<QString> CaptureWorkflowLibrary::rename(const QUuid& id, const QString& name) {
    const auto found = std::ranges::find(workflows, id, &CaptureWorkflow::id);
    if (found == workflows.end()) return std::nullopt;
    found->name = uniqueName(name, id);
    return found->name;
}

void CaptureWorkflowLibrary::remove(const QUuid& id) {
    std::erase_if(workflows, [&id](const CaptureWorkflow& workflow) { return workflow.id == id; });
    if (selectedID == id) selectedID.reset();
}

bool CaptureWorkflowLibrary::edit(const QUuid& id, const std::function<bool(CaptureWorkflow&)>& change) {
    const auto found = std::ranges::find(workflows, id, &CaptureWorkflow::id);
    if (found == workflows.end()) return false;
    CaptureWorkflow copy = *found;
    if (!change(copy)) return false;
    *found = std::move(copy);
    return true;
}

QString CaptureWorkflowLibrary::uniqueName(const QString& proposed, std::optional<QUuid> excluding) const {
    QString name = trimmedSpaces(graphemePrefix(proposed.trimmed(), maximumNameLength));
    if (name.isEmpty()) name = CaptureWorkflow::defaultName();
    QSet<QString> taken;
    for (const CaptureWorkflow& workflow : workflows)
        if (workflow.id != excluding) taken.insert(workflow.name.toLower());
    if (!taken.contains(name.toLower())) return name;
    for (int suffix = 2;; ++suffix) {
        const QString candidate = name + QLatin1Char(' ') + QString::number(suffix);
        if (!taken.contains(candidate.toLower())) return candidate;
    }
}

} // namespace zentrope
