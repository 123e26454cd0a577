#pragma once

namespace zentrope {

class ZentropeAutomation;

namespace platform {
class AutomationService;
}

// The four automation actions ("Take Screenshot", "Extract Text from Image", "Redact Image",
// "Open Image in Editor") as methods of the automation channel: each reads its parameter, asks
// the in-application backend once, and answers with its result or with the backend error's
// text. An action never retries.
void connectShortcutsActions(platform::AutomationService& channel, ZentropeAutomation& automation);

} // namespace zentrope
