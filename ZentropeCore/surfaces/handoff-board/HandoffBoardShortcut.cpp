/*
 * Translates Qt key events into the panel's commands by first turning their modifiers into
 * AppKit-style flags, where the command flag stands for Ctrl.
 */
#include "HandoffBoardShortcut.h"

#include "MacKeys.h"

namespace zentrope::HandoffBoardShortcuts {
namespace {

std::uint64_t flags(const QKeyEvent& event) {
    return platform::MacKeys::modifierFlags(event.modifiers(), event.nativeModifiers());
}

} // namespace

std::optional<HandoffBoardShortcut> shortcut(int key, std::uint64_t modifierFlags) {
    using namespace platform::MacKeys;
    // Only these five flags are compared, so another flag does not block a shortcut, whereas
    // isPlainEscape accepts no flag at all.
    if ((modifierFlags & (capsLock | shift | control | option | command)) != command) return std::nullopt;
    switch (key) {
    case Qt::Key_W: return HandoffBoardShortcut::close;
    case Qt::Key_C: return HandoffBoardShortcut::copy;
    case Qt::Key_S: return HandoffBoardShortcut::save;
    case Qt::Key_E: return HandoffBoardShortcut::exportGuide;
    default: return std::nullopt;
    }
}

std::optional<HandoffBoardShortcut> shortcut(const QKeyEvent& event) {
    // ShortcutOverride, which Qt sends ahead of the key press, is recognised here too;
    // isPlainEscape takes the press alone.
    if (event.type() != QEvent::KeyPress && event.type() != QEvent::ShortcutOverride) return std::nullopt;
    return shortcut(event.key(), flags(event));
}

bool isPlainEscape(const QKeyEvent& event) {
    return event.type() == QEvent::KeyPress && event.key() == Qt::Key_Escape && flags(event) == 0;
}

} // namespace zentrope::HandoffBoardShortcuts
