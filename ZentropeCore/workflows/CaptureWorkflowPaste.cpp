/*
 * Builds a Keyboard whose functions forward to the platform's input and workspace objects.
 */
#include "CaptureWorkflowPaste.h"

#include "Input.h"
#include "Workspace.h"

namespace zentrope::CaptureWorkflowPaste {

Keyboard Keyboard::over(std::shared_ptr<platform::Input> input, std::shared_ptr<platform::Workspace> workspace) {
    Keyboard keyboard;
    // Each lambda holds its own shared_ptr, so the input and workspace live at least as long as
    // any copy of the Keyboard.
    keyboard.isAllowed = [input] { return input->canPostKeys(); };
    keyboard.press = [input](platform::PasteKey key) { input->postPasteKey(key); };
    keyboard.frontmost = [workspace] { return workspace->frontmostApplication(); };
    keyboard.activeWindow = [workspace] { return workspace->activeWindow(); };
    return keyboard;
}

Keyboard Keyboard::live() { return over(platform::Input::shared(), platform::Workspace::shared()); }

} // namespace zentrope::CaptureWorkflowPaste
