/*
 * Turns global shortcuts into what a menu item can show, in two steps: menuKey maps a key code to
 * one character plus modifiers, and keySequence maps that character to a Qt key. refresh walks the
 * actions in order, decides which shortcut each item may show and hands it to apply. apply sets
 * the item's key sequence or, when either step gives nothing, writes the shortcut's name as the
 * last line of the tool tip. What must be known at the next call is kept on the QAction itself, as
 * a property holding that line.
 */
#include "ShortcutMenuDisplay.h"

#include "KeyboardLayout.h"

#include <QAction>
#include <QStringList>

#include <unordered_map>
#include <unordered_set>

namespace zentrope::ShortcutMenuDisplay {

namespace {

// Caps Lock is left out, so Caps Lock alone leaves an empty mask and menuKey refuses it, although
// isUsable accepts it.
constexpr std::uint64_t menuModifiers =
    ZentropeShortcut::shift | ZentropeShortcut::control | ZentropeShortcut::option | ZentropeShortcut::command;
// The bits below which a shortcut's modifiers count as set (Caps Lock to Command).
constexpr std::uint64_t usableModifiers = 0x1F0000;

// The tool-tip line of a shortcut the item cannot show is remembered here, so that a line whose
// text gives no sign of a shortcut (Caps Lock alone has no name) is still replaced.
const char* const shortcutLineProperty = "zentropeShortcutLine";

// Keys whose character does not depend on the layout. F1 to F20 must stay the consecutive run
// 0xF704 to 0xF717, because keySequence computes the Qt key from the distance to f1Character; the
// other characters here need an entry in qtKeys.
const std::unordered_map<std::uint32_t, char16_t>& functionKeys() {
    static const std::unordered_map<std::uint32_t, char16_t> table{
        {122, 0xF704}, {120, 0xF705}, {99, 0xF706},  {118, 0xF707}, {96, 0xF708},  {97, 0xF709},
        {98, 0xF70A},  {100, 0xF70B}, {101, 0xF70C}, {109, 0xF70D}, {103, 0xF70E}, {111, 0xF70F},
        {105, 0xF710}, {107, 0xF711}, {113, 0xF712}, {106, 0xF713}, {64, 0xF714},  {79, 0xF715},
        {80, 0xF716},  {90, 0xF717},  {123, 0xF702}, {124, 0xF703}, {125, 0xF701}, {126, 0xF700},
        {117, 0xF728}, {115, 0xF729}, {119, 0xF72B}, {116, 0xF72C}, {121, 0xF72D},
    };
    return table;
}

// Keys that give white space or a control character. menuKey refuses such characters when they
// come from the layout, so without this table Return, Tab and Space could not be shown.
const std::unordered_map<std::uint32_t, char16_t>& controlCharacters() {
    static const std::unordered_map<std::uint32_t, char16_t> table{
        {36, 0x0D}, {48, 0x09}, {49, 0x20}, {51, 0x08}, {53, 0x1B}};
    return table;
}

// A menu character cannot tell these from the main keys: keypad 5 (key code 87) would read as a
// plain 5.
const std::unordered_set<std::uint32_t>& keypadKeyCodes() {
    static const std::unordered_set<std::uint32_t> table{65, 67, 69, 71, 75, 76, 78, 81, 82, 83,
                                                         84, 85, 86, 87, 88, 89, 91, 92};
    return table;
}

// Characters whose Qt key is not simply their own upper-case code. One missing here and outside
// the F1 to F20 run would be taken by keySequence for a printable character.
const std::unordered_map<char16_t, int>& qtKeys() {
    static const std::unordered_map<char16_t, int> table{
        {0xF700, Qt::Key_Up},      {0xF701, Qt::Key_Down},   {0xF702, Qt::Key_Left},     {0xF703, Qt::Key_Right},
        {0xF728, Qt::Key_Delete},  {0xF729, Qt::Key_Home},   {0xF72B, Qt::Key_End},      {0xF72C, Qt::Key_PageUp},
        {0xF72D, Qt::Key_PageDown}, {0x0D, Qt::Key_Return},  {0x09, Qt::Key_Tab},        {0x20, Qt::Key_Space},
        {0x08, Qt::Key_Backspace}, {0x1B, Qt::Key_Escape},
    };
    return table;
}

// Accepts more than menuKey does: a keypad key with Command passes, so that refresh hands it on
// and apply can name it in the tool tip.
bool isUsable(const ZentropeShortcut& shortcut) {
    return shortcut.keyCode < 128 && (shortcut.modifiers & usableModifiers) != 0;
}

// Recognises a shortcut line by its text alone. An item's own tool tip must therefore not end in a
// line that begins with one of these names, since baseToolTip drops it.
bool startsWithModifierName(const QString& line) {
    static const QStringList names{QStringLiteral("Ctrl+"), QStringLiteral("Alt+"), QStringLiteral("Shift+"),
                                   QStringLiteral("Super+")};
    for (const QString& name : names) {
        if (line.startsWith(name)) return true;
    }
    return false;
}

// The item's own tool tip without an earlier shortcut line. QAction reports its text as the
// tool tip when none is set; that counts as none.
QString baseToolTip(const QAction& item) {
    const QString toolTip = item.toolTip();
    if (toolTip == QString(item.text()).remove(QLatin1Char('&'))) return {};
    QStringList lines = toolTip.split(QLatin1Char('\n'));
    const QString written = item.property(shortcutLineProperty).toString();
    // The remembered line catches names that begin with no listed modifier. It counts only when
    // not empty; otherwise a tool tip ending in a line break would lose its empty last line.
    if (!lines.isEmpty() && (startsWithModifierName(lines.last()) || (!written.isEmpty() && lines.last() == written))) {
        lines.removeLast();
    }
    return lines.join(QLatin1Char('\n'));
}

void setShortcutLine(QAction& item, const QString& base, const QString& line) {
    // Stored even when empty, so that a line removed now is not looked for at the next call.
    item.setProperty(shortcutLineProperty, line);
    if (line.isEmpty()) {
        item.setToolTip(base);
    } else {
        item.setToolTip(base.isEmpty() ? line : base + QLatin1Char('\n') + line);
    }
}

} // namespace

QKeySequence keySequence(const ShortcutMenuKey& menuKey) {
    const QString& keyEquivalent = menuKey.keyEquivalent;
    const std::uint64_t modifierMask = menuKey.modifierMask;
    // Counts UTF-16 units, so a character outside the basic plane, which menuKey lets through as
    // one scalar, ends here and becomes a tool-tip line.
    if (keyEquivalent.size() != 1) return {};
    const char16_t character = keyEquivalent.at(0).unicode();
    int key = 0;
    if (const auto found = qtKeys().find(character); found != qtKeys().end()) {
        key = found->second;
    } else if (character >= f1Character && character <= f1Character + 19) {
        // For 0xF708 the distance is 4, which gives Qt::Key_F5.
        key = Qt::Key_F1 + (character - f1Character);
    } else {
        // Qt's letter keys carry the upper-case code, while menuKey delivers lower case: "a"
        // becomes 0x41, Qt::Key_A.
        key = keyEquivalent.at(0).toUpper().unicode();
    }
    // Command becomes Ctrl and Control becomes Meta, so Option and Command with "1" reads
    // Ctrl+Alt+1.
    int modifiers = 0;
    if (modifierMask & ZentropeShortcut::command) modifiers |= Qt::ControlModifier;
    if (modifierMask & ZentropeShortcut::option) modifiers |= Qt::AltModifier;
    if (modifierMask & ZentropeShortcut::control) modifiers |= Qt::MetaModifier;
    if (modifierMask & ZentropeShortcut::shift) modifiers |= Qt::ShiftModifier;
    return QKeySequence(QKeyCombination::fromCombined(key | modifiers));
}

// Tries the fixed tables first and asks the layout last; none means that a menu cannot show the
// shortcut.
std::optional<ShortcutMenuKey> menuKey(const ZentropeShortcut& shortcut, const LayoutCharacter& layoutCharacter) {
    if (shortcut.keyCode > 127) return std::nullopt;
    const std::uint64_t mask = shortcut.modifiers & menuModifiers;
    if (shortcut.carbonModifiers() == 0 || mask == 0) return std::nullopt;
    if (keypadKeyCodes().contains(shortcut.keyCode)) return std::nullopt;
    if (const auto found = functionKeys().find(shortcut.keyCode); found != functionKeys().end()) {
        return ShortcutMenuKey{QString(QChar(found->second)), mask};
    }
    if (const auto found = controlCharacters().find(shortcut.keyCode); found != controlCharacters().end()) {
        return ShortcutMenuKey{QString(QChar(found->second)), mask};
    }
    // An empty function, the default argument, means the desktop's current layout; the tests pass
    // their own.
    const std::optional<QString> character =
        layoutCharacter ? layoutCharacter(shortcut.keyCode) : currentLayoutCharacter(shortcut.keyCode);
    if (!character) return std::nullopt;
    // Lowered before counting, so a character that grows to two scalars in lower case is refused
    // as well.
    const QString lowered = character->toLower();
    const QList<uint> scalars = lowered.toUcs4();
    if (scalars.size() != 1) return std::nullopt;
    const char32_t scalar = scalars.first();
    if (QChar::category(scalar) == QChar::Other_Control || QChar::isSpace(scalar)) return std::nullopt;
    return ShortcutMenuKey{lowered, mask};
}

// Replaces whatever an earlier call left on the item, so repeated calls do not pile up lines.
// Without a shortcut it clears both the key sequence and the line.
void apply(const std::optional<ZentropeShortcut>& shortcut, QAction* item, const LayoutCharacter& layoutCharacter) {
    if (!item) return;
    // Must be read before setShortcutLine overwrites the property that identifies the old line.
    const QString base = baseToolTip(*item);
    const std::optional<ShortcutMenuKey> key = shortcut ? menuKey(*shortcut, layoutCharacter) : std::nullopt;
    const QKeySequence sequence = key ? keySequence(*key) : QKeySequence();
    item->setShortcut(sequence);
    const bool writtenAsLine = shortcut && sequence.isEmpty();
    setShortcutLine(*item, base, writtenAsLine ? shortcut->displayName() : QString());
}

// Items without a usable or first-shown shortcut are still passed to apply, with none, which
// removes what they showed before.
void refresh(const std::map<ZentropeShortcutAction, QAction*>& items, const ZentropePreferencesStore::Shortcuts& shortcuts,
             const LayoutCharacter& layoutCharacter) {
    std::vector<ZentropeShortcut> shown;
    for (ZentropeShortcutAction action : allCases<ZentropeShortcutAction>()) {
        std::optional<ZentropeShortcut> decision;
        if (const auto found = shortcuts.find(action); found != shortcuts.end() && isUsable(found->second)) {
            if (std::find(shown.begin(), shown.end(), found->second) == shown.end()) decision = found->second;
            // Recorded even when the action has no item in the map, so a later action with the
            // same shortcut still shows nothing.
            shown.push_back(found->second);
        }
        if (const auto item = items.find(action); item != items.end()) apply(decision, item->second, layoutCharacter);
    }
}

std::optional<QString> currentLayoutCharacter(std::uint32_t keyCode) {
    return platform::KeyboardLayout::current().character(keyCode);
}

} // namespace zentrope::ShortcutMenuDisplay
