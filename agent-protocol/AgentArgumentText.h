#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zentrope {

// How both ends of the bridge read an argument that crosses it as text: zentrope-mcp, to
// refuse a wrong type before the call goes out, and the application, to read the value. Pure.
namespace AgentArgumentText {

// Decimal or hexadecimal ("0x…") with at most one leading sign and an optional exponent,
// nothing around it, within the range of a double; "inf" and "nan" read too (the value is for
// the reader to judge).
std::optional<double> number(std::string_view text);
// At most one leading sign, then decimal digits only.
bool isWholeNumber(std::string_view text);

// Whether an image path needs a folder to start from: it begins neither with "/" nor with
// "~" standing for the home folder ("~" alone or "~/…").
bool isRelativePath(std::string_view path);
// The path taken from the folder (itself absolute).
std::string resolvedPath(std::string_view path, std::string_view folder);

} // namespace AgentArgumentText

} // namespace zentrope
