/*
 * Turns a hot key into its other forms: the registration's modifier mask, a readable name, and
 * JSON and back. Key presses and raw codes enter through the from functions, which refuse anything
 * that could not be registered as a shortcut. JSON decoding checks only the form of the data, so
 * its callers must still ask isValid. The validity checks rest on carbonModifiers, which makes the
 * table of modifier pairs the one place that decides which modifiers count.
 */
#include "ZentropeShortcut.h"

#include "ZentropeLocalisation.h"

#include <QKeyEvent>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <array>
#include <limits>
#include <utility>

namespace zentrope {

namespace {

// AppKit flag on the left, Carbon bit on the right. A flag without a row, such as Function, adds
// nothing to the mask and cannot make a shortcut valid by itself.
constexpr std::array<std::pair<std::uint64_t, std::uint32_t>, 5> carbonBits{{
    {ZentropeShortcut::command, 0x100},
    {ZentropeShortcut::shift, 0x200},
    {ZentropeShortcut::capsLock, 0x400},
    {ZentropeShortcut::option, 0x800},
    {ZentropeShortcut::control, 0x1000},
}};

// Names of the keys of the US layout, whatever layout the user has.
const char* fixedKeyName(std::uint32_t keyCode)
{
    switch (keyCode) {
    case 0: return "A"; case 1: return "S"; case 2: return "D"; case 3: return "F"; case 4: return "H";
    case 5: return "G"; case 6: return "Z"; case 7: return "X"; case 8: return "C"; case 9: return "V";
    case 11: return "B"; case 12: return "Q"; case 13: return "W"; case 14: return "E"; case 15: return "R";
    case 16: return "Y"; case 17: return "T"; case 31: return "O"; case 32: return "U"; case 34: return "I";
    case 35: return "P"; case 37: return "L"; case 38: return "J"; case 40: return "K"; case 45: return "N";
    case 46: return "M";
    case 18: return "1"; case 19: return "2"; case 20: return "3"; case 21: return "4"; case 22: return "6";
    case 23: return "5"; case 25: return "9"; case 26: return "7"; case 28: return "8"; case 29: return "0";
    case 24: return "="; case 27: return "-"; case 30: return "]"; case 33: return "["; case 39: return "'";
    case 41: return ";"; case 42: return "\\"; case 43: return ","; case 44: return "/"; case 47: return ".";
    case 122: return "F1"; case 120: return "F2"; case 99: return "F3"; case 118: return "F4";
    case 96: return "F5"; case 97: return "F6"; case 98: return "F7"; case 100: return "F8";
    case 101: return "F9"; case 109: return "F10"; case 103: return "F11"; case 111: return "F12";
    case 105: return "F13"; case 107: return "F14"; case 113: return "F15"; case 106: return "F16";
    case 64: return "F17"; case 79: return "F18"; case 80: return "F19"; case 90: return "F20";
    case 123: return "\u2190"; case 124: return "\u2192"; case 125: return "\u2193"; case 126: return "\u2191";
    case 115: return "\u2196"; case 119: return "\u2198"; case 116: return "\u21DE"; case 121: return "\u21DF";
    case 117: return "\u2326";
    default: return nullptr;
    }
}

// Translated names come first, then the fixed US names, and last a numbered form: key code 10 is
// in neither table and becomes "Key 10" before translation.
QString keyName(std::uint32_t keyCode)
{
    switch (keyCode) {
    case 49: return L(QStringLiteral("Space"));
    case 36: return L(QStringLiteral("Return"));
    case 48: return L(QStringLiteral("Tab"));
    case 51: return L(QStringLiteral("Delete"));
    case 53: return L(QStringLiteral("Escape"));
    default: break;
    }
    if (const char* name = fixedKeyName(keyCode)) return QString::fromUtf8(name);
    return LF(QStringLiteral("Key %1$ld"), keyCode);
}

// Reads a non-negative whole number that fits the type, or none. The parser marks numbers written
// without a minus sign as unsigned, so -2 and 5.0 both fail.
template <typename Integer>
std::optional<Integer> integerMember(const nlohmann::json& object, const char* name)
{
    const auto member = object.find(name);
    if (member == object.end()) return std::nullopt;
    if (member->is_number_unsigned()) {
        const auto value = member->get<std::uint64_t>();
        // Without this check 4294967296 would wrap to 0 in 32 bits and turn into the key code of
        // A.
        if (value > std::numeric_limits<Integer>::max()) return std::nullopt;
        return static_cast<Integer>(value);
    }
    // Zero can also arrive as a signed number, for instance written as -0; it is the only signed
    // value accepted.
    if (member->is_number_integer() && member->get<std::int64_t>() == 0) return Integer{0};
    return std::nullopt;
}

} // namespace

std::uint32_t ZentropeShortcut::carbonModifiers() const
{
    std::uint32_t mask = 0;
    // Option with Shift, for example, gives 0x800 | 0x200 = 0xA00.
    for (const auto& [flag, carbon] : carbonBits) {
        if (modifiers & flag) mask |= carbon;
    }
    return mask;
}

// The order of these checks is the order shown: Shift and Control with key code 0 give
// "Shift+Super+A" before translation. Flags without a name here are left out silently.
QString ZentropeShortcut::displayName() const
{
    QStringList parts;
    if (modifiers & command) parts.append(L(QStringLiteral("Ctrl")));
    if (modifiers & option) parts.append(L(QStringLiteral("Alt")));
    if (modifiers & shift) parts.append(L(QStringLiteral("Shift")));
    if (modifiers & control) parts.append(L(QStringLiteral("Super")));
    parts.append(keyName(keyCode));
    return parts.join(QLatin1Char('+'));
}

std::optional<ZentropeShortcut> ZentropeShortcut::from(std::uint32_t keyCode, std::uint64_t modifierFlags)
{
    if (keyCode > 127) return std::nullopt;
    // The constructor drops the low word first, so the test below sees only the flags that are
    // kept.
    const ZentropeShortcut shortcut(keyCode, modifierFlags);
    if (shortcut.carbonModifiers() == 0) return std::nullopt;
    return shortcut;
}

std::optional<ZentropeShortcut> ZentropeShortcut::from(const QKeyEvent& event)
{
    // A press that has no macOS equivalent ends here; the others go through the same checks as raw
    // codes.
    const auto press = platform::MacKeys::keyPress(event);
    if (!press) return std::nullopt;
    return from(press->keyCode, press->modifierFlags);
}

// Both members are unsigned, which is the form integerMember accepts on the way back.
nlohmann::json ZentropeShortcut::toJSON() const
{
    return nlohmann::json{{"keyCode", keyCode}, {"modifiers", modifiers}};
}

std::optional<ZentropeShortcut> ZentropeShortcut::fromJSON(const nlohmann::json& object)
{
    if (!object.is_object()) return std::nullopt;
    const auto code = integerMember<std::uint32_t>(object, "keyCode");
    const auto flags = integerMember<std::uint64_t>(object, "modifiers");
    if (!code || !flags) return std::nullopt;
    // Filled member by member because the two-argument constructor would mask the modifiers and
    // change the stored value. Key code 200 still decodes here.
    ZentropeShortcut shortcut;
    shortcut.keyCode = *code;
    shortcut.modifiers = *flags;
    return shortcut;
}

} // namespace zentrope
