#include "ScrollingCaptureProgressPanel.h"

#include "GlobalKeyMonitor.h"
#include "MacKeys.h"
#include "ZentropeLocalisation.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

namespace zentrope {

namespace {

constexpr std::uint32_t escapeKeyCode = 53;

class LocalEscapeMonitor final : public QObject {
public:
    explicit LocalEscapeMonitor(QPointer<ScrollingCaptureProgressPanel> panel) : panel_(std::move(panel)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
        if (panel_ && panel_->onStop) panel_->onStop();
        return true;
    }

private:
    QPointer<ScrollingCaptureProgressPanel> panel_;
};

QLabel* label(const QString& text, int pointSize, QFont::Weight weight) {
    auto* result = new QLabel(text);
    QFont font = result->font();
    font.setPointSize(pointSize);
    font.setWeight(weight);
    result->setFont(font);
    result->setAlignment(Qt::AlignCenter);
    return result;
}

} // namespace

ScrollingCaptureProgressPanel::ScrollingCaptureProgressPanel() : window_(std::make_unique<QWidget>()) {
    window_->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                            Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    window_->setAttribute(Qt::WA_ShowWithoutActivating);
    window_->setWindowTitle(L("Scrolling capture"));
    window_->setFixedSize(width, height);

    QLabel* title = label(L("Capturing scrolling content…"), 13, QFont::Medium);
    title->setAccessibleName(L("Capturing scrolling content"));
    QLabel* hint = label(L("Press Esc or Stop to cancel"), 11, QFont::Normal);
    hint->setForegroundRole(QPalette::PlaceholderText);
    auto* button = new QPushButton(L("Stop"));
    button->setAccessibleName(L("Stop scrolling capture"));
    button->setShortcut(QKeySequence(Qt::Key_Escape));
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QPushButton::clicked, this, &ScrollingCaptureProgressPanel::stop);

    auto* stack = new QVBoxLayout(window_.get());
    stack->setContentsMargins(16, 0, 16, 0);
    stack->setSpacing(7);
    stack->addStretch();
    stack->addWidget(title);
    stack->addWidget(hint);
    stack->addWidget(button, 0, Qt::AlignHCenter);
    stack->addStretch();
}

ScrollingCaptureProgressPanel::~ScrollingCaptureProgressPanel() { removeKeyMonitors(); }

void ScrollingCaptureProgressPanel::show() {
    installKeyMonitors();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window_->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window_->move(frame.topLeft());
    }
    window_->show();
    window_->raise();
}

void ScrollingCaptureProgressPanel::setCaptureInteractionVisible(bool visible) {
    if (visible) {
        window_->show();
        window_->raise();
    } else {
        window_->hide();
    }
}

void ScrollingCaptureProgressPanel::close() {
    removeKeyMonitors();
    window_->close();
}

void ScrollingCaptureProgressPanel::stop() {
    if (onStop) onStop();
}

void ScrollingCaptureProgressPanel::installKeyMonitors() {
    removeKeyMonitors();
    QPointer<ScrollingCaptureProgressPanel> panel(this);
    localKeyMonitor_ = std::make_unique<LocalEscapeMonitor>(panel);
    QCoreApplication::instance()->installEventFilter(localKeyMonitor_.get());

    globalKeyMonitor_ = platform::GlobalKeyMonitor::make();
    const auto escape = platform::MacKeys::xKeycode(escapeKeyCode);
    globalKeyMonitor_->start([panel, escape](std::uint32_t keycode) {
        // Keys sent to this application are the local monitor's.
        if (keycode != escape || QGuiApplication::applicationState() == Qt::ApplicationActive) return;
        if (panel && panel->onStop) panel->onStop();
    });
}

void ScrollingCaptureProgressPanel::removeKeyMonitors() {
    // Esc itself may close the panel from inside a monitor, so the monitors go at the next turn.
    if (localKeyMonitor_) {
        QCoreApplication::instance()->removeEventFilter(localKeyMonitor_.get());
        localKeyMonitor_.release()->deleteLater();
    }
    if (globalKeyMonitor_) {
        globalKeyMonitor_->stop();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [monitor = globalKeyMonitor_.release()] { delete monitor; }, Qt::QueuedConnection);
    }
}

} // namespace zentrope
