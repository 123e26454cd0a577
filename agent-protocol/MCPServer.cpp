/*
 * Turns one line of JSON-RPC into an MCPMessage: a finished reply, a tool call for the caller to
 * run, a cancellation, or a default message when nothing is to be answered. read checks the
 * envelope first, then sends tools/call through toolRequest and other requests through served. A
 * tool call comes back with its id, which the caller hands to callReply with the bridge's
 * response. The one state that changes here is initialized_, set by the first initialize request;
 * until then only ping and initialize are served.
 */
#include "MCPServer.h"

#include "AgentArgumentText.h"
#include "AgentTool.h"
#include "JsonLimits.h"

#include <charconv>
#include <cmath>

using nlohmann::json;

namespace zentrope {

namespace {

// The error codes JSON-RPC 2.0 defines. Clients tell failures apart by them, so the values are
// part of the protocol.
constexpr int parseErrorCode = -32700;
constexpr int invalidRequestCode = -32600;
constexpr int methodNotFoundCode = -32601;
constexpr int invalidParamsCode = -32602;

// The arguments that name image files. Left out they mean the latest capture; given, they
// must name a file.
bool isPathArgument(const std::string& key) { return key == "path" || key == "before" || key == "after"; }

// The refusal of a value of a number argument that is not a number: JSON numbers pass, and so
// does text that reads as one, since every argument crosses the bridge as text. A whole number
// is asked for where the schema says integer.
std::optional<std::string> wrongNumber(const std::string& key, const json& value, bool whole) {
    // The text "300" passes for a number argument just as the number 300 does. Whether text reads
    // as a number, and as a whole one, is left to AgentArgumentText.
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        if (!AgentArgumentText::number(text)) return key + " must be a number, not text that does not read as one.";
        if (whole && !AgentArgumentText::isWholeNumber(text)) return key + " must be a whole number.";
        return std::nullopt;
    }
    if (!value.is_number()) return key + " must be a number, not a boolean, null or object.";
    // A whole value written as a fraction passes: 12.0 equals its truncation, 12.5 does not.
    // Integers are let through before the conversion to double, which could round large ones.
    if (whole && !value.is_number_integer() && value.get<double>() != std::trunc(value.get<double>()))
        return key + " must be a whole number.";
    return std::nullopt;
}

// The refusal of the first argument of the tool's schema whose value has the wrong type, so
// that every wrong type is answered here, one way, and the tool sees only values of the right
// type: a dropped argument would otherwise read as absent, and an absent path means "the
// latest capture". A text argument takes only a string (a number as a path would open a file
// of that name), and a path argument no empty one.
std::optional<std::string> wrongArgumentType(AgentTool tool, const json& arguments) {
    const json schema = AgentTools::inputSchema(tool);
    // Runs over the schema and not over the call, so an argument the schema does not know is never
    // looked at. nlohmann keeps object keys sorted, so with several wrong arguments the first by
    // name is reported: "height" before "x".
    for (const auto& [key, property] : schema["properties"].items()) {
        const auto value = arguments.find(key);
        // An argument that was left out has no type to check.
        if (value == arguments.end()) continue;
        if (property["type"] == "string") {
            if (!value->is_string()) return key + " must be a string, not a number, boolean, null, array or object.";
            if (isPathArgument(key) && value->get_ref<const std::string&>().empty())
                return key + " must name an image file; leave it out to use the latest capture.";
        } else if (auto refusal = wrongNumber(key, *value, property["type"] == "integer")) {
            return refusal;
        }
    }
    return std::nullopt;
}

json success(const json& id, json result) { return json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}}; }

json textItem(const std::string& text) { return json{{"type", "text"}, {"text", text}}; }

} // namespace

