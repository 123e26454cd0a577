/*
 * Turns requests and responses into compact JSON text and back. Encoding builds a json object and
 * hands it to JsonLimits::compact; decoding goes through JsonLimits::parse and returns either a
 * complete struct or a short text naming the fault, so a half-filled value never reaches the
 * caller. A request needs both of its keys, while the fields of a response are each optional and
 * share one helper.
 */
#include "AgentBridgeMessage.h"

#include "JsonLimits.h"

using nlohmann::json;

namespace zentrope {

namespace {

// A present key of the wrong kind fails; missing or null is absent.
std::expected<std::optional<std::string>, std::string> optionalString(const json& object, const char* key) {
    // find rather than operator[], because indexing a const json object with a missing key is
    // undefined behaviour.
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return std::optional<std::string>();
    if (!found->is_string()) return std::unexpected(std::string(key) + " is not a string");
    return std::optional<std::string>(found->get<std::string>());
}

} // namespace

std::string AgentBridgeRequest::encoded() const {
    json object = json::object();
    object["tool"] = tool;
    // Set before the loop so that a call without arguments still carries an empty object; decode
    // refuses a request that has no "arguments".
    object["arguments"] = json::object();
    for (const auto& [key, value] : arguments) object["arguments"][key] = value;
    return JsonLimits::compact(object);
}

std::expected<AgentBridgeRequest, std::string> AgentBridgeRequest::decode(std::string_view text) {
    const std::optional<json> parsed = JsonLimits::parse(text);
    if (!parsed || !parsed->is_object()) return std::unexpected("not a JSON object");
    const auto tool = parsed->find("tool");
    if (tool == parsed->end() || !tool->is_string()) return std::unexpected("no tool name");
    const auto arguments = parsed->find("arguments");
    if (arguments == parsed->end() || !arguments->is_object()) return std::unexpected("no arguments object");
    AgentBridgeRequest request{tool->get<std::string>(), {}};
    for (const auto& [key, value] : arguments->items()) {
        // One bad value refuses the whole request: {"window_id":42} gives "argument window_id is
        // not a string". Null is refused here too, unlike in a response.
        if (!value.is_string()) return std::unexpected("argument " + key + " is not a string");
        request.arguments[key] = value.get<std::string>();
    }
    return request;
}

std::string AgentBridgeResponse::encoded() const {
    json object = json::object();
    if (text) object["text"] = *text;
    if (pngBase64) object["pngBase64"] = *pngBase64;
    if (error) object["error"] = *error;
    return JsonLimits::compact(object);
}

std::expected<AgentBridgeResponse, std::string> AgentBridgeResponse::decode(std::string_view text) {
    const std::optional<json> parsed = JsonLimits::parse(text);
    if (!parsed || !parsed->is_object()) return std::unexpected("not a JSON object");
    AgentBridgeResponse response;
    // Pairs each key with the field it fills and stops at the first of the wrong kind: {"text":1}
    // gives "text is not a string".
    for (const auto& [key, field] : {std::pair{"text", &response.text}, std::pair{"pngBase64", &response.pngBase64},
                                     std::pair{"error", &response.error}}) {
        auto value = optionalString(*parsed, key);
        if (!value) return std::unexpected(value.error());
        *field = std::move(*value);
    }
    return response;
}

} // namespace zentrope
