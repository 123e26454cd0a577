#pragma once

#include "ActiveCapture.h"
#include "AgentBridgeControlling.h"
#include "AutoRedactService.h"
#include "BugReportWindowControlling.h"
#include "CaptureServicing.h"
#include "CaptureWindowHiding.h"
#include "CaptureWorkflowService.h"
#include "EditorWindowControlling.h"
#include "HandoffBoardControlling.h"
#include "PinnedCaptureStoring.h"
#include "PreferencesWindowControlling.h"
#include "PreviewWindowControlling.h"
#include "PrivateHandoffDetection.h"
#include "PrivateHandoffReviewing.h"
#include "RedactionStyle.h"
#include "ScreenRecordingControlling.h"
#include "ScrollingProgressPanelControlling.h"
#include "SelectionOverlaying.h"
#include "UsageAnalytics.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zentrope::platform {
class Dialogs;
class HotKeys;
class Updater;
enum class ActivationPolicy;
} // namespace zentrope::platform

namespace zentrope {

// Everything the application object drives but does not make itself. The capture service is
// required. Every other member may be empty: a window whose subsystem does not exist is simply
// not shown (the capture itself is still made current, staged and copied), and a service that
// does not exist does nothing.
struct ZentropeApplicationServices {
    std::shared_ptr<CaptureServicing> captureService;
    std::function<std::unique_ptr<SelectionOverlaying>()> makeSelectionOverlay;
    std::function<std::unique_ptr<ScrollingProgressPanelControlling>()> makeScrollingProgressPanel;
    std::shared_ptr<CaptureWindowHiding> captureWindowHider;

    // The desktop's dialogs when empty.
    std::shared_ptr<platform::Dialogs> dialogs;
    // The desktop's hot keys when empty.
    std::shared_ptr<platform::HotKeys> hotKeys;
    // The taskbar presence; the desktop's (one change a second at most) when empty.
    std::function<void(platform::ActivationPolicy)> setActivationPolicy;
    // Whether the desktop shows a system tray; QSystemTrayIcon's answer when empty.
    std::function<bool()> hasSystemTray;
    // A toast of the text for that many seconds; PreviewToast when empty.
    std::function<void(const QString&, double)> showToast;
    // Made at start-up only when the bundle information configures updates.
    std::function<std::unique_ptr<platform::Updater>()> makeUpdater;

    std::shared_ptr<UsageAnalytics> analytics;
    std::function<std::shared_ptr<PreviewWindowControlling>()> makePreview;
    std::function<std::shared_ptr<EditorWindowControlling>()> makeEditor;
    std::shared_ptr<PinnedCaptureStoring> pins;
    std::function<std::shared_ptr<HandoffBoardControlling>()> makeHandoffBoard;
    std::function<std::shared_ptr<PrivateHandoffReviewing>(const ActiveCapture&, const PrivateHandoffDetection&,
                                                           RedactionStyle)>
        makePrivateHandoff;
    std::shared_ptr<AutoRedactService> autoRedact;
    std::shared_ptr<CaptureWorkflowService> workflows;
    std::shared_ptr<AgentBridgeControlling> agentBridge;
    std::shared_ptr<ScreenRecordingControlling> recording;
    std::function<std::shared_ptr<BugReportWindowControlling>(const BugReportInputs&)> makeBugReport;
    // The report text of the latest translation run, none before the first.
    std::function<std::optional<QString>()> latestTranslateReport;
    std::function<std::shared_ptr<PreferencesWindowControlling>()> makePreferences;
};

} // namespace zentrope