// Sent in the reply to initialize. It spells out tool and argument names, so it must change
// together with rawValue and the schemas.
const std::string MCPServer::instructions =
    "Zentrope is a screenshot tool on this computer. Use list_windows to see what can be captured, then "
    "capture_window with the listed window_id or capture_display. For a component, table or code block, pass x, y, "
    "width and height to capture_window in window-relative points from its top-left. read_text, read_table and "
    "read_code read the latest capture at full resolution; OCR can miss characters, so check the image when exact "
    "text matters. To inspect a UI change, capture the same window or region before and after, then call compare for "
    "change boxes and an outlined image. capture_area needs the person at the computer to drag a selection.";

// The order of the checks decides which id an error carries. Until the id has been validated,
// errors go out with a null id; after that they carry the caller's.
MCPMessage MCPServer::read(std::string_view line) {
    const auto replying = [](const json& reply) { return MCPMessage{MCPMessage::Kind::reply, JsonLimits::compact(reply), {}, {}}; };
    const std::optional<json> message = JsonLimits::parse(line);
    if (!message) return replying(error(nullptr, parseErrorCode, "Parse error"));
    // Batches are not served: a batch, like any other value that is not an object, is an
    // invalid request rather than unreadable JSON.
    if (!message->is_object()) return replying(error(nullptr, invalidRequestCode, "Invalid Request"));
    const auto idMember = message->find("id");
    // An id of null counts as no id, so such a message is handled as a notification and gets no
    // reply from a method.
    const bool hasID = idMember != message->end() && !idMember->is_null();
    // JSON-RPC ids are strings or numbers; any other id is never echoed back.
    if (hasID && !idMember->is_string() && !idMember->is_number())
        return replying(error(nullptr, invalidRequestCode, "Invalid Request"));
    const json id = hasID ? *idMember : json();
    const auto protocol = message->find("jsonrpc");
    if (protocol == message->end() || *protocol != "2.0") return replying(error(id, invalidRequestCode, "Invalid Request"));
    const auto method = message->find("method");
    // Without a method it is a response to us (we send no requests).
    if (method == message->end()) return {};
    if (!method->is_string()) return replying(error(id, invalidRequestCode, "Invalid Request"));
    const auto paramsMember = message->find("params");
    // Params that are absent or not an object, such as an array, become an empty object, so the
    // code below can call find without checking again.
    const json params = paramsMember != message->end() && paramsMember->is_object() ? *paramsMember : json::object();
    const std::string name = method->get<std::string>();
    // Notifications end here, before served is reached. An initialize without an id therefore does
    // not open the session.
    if (!hasID) {
        const auto requestID = params.find("requestId");
        // The id in this message is that of the request to cancel, not of the notification, which
        // has none. Without a usable requestId the notification is ignored.
        if (name == "notifications/cancelled" && requestID != params.end() && (requestID->is_string() || requestID->is_number()))
            return MCPMessage{MCPMessage::Kind::cancellation, {}, *requestID, {}};
        return {};
    }
    // Before initialize, a tools/call falls through to served, which answers that initialize must
    // come first.
    if (name == "tools/call" && initialized_) {
        auto request = toolRequest(id, params);
        // The error is a complete reply that already carries the id, so it only needs to be
        // written out.
        if (!request) return replying(request.error());
        return MCPMessage{MCPMessage::Kind::toolCall, {}, id, std::move(*request)};
    }
    return replying(served(id, name, params));
}

json MCPServer::served(const json& id, const std::string& method, const json& params) {
    // ping stands above the initialized_ check because it is answered at any time.
    if (method == "ping") return success(id, json::object());
    if (method == "initialize") {
        if (initialized_)
            return error(id, invalidRequestCode, "Invalid Request: this session was initialized already.");
        // Set whichever protocol version was asked for, since initializeResult settles on a
        // version instead of refusing. A second initialize is then turned away above.
        initialized_ = true;
        const auto requested = params.find("protocolVersion");
        return success(id, initializeResult(requested != params.end() && requested->is_string()
                                                ? std::optional(requested->get<std::string>())
                                                : std::nullopt));
    }
    if (!initialized_)
        return error(id, invalidRequestCode, "Invalid Request: send initialize first; before it only ping is served.");
    if (method == "tools/list") {
        json tools = json::array();
        for (AgentTool tool : AgentTools::allCases) tools.push_back(toolDescription(tool));
        return success(id, json{{"tools", std::move(tools)}});
    }
    // Reached only in an initialized session, so a misspelt method sent too early gets the "send
    // initialize first" error instead.
    return error(id, methodNotFoundCode, "Method not found: " + method);
}

