#pragma once

#include "AgentSession.h"
#include "Input.h"

#include <QString>

namespace zentrope {

// The key a Send to presses in its target, and how the clipboard must look for it.
namespace SendToPasteKey {

// Agents that attach the clipboard's image themselves when they read ^V (Ctrl+V); the
// terminal would never paste an image.
bool takesClipboardImages(const QString& agent);
// Terminals (WM_CLASS classes) whose paste key is Shift+Insert, pasting the primary selection.
bool pastesPrimarySelection(const QString& windowClass);

// Ctrl+V for a desktop application and for an agent that takes images from the clipboard; for
// any other agent in a terminal, the terminal's own paste key, which hands the path to the
// agent as typed (bracketed) text: Shift+Insert where the terminal is not known.
platform::PasteKey forSession(const AgentSession& session);
// The key as the user would press it, for the message shown without the permission.
QString label(platform::PasteKey key);

} // namespace SendToPasteKey

} // namespace zentrope
