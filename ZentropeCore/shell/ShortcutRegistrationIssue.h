#pragma once

#include "ZentropeShortcutAction.h"

#include <QString>

#include <cstdint>

namespace zentrope {

// Why a configured global shortcut is not active, for the Hotkeys pane.
class ShortcutRegistrationIssue {
public:
    enum class Kind {
        // `second` has the same key and exactly the same modifiers as `first`, which comes
        // earlier in the actions' order and keeps the hot key.
        duplicate,
        // The desktop refused `first`'s hot key with `status`.
        registrationFailed,
        // No hot key could be registered at all: the press handler failed with `status`.
        handlerFailed,
    };

    static ShortcutRegistrationIssue duplicate(ZentropeShortcutAction first, ZentropeShortcutAction second) {
        return {Kind::duplicate, first, second, 0};
    }
    static ShortcutRegistrationIssue registrationFailed(ZentropeShortcutAction action, std::int32_t status) {
        return {Kind::registrationFailed, action, action, status};
    }
    static ShortcutRegistrationIssue handlerFailed(std::int32_t status) {
        return {Kind::handlerFailed, ZentropeShortcutAction::fullDisplay, ZentropeShortcutAction::fullDisplay, status};
    }

    Kind kind() const { return kind_; }
    ZentropeShortcutAction first() const { return first_; }
    ZentropeShortcutAction second() const { return second_; }
    std::int32_t status() const { return status_; }

    // The user-facing text.
    QString message() const;

    friend bool operator==(const ShortcutRegistrationIssue&, const ShortcutRegistrationIssue&) = default;

private:
    ShortcutRegistrationIssue(Kind kind, ZentropeShortcutAction first, ZentropeShortcutAction second, std::int32_t status)
        : kind_(kind), first_(first), second_(second), status_(status) {}

    Kind kind_;
    ZentropeShortcutAction first_;
    ZentropeShortcutAction second_;
    std::int32_t status_;
};

} // namespace zentrope