// The id must be the one read returned with the tool call, as the client matches replies to
// requests by it. A failed tool is still a JSON-RPC success here; toolResult marks the failure
// inside the result.
std::string MCPServer::callReply(const json& id, const AgentBridgeResponse& response) {
    return JsonLimits::compact(success(id, toolResult(response)));
}

std::string MCPServer::parseErrorReply() {
    return JsonLimits::compact(error(nullptr, parseErrorCode, "Parse error"));
}

json MCPServer::initializeResult(const std::optional<std::string>& requested) const {
    // The first supported version is the fallback: it stands when the client names none or one
    // that is not in the list. An empty optional equals no string, so the loop then changes
    // nothing.
    std::string version = supportedProtocolVersions.front();
    for (const char* supported : supportedProtocolVersions)
        if (requested == supported) version = supported;
    return json{{"protocolVersion", version},
                {"capabilities", json{{"tools", json{{"listChanged", false}}}}},
                {"serverInfo", json{{"name", "zentrope"}, {"title", "Zentrope"}, {"version", version_}}},
                {"instructions", instructions}};
}

// Gives the request for the bridge, or the finished reply that refuses it. A bad name or argument
// type becomes an invalid-params error, while a path that cannot be resolved becomes a tool result
// with isError true.
std::expected<AgentBridgeRequest, json> MCPServer::toolRequest(const json& id, const json& params) const {
    const auto nameMember = params.find("name");
    const std::string name = nameMember != params.end() && nameMember->is_string() ? nameMember->get<std::string>() : "";
    const std::optional<AgentTool> tool =
        nameMember != params.end() && nameMember->is_string() ? AgentTools::fromRawValue(name) : std::nullopt;
    if (!tool) return std::unexpected(error(id, invalidParamsCode, "Unknown tool: " + name));
    const auto argumentsMember = params.find("arguments");
    // Arguments given as null count as left out; an array or a string is refused.
    const bool hasArguments = argumentsMember != params.end() && !argumentsMember->is_null();
    if (hasArguments && !argumentsMember->is_object())
        return std::unexpected(error(id, invalidParamsCode, "arguments must be an object."));
    const json arguments = hasArguments ? *argumentsMember : json::object();
    // Must run before stringArguments, which drops nulls, arrays and objects and turns numbers
    // into text. After that a wrong type could no longer be told from an absent or correct
    // argument.
    if (const std::optional<std::string> refusal = wrongArgumentType(*tool, arguments))
        return std::unexpected(error(id, invalidParamsCode, *refusal));
    std::map<std::string, std::string> converted = stringArguments(arguments);
    if (const std::optional<std::string> refusal = resolvePaths(*tool, converted))
        return std::unexpected(success(id, toolResult(AgentBridgeResponse::failure(*refusal))));
    return AgentBridgeRequest{AgentTools::rawValue(*tool), std::move(converted)};
}

// Rewrites relative paths in place against the working folder and returns a refusal text if that
// folder is unknown. Absolute paths need no folder and stay as they are.
std::optional<std::string> MCPServer::resolvePaths(AgentTool tool, std::map<std::string, std::string>& arguments) const {
    const json properties = AgentTools::inputSchema(tool)["properties"];
    for (auto& [key, value] : arguments) {
        // The key must also be in this tool's schema: a stray "path" sent to capture_window is
        // left untouched and cannot cause a refusal.
        if (!isPathArgument(key) || !properties.contains(key) || !AgentArgumentText::isRelativePath(value)) continue;
        if (!workingFolder_)
            return "zentrope-mcp cannot tell the folder it was started in, so the relative path " + value +
                   " names no file. Pass an absolute path.";
        value = AgentArgumentText::resolvedPath(value, *workingFolder_);
    }
    return std::nullopt;
}

