/*
 * Shows a small frameless panel with a spinner and a text near the bottom of the screen that holds
 * the pointer. The constructor builds the window once and works out its preferred width. Each
 * show() places, shapes and raises it anew, and close() only hides it, so the two can alternate
 * until the destructor disposes of the window.
 */
#include "AutoRedactProgressPanel.h"

#include "NamedColor.h"
#include "PreviewToast.h"
#include "ProgressSpinner.h"
#include "ZentropeLocalisation.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>

#include <cmath>

namespace zentrope {

AutoRedactProgressPanel::AutoRedactProgressPanel() {
    // Focus and clicks pass the panel by, so it can lie over other windows without interrupting
    // work in them.
    auto* window = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                            Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
    window_ = window;
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_TransparentForMouseEvents);
    window->setWindowTitle(L(QStringLiteral("Auto Redact")));
    window->setAccessibleName(window->windowTitle());
    window->setObjectName(QStringLiteral("auto-redact-progress"));
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, namedColor(NamedColor::windowBackground));
    palette.setColor(QPalette::WindowText, namedColor(NamedColor::label));
    window->setPalette(palette);
    window->setAutoFillBackground(true);

    spinner_ = new ProgressSpinner(window);
    spinner_->setObjectName(QStringLiteral("auto-redact-progress-spinner"));
    spinner_->setAccessibleName(L(QStringLiteral("Scanning on this Mac…")));
    auto* label = new QLabel(L(QStringLiteral("Scanning on this Mac…")), window);
    label->setObjectName(QStringLiteral("auto-redact-progress-label"));
    label->setFont(PreviewToast::toastFont());
    auto* layout = new QHBoxLayout(window);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->setSpacing(10);
    layout->addWidget(spinner_, 0, Qt::AlignVCenter);
    layout->addWidget(label, 1, Qt::AlignVCenter);
    const int labelWidth = int(std::ceil(label->fontMetrics().horizontalAdvance(label->text())));
    // The margins and the spacing take 16 + 16 + 10 = 42 of the 58. A label 150 wide gives 220 +
    // 58 = 278, one 300 wide gives 358.
    preferredWidth_ = std::max(220, labelWidth) + 58;
    window->resize(preferredWidth_, height);
}

AutoRedactProgressPanel::~AutoRedactProgressPanel() {
    // The window has no parent to delete it; the spinner and the label are its children and go
    // with it.
    if (window_) window_->deleteLater();
}

void AutoRedactProgressPanel::show() {
    if (!window_) return;
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    // The pointer can lie outside every screen.
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect visible = screen->availableGeometry();
        const int h = std::min(height, visible.height());
        const int w = std::min(preferredWidth_, visible.width());
        // Qt counts from the top: the panel's bottom sits 56 pixels above the work area's,
        // or it fills the work area's height when that is smaller.
        const int bottom = std::max(visible.top() + h, visible.bottom() + 1 - bottomMargin);
        // With a work area from 0 to 1040 the bottom is 1040 − 56 = 984; QRect::bottom() is the
        // last row, 1039, hence the added 1.
        window_->setGeometry(visible.center().x() - w / 2, bottom - h, w, h);
    }
    // Rounded by its shape, which needs no compositing manager.
    QPainterPath outline;
    // Uses the size just set, so the mask must follow setGeometry().
    outline.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(window_->size())), cornerRadius, cornerRadius);
    window_->setMask(QRegion(outline.toFillPolygon().toPolygon()));
    window_->setWindowOpacity(1);
    spinner_->start();
    window_->show();
    window_->raise();
}

void AutoRedactProgressPanel::close() {
    if (!window_) return;
    spinner_->stop();
    window_->hide();
}

bool AutoRedactProgressPanel::isSpinning() const { return spinner_ && spinner_->isSpinning(); }

} // namespace zentrope
