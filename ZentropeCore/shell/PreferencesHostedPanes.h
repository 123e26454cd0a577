#pragma once

#include <QWidget>

#include <functional>
#include <memory>

namespace zentrope {

class UsageAnalytics;
class ZentropePreferencesStore;

// A pane another subsystem builds for the preferences window. Its view is made on first use
// and kept; it reports a change of its height through onLayoutChange.
class HostedPreferencesPane {
public:
    virtual ~HostedPreferencesPane() = default;
    virtual QWidget* view() = 0;
    // Reads its settings into its controls again.
    virtual void refresh() {}

    std::function<void()> onLayoutChange;
};

class RedactionPreferencesPaneHosting : public HostedPreferencesPane {
public:
    // A scan setting changed.
    std::function<void()> onScanSettingsChanged;
};

class WorkflowPreferencesPaneHosting : public HostedPreferencesPane {
public:
    // The pane saved a change to the workflow library.
    std::function<void()> onLibraryChange;
};

// The AI-agents section of the Advanced pane.
class AgentPreferencesSectionHosting {
public:
    virtual ~AgentPreferencesSectionHosting() = default;
    virtual QWidget* makeSection() = 0;
    // The switch from the agent-access setting, the status line from the bridge's state.
    virtual void refresh() = 0;
};

// How the window makes the panes of other subsystems. A subsystem that is not there leaves its
// factory empty: its pane has no tab (its section no place) until it exists.
struct PreferencesHostedPanes {
    std::function<std::unique_ptr<RedactionPreferencesPaneHosting>(const ZentropePreferencesStore&)> makeRedactionPane;
    std::function<std::unique_ptr<WorkflowPreferencesPaneHosting>(const ZentropePreferencesStore&)> makeWorkflowPane;
    std::function<std::unique_ptr<HostedPreferencesPane>(const std::shared_ptr<UsageAnalytics>&)> makeAnalyticsPane;
    // `helperPath` is the path of the zentrope-mcp program beside the application.
    std::function<std::unique_ptr<AgentPreferencesSectionHosting>(const ZentropePreferencesStore&, const QString& helperPath)>
        makeAgentSection;
};

} // namespace zentrope