json MCPServer::toolDescription(AgentTool tool) {
    return json{{"name", AgentTools::rawValue(tool)},
                {"description", AgentTools::summary(tool)},
                {"inputSchema", AgentTools::inputSchema(tool)},
                {"annotations", json{{"readOnlyHint", AgentTools::isReadOnly(tool)}, {"openWorldHint", false}}}};
}

json MCPServer::error(const json& id, int code, const std::string& message) {
    return json{{"jsonrpc", "2.0"}, {"id", id}, {"error", json{{"code", code}, {"message", message}}}};
}

std::string MCPServer::numberText(const json& number) {
    // Declared arguments never get here as booleans, since the type check refuses them; one under
    // a name the schema lacks becomes "1" or "0".
    if (number.is_boolean()) return number.get<bool>() ? "1" : "0";
    // Must come before the next test, because nlohmann also counts unsigned numbers as integers,
    // and a value above the signed 64-bit range would not survive that conversion.
    if (number.is_number_unsigned()) return std::to_string(number.get<std::uint64_t>());
    if (number.is_number_integer()) return std::to_string(number.get<std::int64_t>());
    const double value = number.get<double>();
    // Whole doubles lose their fraction: 300.0 becomes "300". The limit keeps the cast well within
    // the signed 64-bit range, where a larger double would make it undefined.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return std::to_string(static_cast<std::int64_t>(value));
    char buffer[64];
    // to_chars ignores the locale, so the decimal sign is a point everywhere, and it writes the
    // shortest text that reads back as the same double: 12.5 gives "12.5". That fits easily in 64
    // bytes.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

// Nulls, arrays and objects are dropped without a word. For declared arguments wrongArgumentType
// has refused them by then, so this affects only names the schema does not list.
std::map<std::string, std::string> MCPServer::stringArguments(const json& arguments) {
    std::map<std::string, std::string> result;
    for (const auto& [key, value] : arguments.items()) {
        if (value.is_string()) result[key] = value.get<std::string>();
        else if (value.is_number() || value.is_boolean()) result[key] = numberText(value);
    }
    return result;
}

json MCPServer::toolResult(const AgentBridgeResponse& response) {
    json content = json::array();
    // An error wins over everything else: text or an image in the same response is not sent.
    if (response.error) return json{{"content", json::array({textItem(*response.error)})}, {"isError", true}};
    if (response.text && !response.text->empty()) content.push_back(textItem(*response.text));
    if (response.pngBase64)
        content.push_back(json{{"type", "image"}, {"data", *response.pngBase64}, {"mimeType", "image/png"}});
    // Keeps the content from being empty when the tool gave neither text nor an image.
    if (content.empty()) content.push_back(textItem("Done."));
    return json{{"content", std::move(content)}, {"isError", false}};
}

// True for an empty line and for one made up of spaces, tabs and the separators below. For
// example, a space, a tab and the bytes C2 A0 are stripped in three passes, leaving nothing. Each
// pass removes at least one byte or returns, so the loop ends.
bool isBlankLine(std::string_view line) {
    // The Unicode space separators besides the ASCII space, as UTF-8.
    static constexpr std::string_view separators[] = {
        "\xC2\xA0", "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83",
        "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89",
        "\xE2\x80\x8A", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};
    while (!line.empty()) {
        if (line.front() == ' ' || line.front() == '\t') {
            line.remove_prefix(1);
            continue;
        }
        bool matched = false;
        for (std::string_view separator : separators) {
            // Compares whole UTF-8 sequences, so a lone first byte such as C2 does not match and
            // the line is not blank.
            if (line.starts_with(separator)) {
                line.remove_prefix(separator.size());
                matched = true;
                break;
            }
        }
        if (!matched) return false;
    }
    return true;
}

} // namespace zentrope
