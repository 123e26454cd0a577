/*
 * Reads numbers and paths from argument text without locale or file system access. Both number
 * checks share withoutSign, which removes one sign at most, so what remains must begin with the
 * value itself.
 */
#include "AgentArgumentText.h"

#include <charconv>

namespace zentrope::AgentArgumentText {

namespace {

// The text without its one leading sign; `negative` tells which it was.
std::string_view withoutSign(std::string_view text, bool& negative) {
    negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
    return text;
}

} // namespace

std::optional<double> number(std::string_view text) {
    bool negative = false;
    std::string_view rest = withoutSign(text, negative);
    auto format = std::chars_format::general;
    // std::from_chars takes hexadecimal digits without their prefix. A bare "0x" stays in the
    // general format, which reads the "0", stops at "x" and is refused below.
    if (rest.size() > 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
        format = std::chars_format::hex;
        rest.remove_prefix(2);
    }
    // std::from_chars accepts a minus itself, so without this check "--5" would read as 5.
    if (rest.empty() || rest.front() == '+' || rest.front() == '-') return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value, format);
    // Text left over, as in "5px", and values out of range, as in "1e999", both give no number.
    if (error != std::errc() || end != rest.data() + rest.size()) return std::nullopt;
    return negative ? -value : value;
}

bool isWholeNumber(std::string_view text) {
    bool negative = false;
    const std::string_view digits = withoutSign(text, negative);
    return !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
}

bool isRelativePath(std::string_view path) {
    return !path.starts_with('/') && path != "~" && !path.starts_with("~/");
}

std::string resolvedPath(std::string_view path, std::string_view folder) {
    std::string resolved(folder);
    if (!resolved.ends_with('/')) resolved += '/';
    return resolved.append(path);
}

} // namespace zentrope::AgentArgumentText
