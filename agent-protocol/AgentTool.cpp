/*
 * Holds the fixed facts about each agent tool: its wire name, the paragraph agents read about it,
 * the JSON Schema of its arguments and its read-only flag. The functions switch on the enum and
 * keep no state, so calls may come in any order. The small builders at the top put the schemas
 * together, and inputSchema picks one for each tool. MCPServer uses that schema twice, to publish
 * the tool and to check the types of the arguments in a call, so an edit to a property here also
 * changes which calls are accepted.
 */
#include "AgentTool.h"

using nlohmann::json;

namespace zentrope::AgentTools {

namespace {

// Shared by the three read tools and find_text, where the path is optional. redact has its own
// wording, because its schema lists the path as required.
const char* const imagePathDescription =
    "Path to a PNG, JPEG, TIFF, WebP, GIF or BMP image. Leave it out to use the latest screenshot Zentrope took for "
    "an agent.";

json property(const char* type, const std::string& description) {
    return json{{"type", type}, {"description", description}};
}

// The name becomes the first word, so "x" gives "x of the region in window-relative points...".
// The type is "number" rather than "integer", so a fraction such as 12.5 passes the argument
// check.
json regionSide(const std::string& name) {
    return property("number", name +
                                  " of the region in window-relative points, from the top-left including the title "
                                  "bar. Supply all four or none; the region must fit inside the window.");
}

// An empty required list is left out altogether: a tool without arguments gets exactly
// {"properties":{},"type":"object"}. Both parameters are taken by value so that they can be moved
// into the result.
json schema(json properties, json required = json::array()) {
    json result{{"type", "object"}, {"properties", std::move(properties)}};
    if (!required.empty()) result["required"] = std::move(required);
    return result;
}

// Plain properties only: clients and model APIs refuse or drop tools whose schema combines
// alternatives at the top level (anyOf, oneOf, allOf, dependentRequired). The runner refuses a
// call without window_id or app, and a partial region, with its own texts.
json captureWindowSchema() {
    // "integer" makes the server's argument check ask for a whole number: 12 and 12.0 pass, 12.5
    // does not.
    json windowID = property("integer", "Exact window_id from list_windows. Takes precedence over app/title; a closed "
                                        "window fails rather than falling back to another.");
    windowID["minimum"] = 1;
    // The largest unsigned 32-bit value. The server's argument check looks at the type alone, so
    // both bounds serve to inform the client.
    windowID["maximum"] = 4294967295u;
    return schema(json{{"window_id", windowID},
                       {"app", property("string", "Application name as list_windows shows it (the window's class), "
                                                  "for example firefox, XTerm or Gimp. Case and accents are ignored. "
                                                  "Give window_id or app.")},
                       {"title", property("string", "Optional text the window title contains.")},
                       {"x", regionSide("x")},
                       {"y", regionSide("y")},
                       {"width", regionSide("width")},
                       {"height", regionSide("height")}});
}

} // namespace

// A new tool needs a case here, in summary and in inputSchema, and an entry in allCases. A value
// without a case falls out of the switch and gets an empty name.
std::string rawValue(AgentTool tool) {
    switch (tool) {
    case AgentTool::listWindows: return "list_windows";
    case AgentTool::captureWindow: return "capture_window";
    case AgentTool::captureDisplay: return "capture_display";
    case AgentTool::captureArea: return "capture_area";
    case AgentTool::readText: return "read_text";
    case AgentTool::readTable: return "read_table";
    case AgentTool::readCode: return "read_code";
    case AgentTool::findText: return "find_text";
    case AgentTool::compare: return "compare";
    case AgentTool::redact: return "redact";
    }
    return {};
}

// Searches allCases through rawValue, so the two directions cannot disagree and there is no second
// table to keep in step. A tool left out of allCases would never be found, even with a name of its
// own.
std::optional<AgentTool> fromRawValue(std::string_view raw) {
    for (AgentTool tool : allCases)
        if (rawValue(tool) == raw) return tool;
    return std::nullopt;
}

// Agents choose and call tools by this text, so units belong in it: capture_window takes its
// region in points, while find_text and compare report boxes in pixels.
std::string summary(AgentTool tool) {
    switch (tool) {
    case AgentTool::listWindows:
        return "List capturable windows with window_id, application, title and size in points. IDs last only while "
               "a window exists; list again after it closes.";
    case AgentTool::captureWindow:
        return "Capture a window by window_id (preferred) or app and optional title. Optionally capture a region in "
               "points from the window's top-left, including its title bar. Auto Redact applies when enabled. Does "
               "not touch the clipboard.";
    case AgentTool::captureDisplay:
        return "Take a screenshot of the display under the pointer. Zentrope's own windows are left out.";
    case AgentTool::captureArea:
        return "Ask the person at the computer to drag over an area of the screen, then return that screenshot. "
               "Waits until they finish or cancel.";
    case AgentTool::readText:
        return "Read the text and QR codes in an image on this computer. Card numbers stay masked.";
    case AgentTool::readTable: return "Read a table in an image as tab-separated rows and columns.";
    case AgentTool::readCode: return "Read code in an image with its indentation kept.";
    case AgentTool::findText:
        return "Find every place some text appears in an image, as pixel boxes from the top-left corner.";
    case AgentTool::compare:
        return "Compare two same-size screenshots. Return changed boxes in full-resolution pixels from the top-left "
               "and the later image with change outlines. This detects visual differences, not correctness.";
    case AgentTool::redact:
        return "Redact the emails, keys, card numbers and other details Auto Redact finds in an image, using the "
               "chosen local redaction style. Pixelation retains visual information and is weaker than an opaque "
               "mask.";
    }
    return {};
}

json inputSchema(AgentTool tool) {
    switch (tool) {
    case AgentTool::listWindows:
    case AgentTool::captureDisplay:
    // json::object() matters here: a default-constructed json is null, which would publish
    // "properties" as null instead of an empty object.
    case AgentTool::captureArea: return schema(json::object());
    case AgentTool::captureWindow: return captureWindowSchema();
    case AgentTool::readText:
    case AgentTool::readTable:
    // nlohmann reads a braced list as an object when each element is a pair that starts with a
    // string, so this single pair becomes {"path": {...}} and not an array.
    case AgentTool::readCode: return schema(json{{"path", property("string", imagePathDescription)}});
    case AgentTool::findText:
        return schema(json{{"query", property("string", "The text to find. Case and accents are ignored.")},
                           {"path", property("string", imagePathDescription)}},
                      json::array({"query"}));
    // Neither path is required, since leaving both out compares the last two agent screenshots.
    case AgentTool::compare:
        return schema(json{{"before", property("string", "Path to the earlier image. Leave both paths out to compare "
                                                         "the last two agent screenshots.")},
                           {"after", property("string", "Path to the later image.")}});
    case AgentTool::redact:
        return schema(json{{"path", property("string", "Path to the image to redact.")}}, json::array({"path"}));
    }
    return json::object();
}

// The server publishes this as the readOnlyHint annotation of the tool.
bool isReadOnly(AgentTool tool) { return tool != AgentTool::captureArea; }

} // namespace zentrope::AgentTools
