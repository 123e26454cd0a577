/*
 * Writes workflows and their steps as JSON and reads them back with tolerance for damage.
 * decodeWorkflow() decodes the steps one by one, joins retired pairs in migrated() and keeps the
 * list only if CaptureWorkflow::isValid() accepts it; without an actions array it builds the steps
 * from older fields in legacyActions(). Reading starts from objects filled with defaults, and a
 * read() overwrites a field only with a value of the right type, so a bad field costs only itself.
 * A field added to encode() needs its read() in the decoder too, or it is lost on loading.
 */
#include "CaptureWorkflowCoding.h"

#include <algorithm>
#include <deque>

namespace zentrope::CaptureWorkflowCoding {

namespace {

using Json = nlohmann::json;

// A null counts as missing, so both leave the default in place. The pointer leads into the object
// and is good only while that lives unchanged.
const Json* member(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return nullptr;
    return &*found;
}

// A number written with a fraction, even 2.0, is not an integer to the library and is ignored.
void read(const Json& object, const char* key, std::int64_t& into) {
    if (const Json* value = member(object, key); value && value->is_number_integer()) into = value->get<std::int64_t>();
}
void read(const Json& object, const char* key, bool& into) {
    if (const Json* value = member(object, key); value && value->is_boolean()) into = value->get<bool>();
}
// Whole numbers are accepted as well, so a delay stored as 3 reads as 3.0.
void read(const Json& object, const char* key, double& into) {
    if (const Json* value = member(object, key); value && value->is_number()) into = value->get<double>();
}
void read(const Json& object, const char* key, QString& into) {
    if (const Json* value = member(object, key); value && value->is_string())
        into = QString::fromStdString(value->get<std::string>());
}
// The optional stays empty when the key is missing, which matches encode() leaving the key out.
void read(const Json& object, const char* key, std::optional<QString>& into) {
    if (const Json* value = member(object, key); value && value->is_string())
        into = QString::fromStdString(value->get<std::string>());
}
void read(const Json& object, const char* key, EditorColor& into) {
    if (const Json* value = member(object, key))
        if (auto colour = EditorColor::fromJSON(*value)) into = *colour;
}

// Gives the text as stored. decodeAction() turns both paste and sendToAgent into Send to, and
// migrated() still has to tell them apart.
std::optional<QString> kindText(const Json& element) {
    if (!element.is_object()) return std::nullopt;
    const Json* kind = member(element, "kind");
    if (!kind || !kind->is_string()) return std::nullopt;
    return QString::fromStdString(kind->get<std::string>());
}

// A decoded step beside its original kind text; action is empty when the element could not be
// decoded.
struct StoredStep {
    std::optional<CaptureWorkflowAction> action;
    std::optional<QString> kind;
};

// Joins each retired "sendToAgent" with the first later "paste" not yet taken: together they
// were one Send to that pasted after its delay. One pass: each "paste" goes to the earliest Send
// to still waiting, which is the one that would have found it first.
std::vector<CaptureWorkflowAction> migrated(const std::vector<StoredStep>& entries) {
    std::vector<CaptureWorkflowAction> actions;
    std::deque<std::size_t> waiting; // positions in `actions` of Send to steps without their paste
    for (const StoredStep& entry : entries) {
        if (!entry.action) continue;
        // A paste with no Send to waiting falls through and stays a step of its own.
        if (entry.kind == QLatin1String("paste") && !waiting.empty()) {
            // Only the delay is taken over: sendToAgent, frame, paste with delay 1.5 becomes Send
            // to with delay 1.5, then frame.
            actions[waiting.front()].pasteDelay = entry.action->pasteDelay;
            waiting.pop_front();
            continue;
        }
        actions.push_back(*entry.action);
        // An index is kept because later push_backs may move the elements and leave a pointer
        // dangling.
        if (entry.kind == QLatin1String("sendToAgent")) waiting.push_back(actions.size() - 1);
    }
    return actions;
}

// The single workflow of older versions, described by its save and what followed it.
std::vector<CaptureWorkflowAction> legacyActions(const Json& object) {
    CaptureWorkflowAction frame(CaptureWorkflowActionKind::frame);
    read(object, "framePreset", frame.framePreset);
    read(object, "frameMockup", frame.frameMockup);
    // Copying is the default, so only a stored false leaves the Copy step out.
    bool copies = true;
    read(object, "copiesToClipboard", copies);
    CaptureWorkflowAction save(CaptureWorkflowActionKind::save);
    read(object, "folderPath", save.folderPath);
    read(object, "fileNameTemplate", save.fileNameTemplate);
    read(object, "format", save.format);
    read(object, "saveAtOneX", save.saveAtOneX);
    QString followUp;
    read(object, "followUp", followUp);

    // The result goes into the workflow without a call to isValid(), which holds because Save is
    // always added, and before the follow-up that needs it. With no frame in use,
    // copiesToClipboard false and followUp revealInFinder, the steps are Save and Reveal in
    // Finder.
    std::vector<CaptureWorkflowAction> actions;
    if (frame.frameConfiguration().usesFrame()) actions.push_back(frame);
    if (copies) actions.emplace_back(CaptureWorkflowActionKind::copy);
    actions.push_back(save);
    if (followUp == QLatin1String("revealInFinder")) actions.emplace_back(CaptureWorkflowActionKind::revealInFinder);
    if (followUp == QLatin1String("openInApp")) {
        CaptureWorkflowAction open(CaptureWorkflowActionKind::openApp);
        read(object, "appPath", open.appPath);
        actions.push_back(open);
    }
    return actions;
}

} // namespace

// All fields are written whatever the kind, so settings that the current kind does not use survive
// a round trip. The ordered type keeps the keys in the sequence of these lines.
nlohmann::ordered_json encode(const CaptureWorkflowAction& action) {
    nlohmann::ordered_json json;
    json["kind"] = CaptureWorkflowActionKinds::rawValue(action.kind).toStdString();
    json["framePreset"] = action.framePreset;
    json["frameMockup"] = action.frameMockup;
    json["frameAspect"] = action.frameAspect;
    json["frameCustomColour"] = action.frameCustomColour.toJSON();
    json["frameGradientStart"] = action.frameGradientStart.toJSON();
    json["frameGradientEnd"] = action.frameGradientEnd.toJSON();
    if (action.folderPath) json["folderPath"] = action.folderPath->toStdString();
    json["fileNameTemplate"] = action.fileNameTemplate.toStdString();
    json["format"] = action.format.toStdString();
    json["saveAtOneX"] = action.saveAtOneX;
    if (action.appPath) json["appPath"] = action.appPath->toStdString();
    json["opensSavedFile"] = action.opensSavedFile;
    json["asksForTarget"] = action.asksForTarget;
    json["pasteDelay"] = action.pasteDelay;
    return json;
}

nlohmann::ordered_json encode(const CaptureWorkflow& workflow) {
    nlohmann::ordered_json json;
    // QUuid parses this form without braces and in upper case, so decodeWorkflow() gets the same
    // id back.
    json["id"] = workflow.id.toString(QUuid::WithoutBraces).toUpper().toStdString();
    json["name"] = workflow.name.toStdString();
    json["actions"] = nlohmann::ordered_json::array();
    for (const CaptureWorkflowAction& action : workflow.actions) json["actions"].push_back(encode(action));
    return json;
}

// Fails only for a missing or unknown kind; every other problem falls back to a default.
std::optional<CaptureWorkflowAction> decodeAction(const Json& json) {
    const std::optional<QString> text = kindText(json);
    if (!text) return std::nullopt;
    const auto stored = CaptureWorkflowAction::storedKind(*text);
    if (!stored) return std::nullopt;
    CaptureWorkflowAction action(stored->kind);
    // Has to come before the reads: it replaces the constructor's value, which would be true for a
    // retired paste, and a stored asksForTarget then overrides it.
    action.asksForTarget = stored->asksForTarget;
    read(json, "framePreset", action.framePreset);
    read(json, "frameMockup", action.frameMockup);
    read(json, "frameAspect", action.frameAspect);
    read(json, "frameCustomColour", action.frameCustomColour);
    read(json, "frameGradientStart", action.frameGradientStart);
    read(json, "frameGradientEnd", action.frameGradientEnd);
    read(json, "folderPath", action.folderPath);
    read(json, "fileNameTemplate", action.fileNameTemplate);
    read(json, "format", action.format);
    read(json, "saveAtOneX", action.saveAtOneX);
    read(json, "appPath", action.appPath);
    read(json, "opensSavedFile", action.opensSavedFile);
    read(json, "asksForTarget", action.asksForTarget);
    read(json, "pasteDelay", action.pasteDelay);
    // Stored delays can lie outside the range: 25 becomes 10 and -1 becomes 0.
    action.pasteDelay =
        std::clamp(action.pasteDelay, CaptureWorkflowAction::minimumPasteDelay, CaptureWorkflowAction::maximumPasteDelay);
    return action;
}

std::optional<CaptureWorkflow> decodeWorkflow(const Json& json) {
    if (!json.is_object()) return std::nullopt;
    CaptureWorkflow workflow;
    QString id;
    read(json, "id", id);
    // A missing or malformed id parses to null, and the workflow keeps the random one it was
    // created with, which differs on each read.
    if (const QUuid parsed(id); !parsed.isNull()) workflow.id = parsed;
    read(json, "name", workflow.name);

    const Json* actions = member(json, "actions");
    // An actions value of another type takes the older path too. An empty array does not: it gives
    // a workflow without steps.
    if (!actions || !actions->is_array()) {
        workflow.actions = legacyActions(json);
        return workflow;
    }
    std::vector<StoredStep> entries;
    // The limit applies to stored elements before any is decoded, so unreadable ones and joined
    // pastes count towards it.
    const std::size_t count = std::min(actions->size(), CaptureWorkflow::maximumSteps);
    entries.reserve(count);
    for (std::size_t i = 0; i < count; ++i) entries.push_back({decodeAction((*actions)[i]), kindText((*actions)[i])});
    std::vector<CaptureWorkflowAction> steps = migrated(entries);
    // The list is taken whole or not at all. If an unreadable Save leaves a Copy file path with
    // none above it, the workflow keeps the default Copy and Save.
    if (CaptureWorkflow::isValid(steps)) workflow.actions = std::move(steps);
    return workflow;
}

} // namespace zentrope::CaptureWorkflowCoding
