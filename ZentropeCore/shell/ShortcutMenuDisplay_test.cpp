/*
 * Checks the path from shortcut to menu item at each stage: menuKey and keySequence on their own,
 * then apply on single actions and refresh on several that share a shortcut. The layouts are small
 * maps passed in by the tests, so the results do not depend on the machine's keyboard. A last test
 * covers the translator that names the modifiers in those menus.
 */
#include "ShortcutMenuDisplay.h"
#include "ShortcutNamesTranslator.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

using ShortcutMenuDisplay::LayoutCharacter;

constexpr std::uint64_t command = ZentropeShortcut::command;
constexpr std::uint64_t option = ZentropeShortcut::option;

// A layout made of a few key codes. A code that is absent counts as a key that prints nothing. The
// map is captured by value because the returned function outlives the argument.
LayoutCharacter layout(std::map<std::uint32_t, QString> characters) {
    return [characters](std::uint32_t keyCode) -> std::optional<QString> {
        const auto found = characters.find(keyCode);
        if (found == characters.end()) return std::nullopt;
        return found->second;
    };
}

// Covers each way through menuKey: the layout, the two fixed tables and the refusals. Key codes 96
// and 36 are absent from the layout, so their characters can come only from the tables.
TEST(ShortcutMenuDisplay, MenuKeys) {
    // Key 0 prints a capital to show that the result is lowered, and key 1 prints a tab to show
    // that white space from the layout is refused.
    const LayoutCharacter us = layout({{18, QStringLiteral("1")}, {0, QStringLiteral("A")}, {1, QStringLiteral("\t")}});
    const struct {
        ZentropeShortcut shortcut;
        LayoutCharacter layoutCharacter;
        std::optional<ShortcutMenuKey> expected;
    } cases[] = {
        {{18, option | command}, us, ShortcutMenuKey{QStringLiteral("1"), option | command}},
        // The AZERTY key at the place of 1 prints "&".
        {{18, option | command}, layout({{18, QStringLiteral("&")}}), ShortcutMenuKey{QStringLiteral("&"), option | command}},
        {{0, command}, us, ShortcutMenuKey{QStringLiteral("a"), command}},
        {{96, command}, us, ShortcutMenuKey{QString(QChar(0xF708)), command}},
        {{36, ZentropeShortcut::control}, us, ShortcutMenuKey{QStringLiteral("\r"), ZentropeShortcut::control}},
        {{87, command}, us, std::nullopt},                     // keypad 5
        {{18, ZentropeShortcut::capsLock}, us, std::nullopt},  // Caps Lock alone
        {{1, command}, us, std::nullopt},                      // white space from the layout
        {{2, command}, us, std::nullopt},                      // nothing from the layout
        {{128, command}, us, std::nullopt},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(ShortcutMenuDisplay::menuKey(test.shortcut, test.layoutCharacter), test.expected)
            << test.shortcut.keyCode << " " << test.shortcut.modifiers;
    }
}

// Command must come out as Ctrl and Control as Meta. The three characters take the three branches:
// a plain character, the F-key run (0xF708 is four past F1, so F5) and the table of special keys.
TEST(ShortcutMenuDisplay, KeySequencesUseTheDesktopsModifiers) {
    EXPECT_EQ(ShortcutMenuDisplay::keySequence({QStringLiteral("1"), option | command}),
              QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_1));
    EXPECT_EQ(ShortcutMenuDisplay::keySequence({QString(QChar(0xF708)), command}), QKeySequence(Qt::CTRL | Qt::Key_F5));
    EXPECT_EQ(ShortcutMenuDisplay::keySequence({QStringLiteral("\r"), ZentropeShortcut::control}),
              QKeySequence(Qt::META | Qt::Key_Return));
}

TEST(ShortcutMenuDisplay, ShortcutsWithoutAMenuKeyBecomeOneToolTipLine) {
    QAction item(QStringLiteral("Capture Area"));
    item.setToolTip(QStringLiteral("Drag to select"));
    const ZentropeShortcut keypad(87, command);
    // No layout is needed here: menuKey refuses a keypad key before it would ask for one.
    ShortcutMenuDisplay::apply(keypad, &item);
    // The second call must replace the line of the first, not add another below it.
    ShortcutMenuDisplay::apply(keypad, &item);
    EXPECT_TRUE(item.shortcut().isEmpty());
    EXPECT_EQ(item.toolTip(), QStringLiteral("Drag to select\n") + keypad.displayName());

    const ZentropeShortcut capsLock(19, ZentropeShortcut::capsLock);
    // Here the line is found again through the remembered property, whatever text displayName()
    // gives for Caps Lock.
    ShortcutMenuDisplay::apply(capsLock, &item);
    ShortcutMenuDisplay::apply(capsLock, &item);
    EXPECT_EQ(item.toolTip(), QStringLiteral("Drag to select\n") + capsLock.displayName());

    // Removing the shortcut must leave the item's own tool tip as it was.
    ShortcutMenuDisplay::apply(std::nullopt, &item);
    EXPECT_EQ(item.toolTip(), QStringLiteral("Drag to select"));

    // With no tool tip set, QAction reports its text as one; that text must not end up above the
    // shortcut line.
    QAction bare(QStringLiteral("Capture Window"));
    ShortcutMenuDisplay::apply(keypad, &bare);
    EXPECT_EQ(bare.toolTip(), keypad.displayName());
}

TEST(ShortcutMenuDisplay, ADuplicateShowsOnlyOnTheFirstItem) {
    QAction full, area, window;
    const ZentropeShortcut shared(19, option | command);
    ZentropePreferencesStore::Shortcuts shortcuts{{ZentropeShortcutAction::fullDisplay, shared},
                                                  {ZentropeShortcutAction::area, shared},
                                                  {ZentropeShortcutAction::window, ZentropeShortcut(21, 0)}};
    // Set beforehand to show that refresh clears an old shortcut and does not merely leave the
    // item alone.
    window.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    ShortcutMenuDisplay::refresh({{ZentropeShortcutAction::fullDisplay, &full},
                                  {ZentropeShortcutAction::area, &area},
                                  {ZentropeShortcutAction::window, &window}},
                                 shortcuts, layout({{19, QStringLiteral("2")}}));
    // fullDisplay comes before area in the order of the actions, so it keeps the shared shortcut.
    EXPECT_EQ(full.shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_2));
    EXPECT_TRUE(area.shortcut().isEmpty());
    EXPECT_TRUE(window.shortcut().isEmpty()) << "a shortcut without modifiers is not usable";
}

} // namespace
} // namespace zentrope

namespace zentrope {
namespace {

TEST(ShortcutNamesTranslator, MenusNameModifiersAsTheHotkeysPaneDoes) {
    // The language is fixed, so the result does not depend on the interface language.
    ShortcutNamesTranslator german(QStringLiteral("de"));
    QCoreApplication::installTranslator(&german);
    const QKeySequence sequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_1);
    EXPECT_EQ(sequence.toString(QKeySequence::NativeText), QStringLiteral("Strg+Alt+Umschalt+1"));
    EXPECT_EQ(QKeySequence(Qt::META | Qt::Key_5).toString(QKeySequence::NativeText), QStringLiteral("Super+5"));
    // The same sequence must read in English again, which shows that the names are looked up at
    // each toString. It also keeps German names out of other tests.
    QCoreApplication::removeTranslator(&german);
    EXPECT_EQ(sequence.toString(QKeySequence::NativeText), QStringLiteral("Ctrl+Alt+Shift+1"));
}

} // namespace
} // namespace zentrope
