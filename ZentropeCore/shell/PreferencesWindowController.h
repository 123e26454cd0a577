#pragma once

#include "PreferencesHostedPanes.h"
#include "PreferencesPane.h"
#include "PreferencesWindowControlling.h"
#include "ShortcutRecorderButton.h"
#include "ZentropePermission.h"
#include "ZentropePreferencesStore.h"

#include <QObject>
#include <QPointer>

#include <map>
#include <memory>
#include <optional>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolBar;
class QWidget;

namespace zentrope::platform {
class Dialogs;
class LoginItem;
} // namespace zentrope::platform

namespace zentrope {

class PreferencesScrollView;
class UsageAnalytics;

// The one preferences window: a toolbar of panes over the selected pane, sized to it. It builds
// the General, Hotkeys and Advanced panes itself and hosts the panes of other subsystems. Every
// control writes its setting the moment it changes; the application hears of changes through
// the callbacks. Closing the window only hides it. Main thread only.
class PreferencesWindowController : public QObject, public PreferencesWindowControlling {
public:
    static constexpr int maximumPaneHeight = 680;
    static constexpr int minimumPaneHeight = 320;
    static constexpr int screenMargin = 40;

    struct Environment {
        PreferencesHostedPanes hostedPanes;
        // The desktop's login item when empty.
        std::shared_ptr<platform::LoginItem> loginItem;
        // The desktop's dialogs when empty.
        std::shared_ptr<platform::Dialogs> dialogs;
        // The usable height of the window's screen; the screen's work area when empty.
        std::function<std::optional<int>()> visibleScreenHeight;
    };

    // The controls of the three own panes, for the panes' builders and for tests.
    struct Controls {
        QComboBox* surfacePopup = nullptr;
        QComboBox* formatPopup = nullptr;
        QAbstractButton* oneXSwitch = nullptr;
        QAbstractButton* launchAtLoginSwitch = nullptr;
        QAbstractButton* chooseFolderButton = nullptr;
        QLabel* folderLabel = nullptr;
        QLabel* launchStatusLabel = nullptr;
        QLabel* shortcutStatusLabel = nullptr;
        QAbstractButton* restoreDefaultsButton = nullptr;
        QLabel* screenRecordingStatusLabel = nullptr;
        QLabel* accessibilityStatusLabel = nullptr;
        QComboBox* ocrLanguagePopup = nullptr;
        QAbstractButton* removeLineBreaksSwitch = nullptr;
        QLineEdit* scrollingHeightField = nullptr;
    };

    PreferencesWindowController(ZentropePreferencesStore preferences, std::shared_ptr<UsageAnalytics> analytics,
                                Environment environment = {});
    ~PreferencesWindowController() override;

    void refreshShortcutStatus() override;
    void show() override;
    bool isVisible() const override;
    void selectPane(Pane pane) override { setSelectedPane(pane); }
    void refreshWorkflowPane() override;
    void setOnScanSettingsChanged(std::function<void()> callback) override;
    const std::function<void()>& onScanSettingsChanged() const;

    // The pane on show; general when its tab is missing.
    PreferencesPane selectedPane() const;
    // A pane without a tab is not selected.
    void setSelectedPane(PreferencesPane pane);

    QWidget* window() const;
    const Controls& controls() const { return controls_; }
    const std::map<ZentropeShortcutAction, ShortcutRecorderButton*>& recorderButtons() const { return recorderButtons_; }
    // The height the window gives the pane now; none for a pane without a tab.
    std::optional<int> preferredHeight(PreferencesPane pane) const;
    // The space above and beside the pane: the toolbar and the window frame.
    int chromeHeight() const;

    // Recomputes one pane's height and resizes the window when that pane is showing.
    void fitPane(PreferencesPane pane);
    // Moves the shown window into its screen's free area where it reaches past it.
    void keepOnScreen();
    // Ends every running shortcut recording without a change.
    void cancelActiveRecordings();

    // What the window does when it becomes active, and when it is closed.
    void windowDidBecomeKey();
    void windowWillClose();
    // The window manager's frame arrives after the window is first shown: the pane is measured
    // and placed again once it is known.
    void windowDidMove();

private:
    class Window;

    void buildPanes();
    QWidget* makeView(PreferencesPane pane);
    int paneHeight(PreferencesPane pane, int contentHeight) const;
    PreferencesScrollView* scrollView(PreferencesPane pane) const;
    std::optional<int> tabIndex(PreferencesPane pane) const;

    // General pane.
    QWidget* makeGeneralView();
    void postCaptureSurfaceChanged();
    void savedFormatChanged();
    void saveScaleChanged();
    void chooseSavedFolder();
    void launchAtLoginChanged();
    void updateFolderLabel();
    void updateLaunchAtLoginSwitch();
    void updatePermissionStatus(QLabel* label, ZentropePermission permission);
    void updatePermissionLines();

    // Hotkeys pane.
    QWidget* makeHotkeysView();
    void shortcutChanged(ZentropeShortcutAction action, const std::optional<ZentropeShortcut>& shortcut,
                         ShortcutRecorderButton* button);
    void resetShortcuts();
    void setShortcutStatus(const QString& text, bool warning);

    // Advanced pane.
    QWidget* makeAdvancedView();
    void ocrLanguageChanged();
    void removeLineBreaksChanged();
    void scrollingHeightChanged();

    ZentropePreferencesStore preferences_;
    std::shared_ptr<UsageAnalytics> analytics_;
    Environment environment_;
    Controls controls_;
    std::map<ZentropeShortcutAction, ShortcutRecorderButton*> recorderButtons_;
    std::unique_ptr<RedactionPreferencesPaneHosting> redactionPane_;
    std::unique_ptr<WorkflowPreferencesPaneHosting> workflowPane_;
    std::unique_ptr<HostedPreferencesPane> analyticsPane_;
    std::unique_ptr<AgentPreferencesSectionHosting> agentSection_;
    // Kept here while there is no Redaction pane to hold it; the Advanced pane calls it too.
    std::function<void()> onScanSettingsChanged_;

    QPointer<QWidget> window_;
    QToolBar* toolbar_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    // The panes that have a tab, in toolbar order.
    std::vector<PreferencesPane> tabs_;
    std::map<PreferencesPane, int> preferredHeights_;
    bool awaitingFrame_ = false;
};

} // namespace zentrope
