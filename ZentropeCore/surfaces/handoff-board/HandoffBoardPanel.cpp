#include "HandoffBoardPanel.h"

#include "HandoffBoardCaptionField.h"
#include "Windows.h"
#include "ZentropeLocalisation.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>

namespace zentrope {
namespace {

constexpr int minimiseDelayMs = 200;

} // namespace

HandoffBoardPanel::HandoffBoardPanel(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("handoffBoard.panel"));
    setWindowTitle(L("Handoff Board"));
    setMinimumSize(720, 480);
    resize(720, 680);
    setFocusPolicy(Qt::StrongFocus);
    // Above other windows and on every desktop, yet a normal window the taskbar lists.
    winId();
    platform::Windows::current().keepAbove(windowHandle());
    qApp->installEventFilter(this);
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) return;
        // Focus leaves us for a moment around a capture's overlay; only a window of another
        // application, once the window manager has named it, sends the panel away.
        QTimer::singleShot(minimiseDelayMs, this, [this] {
            if (QGuiApplication::applicationState() == Qt::ApplicationActive || !isVisible() || isMinimized()) return;
            if (!platform::Windows::current().activeWindowIsOurs()) showMinimized();
        });
    });
}

HandoffBoardPanel::~HandoffBoardPanel() {
    if (qApp) qApp->removeEventFilter(this);
}

bool HandoffBoardPanel::hasSheet() const {
    const QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != this;
}

bool HandoffBoardPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    // Only the object that gets the key first: a key passed on to parents is not handled twice.
    if (watched != QApplication::focusWidget() && watched != this) return false;
    const auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != this || hasSheet()) return false;
    return handleKey(*static_cast<QKeyEvent*>(event));
}

bool HandoffBoardPanel::handleKey(QKeyEvent& event) {
    if (HandoffBoardShortcuts::isPlainEscape(event)) {
        if (const auto* caption = dynamic_cast<const HandoffBoardCaptionField*>(focusWidget()))
            if (caption->hasMarkedText()) return false;
        cancelOperation();
        return true;
    }
    const std::optional<HandoffBoardShortcut> shortcut = HandoffBoardShortcuts::shortcut(event);
    if (!shortcut) return false;
    if (*shortcut == HandoffBoardShortcut::copy) {
        // Copying selected caption text stays the field's.
        if (const auto* field = dynamic_cast<const QLineEdit*>(focusWidget()); field && field->hasSelectedText())
            return false;
    }
    // The handler may drop the panel's owner, which clears onShortcut meanwhile.
    const std::function<bool(HandoffBoardShortcut)> handler = onShortcut;
    return handler && handler(*shortcut);
}

void HandoffBoardPanel::cancelOperation() {
    if (hasSheet()) return;
    if (const auto* field = dynamic_cast<const QLineEdit*>(focusWidget()); field && !field->text().isEmpty()) {
        setFocus(Qt::OtherFocusReason);
        return;
    }
    if (const std::function<bool(HandoffBoardShortcut)> handler = onShortcut) handler(HandoffBoardShortcut::close);
}

} // namespace zentrope
