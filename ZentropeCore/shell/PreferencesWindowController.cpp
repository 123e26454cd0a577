/*
 * Builds the preferences window with one tab for each pane that has a view, and keeps its height
 * fitted to the selected pane and the screen. buildPanes() fills tabs_, the stack and the toolbar
 * in step, so one index serves all three. Changes of height go through fitPane(), which measures
 * the content, limits it, resizes the window and then keeps it on the screen. The nested window
 * class reports mouse presses, closing, activation and moves back to the controller.
 */
#include "PreferencesWindowController.h"

#include "DockPresence.h"
#include "PreferencesForm.h"
#include "PreferencesScrollView.h"
#include "SymbolImage.h"
#include "ZentropeLocalisation.h"

#include <QAbstractButton>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPalette>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace zentrope {

// The window: hides on close and reports it, ends recordings on every left mouse down inside
// it before the click is handled, and reports becoming active.
class PreferencesWindowController::Window : public QWidget {
public:
    explicit Window(PreferencesWindowController* controller) : controller_(controller) {
        // Presses go to the child widgets, not to the window, so the filter has to sit on the
        // application to see them first.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            auto* widget = qobject_cast<QWidget*>(watched);
            // Comparing the top-level window covers children at any depth and leaves presses in
            // other windows alone.
            if (widget && widget->window() == this) controller_->cancelActiveRecordings();
        }
        // The press still reaches its widget, so a click on another recorder can start a new
        // recording once the old one has ended.
        return false;
    }
    void closeEvent(QCloseEvent* event) override {
        controller_->windowWillClose();
        event->accept();
    }
    void changeEvent(QEvent* event) override {
        // This event comes both on gaining and on losing activation; only the gain is reported.
        if (event->type() == QEvent::ActivationChange && isActiveWindow()) controller_->windowDidBecomeKey();
        QWidget::changeEvent(event);
    }
    void moveEvent(QMoveEvent* event) override {
        QWidget::moveEvent(event);
        controller_->windowDidMove();
    }

private:
    PreferencesWindowController* controller_;
};

