/*
 * Takes over a tray icon for the length of a recording and shows the elapsed time in it. Showing
 * saves the old icon, connects the click and starts a timer, whose ticks redraw the icon whenever
 * the text has changed. Hiding undoes this, and the saved look doubles as the mark that the
 * indicator is shown. The outline windows are shown and hidden along with it.
 */
#include "RecordingIndicator.h"

#include "Dispatch.h"
#include "RecordingElapsedFormat.h"
#include "RecordingLogging.h"
#include "RecordingOutlineWindow.h"
#include "ZentropeConfiguration.h"
#include "ZentropeLocalisation.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QSystemTrayIcon>

namespace zentrope {

// The clock starts here, not in show(), so time spent before showing counts as well.
RecordingIndicator::RecordingIndicator(QSystemTrayIcon* statusItem, const Rect& screenRect, std::function<void()> onStop)
    : statusItem_(statusItem), outline_(std::make_unique<RecordingOutlineWindow>(screenRect)),
      onStop_(std::move(onStop)), startedAt_(std::chrono::steady_clock::now()) {}

// Gives the tray icon back even if nobody called hide() first.
RecordingIndicator::~RecordingIndicator() { hide(); }

double RecordingIndicator::elapsed() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - startedAt_).count();
}

QIcon RecordingIndicator::icon(const QString& elapsed) {
    QIcon icon;
    // Several sizes are drawn, so the tray can take one close to what it needs instead of scaling
    // the text.
    for (int side : {22, 44, 64}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 59, 48));
        painter.drawRoundedRect(QRectF(0, 0, side, side), side * 0.22, side * 0.22);
        // The stop mark above, the time below, as large as the width allows.
        painter.setBrush(Qt::white);
        const double mark = side * 0.26;
        painter.drawRoundedRect(QRectF((side - mark) / 2, side * 0.12, mark, mark), mark * 0.18, mark * 0.18);
        QFont font;
        font.setBold(true);
        font.setPixelSize(qMax(6, int(side * 0.40)));
        const QRectF textArea(side * 0.04, side * 0.44, side * 0.92, side * 0.52);
        // Shrinks the text one pixel at a time until it fits, stopping at 6. A side of 22 starts
        // at int(8.8) = 8 with about 20 pixels of room, so a longer time may need smaller digits.
        while (font.pixelSize() > 6 && QFontMetricsF(font).horizontalAdvance(elapsed) > textArea.width())
            font.setPixelSize(font.pixelSize() - 1);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(textArea, Qt::AlignCenter, elapsed);
        // Drawing must end before the pixmap is handed over, as a pixmap should not be copied
        // while a painter is active on it.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void RecordingIndicator::show() {
    if (saved_) return;
    if (statusItem_) {
        saved_ = SavedLook{statusItem_->icon(), statusItem_->toolTip()};
        clicks_ = connect(statusItem_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            // The context click opens the status menu as always; any other click stops.
            if (reason == QSystemTrayIcon::Context) return;
            if (onStop_) onStop_();
        });
    } else {
        // Without a tray icon an empty look is stored all the same, so isShown() and the guard
        // above still work.
        saved_ = SavedLook{};
    }
    // Must follow the saving of the look, since tick() leaves the icon alone until then. It also
    // shows the time at once rather than after the first interval.
    tick();
    QPointer<RecordingIndicator> self(this);
    timer_ = std::make_unique<platform::RepeatingTimer>(std::chrono::milliseconds(250), [self] {
        if (self) self->tick();
    });
    outline_->show();
    outline_->raise();
}

void RecordingIndicator::tick() {
    const QString title = QLatin1Char(' ') + RecordingElapsedFormat::string(elapsed());
    // The timer fires four times a second but the text changes once a second, so most ticks end
    // here without drawing an icon.
    if (title == title_) return;
    title_ = title;
    qCDebug(recordingLog) << "indicator" << title_;
    if (!statusItem_ || !saved_) return;
    statusItem_->setIcon(icon(title_.trimmed()));
    statusItem_->setToolTip(L("Stop Recording") + title_);
}

void RecordingIndicator::hide() {
    // The timer goes first, so that no later tick can paint over the restored icon.
    timer_.reset();
    if (outline_) outline_->hide();
    if (!saved_) return;
    // Copied out before the reset, because the icon is still needed below.
    const SavedLook saved = *saved_;
    saved_.reset();
    disconnect(clicks_);
    if (!statusItem_) return;
    statusItem_->setIcon(saved.icon);
    statusItem_->setToolTip(ZentropeConfiguration::statusName());
}

} // namespace zentrope
