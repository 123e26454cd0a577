/*
 * Gives each bulk find action its localised button title, its icon name and the notice shown once
 * it has been applied. The switches name every action and have no default, so a compiler can warn
 * when a new one lacks a case. The empty string after them is reached only by a value outside the
 * enum.
 */
#include "EditorFindAction.h"

#include "ZentropeLocalisation.h"

namespace zentrope::EditorFindActions {

QString title(EditorFindAction action) {
    switch (action) {
    case EditorFindAction::highlight: return L("Highlight all matches");
    case EditorFindAction::spotlight: return L("Spotlight all matches");
    case EditorFindAction::redact: return L("Redact all matches");
    case EditorFindAction::erase: return L("Erase all matches");
    }
    return {};
}

QString symbolName(EditorFindAction action) {
    switch (action) {
    case EditorFindAction::highlight: return QStringLiteral("highlighter");
    case EditorFindAction::spotlight: return QStringLiteral("circle.dashed");
    case EditorFindAction::redact: return QStringLiteral("rectangle.slash");
    case EditorFindAction::erase: return QStringLiteral("eraser");
    }
    return {};
}

// The count follows a colon, so one wording serves 1 and 3 alike without plural forms.
QString notice(EditorFindAction action, std::int64_t count) {
    switch (action) {
    case EditorFindAction::highlight: return LF("Matches highlighted: %1$ld", count);
    case EditorFindAction::spotlight: return LF("Matches spotlighted: %1$ld", count);
    case EditorFindAction::redact: return LF("Matches redacted: %1$ld", count);
    case EditorFindAction::erase: return LF("Matches erased: %1$ld", count);
    }
    return {};
}

} // namespace zentrope::EditorFindActions