PreferencesWindowController::PreferencesWindowController(ZentropePreferencesStore preferences,
                                                         std::shared_ptr<UsageAnalytics> analytics,
                                                         Environment environment)
    : preferences_(std::move(preferences)), analytics_(std::move(analytics)), environment_(std::move(environment)) {
    window_ = new Window(this);
    // Closing the preferences must not end the application, even as its last open window.
    window_->setAttribute(Qt::WA_QuitOnClose, false);
    window_->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    window_->setWindowTitle(L(QStringLiteral("Zentrope Preferences")));
    auto* layout = new QVBoxLayout(window_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    toolbar_ = new QToolBar(window_);
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar_->setMovable(false);
    stack_ = new QStackedWidget(window_);
    layout->addWidget(toolbar_);
    layout->addWidget(stack_);
    // A provisional height: the toolbar is still empty here, and fitPane() sets the real size at
    // the end of buildPanes().
    window_->setFixedSize(PreferencesForm::paneWidth, 480 + toolbar_->sizeHint().height());
    buildPanes();
}

PreferencesWindowController::~PreferencesWindowController() {
    // Hosted panes go while their views still stand, so each frees only what it still owns;
    // the window then takes the views with it.
    agentSection_.reset();
    analyticsPane_.reset();
    workflowPane_.reset();
    redactionPane_.reset();
    delete window_;
}

QWidget* PreferencesWindowController::window() const {
    return window_;
}

void PreferencesWindowController::buildPanes() {
    const auto& hosted = environment_.hostedPanes;
    // The hosted panes come before the loop, because makeView() asks them for their views. Calling
    // an empty factory would throw, hence the checks.
    if (hosted.makeRedactionPane) redactionPane_ = hosted.makeRedactionPane(preferences_);
    if (hosted.makeWorkflowPane) workflowPane_ = hosted.makeWorkflowPane(preferences_);
    if (hosted.makeAnalyticsPane) analyticsPane_ = hosted.makeAnalyticsPane(analytics_);
    if (hosted.makeAgentSection) {
        const QString helperPath = QCoreApplication::applicationDirPath() + QStringLiteral("/zentrope-mcp");
        agentSection_ = hosted.makeAgentSection(preferences_, helperPath);
    }

    auto* group = new QActionGroup(toolbar_);
    const QColor tint = window_->palette().color(QPalette::WindowText);
    for (PreferencesPane pane : allCases<PreferencesPane>()) {
        QWidget* view = makeView(pane);
        // A pane without a view gets no page, no entry and no action, which keeps the indexes
        // aligned. Without workflows, for example, redaction takes index 2.
        if (!view) continue;
        auto* scroll = new PreferencesScrollView(view);
        stack_->addWidget(scroll);
        tabs_.push_back(pane);
        // A first measure, taken while the toolbar is still incomplete; fitPane() replaces it.
        preferredHeights_[pane] = paneHeight(pane, scroll->contentHeight());

        QAction* action = toolbar_->addAction(title(pane));
        action->setCheckable(true);
        action->setActionGroup(group);
        if (const auto symbol = SymbolImage::named(symbolName(pane), title(pane))) {
            action->setIcon(QIcon(symbol->pixmap(20, tint, window_->devicePixelRatioF())));
        }
        // True just for the first tab, which is also the page the stack makes current by itself.
        action->setChecked(tabs_.size() == 1);
        QObject::connect(action, &QAction::triggered, this, [this, pane] {
            setSelectedPane(pane);
        });
    }

    if (workflowPane_) {
        // Connected after the loop, so that fitPane() finds the pane's page when a change is
        // reported.
        workflowPane_->onLayoutChange = [this] { fitPane(PreferencesPane::workflows); };
        workflowPane_->onLibraryChange = [this] {
            // Looked up at the time of the call, so the callback may be set or replaced after the
            // window is built.
            if (onWorkflowsChanged) onWorkflowsChanged();
        };
    }
    if (redactionPane_) {
        redactionPane_->onLayoutChange = [this] { fitPane(PreferencesPane::redaction); };
        redactionPane_->onScanSettingsChanged = [this] {
            if (onScanSettingsChanged_) onScanSettingsChanged_();
        };
    }
    fitPane(selectedPane());
}

QWidget* PreferencesWindowController::makeView(PreferencesPane pane) {
    switch (pane) {
    case PreferencesPane::general: return makeGeneralView();
    case PreferencesPane::hotkeys: return makeHotkeysView();
    case PreferencesPane::advanced: return makeAdvancedView();
    case PreferencesPane::workflows: return workflowPane_ ? workflowPane_->view() : nullptr;
    case PreferencesPane::redaction: return redactionPane_ ? redactionPane_->view() : nullptr;
    case PreferencesPane::analytics: return analyticsPane_ ? analyticsPane_->view() : nullptr;
    }
    return nullptr;
}

// The position among the tabs that exist, which can be lower than the pane's place in allCases().
std::optional<int> PreferencesWindowController::tabIndex(PreferencesPane pane) const {
    const auto found = std::find(tabs_.begin(), tabs_.end(), pane);
    if (found == tabs_.end()) return std::nullopt;
    return static_cast<int>(found - tabs_.begin());
}

PreferencesScrollView* PreferencesWindowController::scrollView(PreferencesPane pane) const {
    const auto index = tabIndex(pane);
    if (!index) return nullptr;
    return dynamic_cast<PreferencesScrollView*>(stack_->widget(*index));
}

PreferencesPane PreferencesWindowController::selectedPane() const {
    const int index = stack_->currentIndex();
    // The stack reports -1 while it has no page.
    if (index < 0 || index >= static_cast<int>(tabs_.size())) return PreferencesPane::general;
    return tabs_[static_cast<std::size_t>(index)];
}

void PreferencesWindowController::setSelectedPane(PreferencesPane pane) {
    const auto index = tabIndex(pane);
    // Asking for a pane that has no tab leaves the selection as it is.
    if (!index) return;
    stack_->setCurrentIndex(*index);
    // setChecked() doesn't emit triggered, so this can't call back into setSelectedPane().
    toolbar_->actions().at(*index)->setChecked(true);
    if (analyticsPane_) analyticsPane_->refresh();
    // After the switch has settled, as a tab change is reported before the new pane is laid out.
    QTimer::singleShot(0, this, [this] { fitPane(selectedPane()); });
}

std::optional<int> PreferencesWindowController::preferredHeight(PreferencesPane pane) const {
    const auto found = preferredHeights_.find(pane);
    if (found == preferredHeights_.end()) return std::nullopt;
    return found->second;
}

int PreferencesWindowController::chromeHeight() const {
    // What the window needs besides the pane: a frame 40 taller than the window and a toolbar of
    // 60 make 100.
    return window_->frameGeometry().height() - window_->height() + toolbar_->sizeHint().height();
}

int PreferencesWindowController::paneHeight(PreferencesPane pane, int contentHeight) const {
    int limit = maximumPaneHeight;
    std::optional<int> visible;
    // A height supplied by the environment goes before the real screen. With neither, the limit
    // stays at the maximum.
    if (environment_.visibleScreenHeight) {
        visible = environment_.visibleScreenHeight();
    } else if (QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen()) {
        visible = screen->availableGeometry().height();
    }
    // On a very low screen the minimum wins, even if the window then doesn't fit.
    if (visible) limit = std::clamp(*visible - chromeHeight() - screenMargin, minimumPaneHeight, maximumPaneHeight);
    if (keepsMaximumHeight(pane)) return limit;
    // Content above the limit scrolls inside its page.
    return std::min(limit, contentHeight);
}

void PreferencesWindowController::fitPane(PreferencesPane pane) {
    PreferencesScrollView* scroll = scrollView(pane);
    if (!scroll) return;
    const int target = paneHeight(pane, scroll->contentHeight());
    // Recorded for hidden panes too; only the selected one resizes the window.
    preferredHeights_[pane] = target;
    if (pane != selectedPane() || !window_) return;
    // The window's own height holds the toolbar above the pane. Its top edge stays where it is;
    // only the bottom edge moves.
    const QSize size(PreferencesForm::paneWidth, target + toolbar_->sizeHint().height());
    if (window_->size() != size) {
        window_->setFixedSize(size);
        // Lays the pane out at once instead of waiting for the event loop.
        window_->layout()->activate();
    }
    // Also done when the size is unchanged, as the position alone may be off the free area.
    keepOnScreen();
}

// A pane that grows moves the bottom edge; where that would leave the screen's free area the
// whole window moves up instead, so that all of it stays within reach.
void PreferencesWindowController::keepOnScreen() {
    if (!window_->isVisible()) return;
    QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    const QRect frame = window_->frameGeometry();
    // right() and bottom() name the last pixel inside, hence the + 1. On a screen 1000 high, a
    // frame of 700 at top 400 moves to 300. The inner max keeps the upper bound from falling below
    // the lower one, so a window larger than the screen is held at the top left.
    const QPoint origin(
        std::clamp(frame.left(), available.left(), std::max(available.left(), available.right() + 1 - frame.width())),
        std::clamp(frame.top(), available.top(), std::max(available.top(), available.bottom() + 1 - frame.height())));
    if (origin != frame.topLeft()) window_->move(origin);
}

void PreferencesWindowController::cancelActiveRecordings() {
    bool wasRecording = false;
    for (const auto& [action, button] : recorderButtons_) {
        if (!button->isRecording()) continue;
        wasRecording = true;
        button->cancelRecording();
    }
    // Focus is dropped only if a recording was ended; otherwise each click in the window would
    // take it from the field in use.
    if (wasRecording && window_ && window_->focusWidget()) window_->focusWidget()->clearFocus();
}

void PreferencesWindowController::setOnScanSettingsChanged(std::function<void()> callback) {
    onScanSettingsChanged_ = std::move(callback);
}

const std::function<void()>& PreferencesWindowController::onScanSettingsChanged() const {
    return onScanSettingsChanged_;
}

void PreferencesWindowController::refreshWorkflowPane() {
    if (workflowPane_) workflowPane_->refresh();
}

bool PreferencesWindowController::isVisible() const {
    return window_ && window_->isVisible();
}

void PreferencesWindowController::show() {
    updatePermissionLines();
    if (analyticsPane_) analyticsPane_->refresh();
    if (agentSection_) agentSection_->refresh();
    updateLaunchAtLoginSwitch();
    DockPresence::setActivationPolicy(DockPresence::ActivationPolicy::regular);
    if (!window_->isVisible()) {
        // Lets windowDidMove() fit the pane once more when the frame becomes known.
        awaitingFrame_ = true;
        // Centred only when it was hidden, so showing an open window again leaves it where the
        // user put it.
        if (QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen()) {
            QRect frame = window_->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            window_->move(frame.topLeft());
        }
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
    // Once shown the window manager's frame is known: the pane is measured against the screen
    // with it, and the window kept inside the free area.
    QTimer::singleShot(0, this, [this] { fitPane(selectedPane()); });
}

void PreferencesWindowController::windowDidBecomeKey() {
    // Permissions may have changed while another window was active.
    updatePermissionLines();
    if (analyticsPane_) analyticsPane_->refresh();
}

void PreferencesWindowController::windowDidMove() {
    // While frame and content rectangle are equal, the decorations aren't known yet and
    // chromeHeight() would come out too small.
    if (!awaitingFrame_ || !window_->isVisible() || window_->frameGeometry() == window_->geometry()) return;
    // Cleared before fitPane(), which may move the window and so lead back here. Later moves then
    // cause no fitting.
    awaitingFrame_ = false;
    fitPane(selectedPane());
}

void PreferencesWindowController::windowWillClose() {
    cancelActiveRecordings();
    // When the callback says the dock icon is still needed, the activation policy stays as it is;
    // without a callback it goes back to accessory.
    if (keepsDockIconVisible && keepsDockIconVisible()) return;
    DockPresence::setActivationPolicy(DockPresence::ActivationPolicy::accessory);
}

} // namespace zentrope
