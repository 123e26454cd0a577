#pragma once

#include "ShortcutRegistrationIssue.h"
#include "ZentropePreferencesStore.h"

#include <functional>
#include <vector>

namespace zentrope {

// The preferences window as the application opens and wires it.
class PreferencesWindowControlling {
public:
    enum class Pane { general, hotkeys, workflows, redaction, analytics, advanced };

    virtual ~PreferencesWindowControlling() = default;

    // Passes the stored shortcuts to onShortcutsChanged and shows the issues it returns.
    virtual void refreshShortcutStatus() = 0;
    // Refreshes its status lines, takes the taskbar presence, centres when hidden, shows and
    // activates the window.
    virtual void show() = 0;
    virtual bool isVisible() const = 0;
    virtual void selectPane(Pane pane) = 0;
    // Reloads the Workflows pane from the settings.
    virtual void refreshWorkflowPane() = 0;
    // The Redaction pane's callback after Auto Redact, face detection or the recognition
    // language changed.
    virtual void setOnScanSettingsChanged(std::function<void()> callback) = 0;

    std::function<bool()> keepsDockIconVisible;
    std::function<void()> onPostCaptureSurfaceChanged;
    std::function<void()> onWorkflowsChanged;
    std::function<std::vector<ShortcutRegistrationIssue>(const ZentropePreferencesStore::Shortcuts&)> onShortcutsChanged;
    std::function<void(bool)> onShortcutRecordingChanged;
};

} // namespace zentrope
