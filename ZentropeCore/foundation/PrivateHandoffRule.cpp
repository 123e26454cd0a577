/*
 * Compiles a redaction rule into a matcher and converts the rule to and from JSON. The pattern is
 * kept as typed: it is trimmed anew each time it is compiled or displayed, and toJSON writes it
 * with its outer spaces. expression() doubles as the validity check behind isValid(). fromJSON
 * checks only the shape and kinds of the members, so a decoded rule may still fail to compile.
 */
#include "PrivateHandoffRule.h"

#include "Graphemes.h"

#include <nlohmann/json.hpp>

#include <cctype>

namespace zentrope {

namespace {

// QUuid's own parser also takes braces, so the plain form is checked first: hyphens at 8, 13, 18
// and 23, hex digits of either case elsewhere.
bool isUUIDText(const std::string& text)
{
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphenPlace != (text[i] == '-')) return false;
        // The cast is needed because isxdigit is undefined for the negative values that non-ASCII
        // bytes have where char is signed.
        if (!hyphenPlace && !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

// An absent key and a value of another kind, null included, both give none.
std::optional<QString> stringMember(const nlohmann::json& object, const char* name)
{
    const auto member = object.find(name);
    if (member == object.end() || !member->is_string()) return std::nullopt;
    return QString::fromStdString(member->get_ref<const std::string&>());
}

} // namespace

std::optional<platform::RegularExpression> PrivateHandoffRule::expression() const
{
    const QString trimmed = pattern.trimmed();
    if (trimmed.isEmpty() || platform::graphemeCount(trimmed) > maximumPatternLength) return std::nullopt;
    // Plain text is matched literally, which is what escaping every metacharacter gives.
    // A user's expression may backtrack without end; its searches are bounded, and a scan that
    // runs out of time fails naming the rule.
    auto compiled = platform::RegularExpression::make(
        trimmed, {.caseInsensitive = true, .literal = !isRegularExpression, .timeLimit = matchTimeLimit});
    if (!compiled) return std::nullopt;
    return std::move(*compiled);
}

QString PrivateHandoffRule::displayName() const
{
    const QString trimmedName = name.trimmed();
    return trimmedName.isEmpty() ? pattern.trimmed() : trimmedName;
}

nlohmann::json PrivateHandoffRule::toJSON() const
{
    return nlohmann::json{
        {"id", id.toString(QUuid::WithoutBraces).toUpper().toStdString()},
        {"name", name.toStdString()},
        {"pattern", pattern.toStdString()},
        {"isRegularExpression", isRegularExpression},
    };
}

std::optional<PrivateHandoffRule> PrivateHandoffRule::fromJSON(const nlohmann::json& object)
{
    if (!object.is_object()) return std::nullopt;
    const auto idMember = object.find("id");
    // The string test must come before get_ref, which throws on a value of another kind.
    if (idMember == object.end() || !idMember->is_string() || !isUUIDText(idMember->get_ref<const std::string&>()))
        return std::nullopt;
    const auto name = stringMember(object, "name");
    const auto pattern = stringMember(object, "pattern");
    const auto isRegularExpression = object.find("isRegularExpression");
    if (!name || !pattern || isRegularExpression == object.end() || !isRegularExpression->is_boolean()) return std::nullopt;
    // isUUIDText has let only ASCII through, so reading the text as Latin-1 changes nothing.
    const QUuid id = QUuid::fromString(QLatin1String(idMember->get_ref<const std::string&>().c_str()));
    return PrivateHandoffRule(id, *name, *pattern, isRegularExpression->get<bool>());
}

} // namespace zentrope
