#pragma once

#include <QString>

#include <array>
#include <cstdint>

namespace zentrope {

// The bulk actions of the find bar, in button order.
enum class EditorFindAction { highlight, spotlight, redact, erase };

namespace EditorFindActions {

inline constexpr std::array<EditorFindAction, 4> allCases = {EditorFindAction::highlight, EditorFindAction::spotlight,
                                                             EditorFindAction::redact, EditorFindAction::erase};

QString title(EditorFindAction action);
QString symbolName(EditorFindAction action);
// "Matches redacted: 3" and the like.
QString notice(EditorFindAction action, std::int64_t count);

} // namespace EditorFindActions

} // namespace zentrope
