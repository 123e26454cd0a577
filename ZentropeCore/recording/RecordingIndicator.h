#pragma once

#include "Geometry.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QSystemTrayIcon;

namespace zentrope {

namespace platform {
class RepeatingTimer;
}

class RecordingOutlineWindow;

// The application's tray icon, borrowed while a recording runs: a red icon with the elapsed
// time drawn in (a tray icon has no title), the time in its tool tip, a left click that stops
// the recording, and the usual status menu on the context click. Its look comes back when the
// recording ends. It also owns the outline around the recorded region. Main thread only.
class RecordingIndicator final : public QObject {
public:
    // `screenRect` in global points. Makes the outline; shows nothing yet.
    RecordingIndicator(QSystemTrayIcon* statusItem, const Rect& screenRect, std::function<void()> onStop);
    ~RecordingIndicator() override;

    void show();
    void hide();
    // Seconds since the indicator was made.
    double elapsed() const;
    // A space and the elapsed time, as the title of a status item would read: " 0:05".
    const QString& title() const { return title_; }
    bool isShown() const { return saved_.has_value(); }
    RecordingOutlineWindow& outline() const { return *outline_; }

    // The icon that shows the elapsed text.
    static QIcon icon(const QString& elapsed);

private:
    struct SavedLook {
        QIcon icon;
        QString toolTip;
    };
    void tick();

    QPointer<QSystemTrayIcon> statusItem_;
    std::unique_ptr<RecordingOutlineWindow> outline_;
    std::function<void()> onStop_;
    std::chrono::steady_clock::time_point startedAt_;
    std::unique_ptr<platform::RepeatingTimer> timer_;
    std::optional<SavedLook> saved_;
    QMetaObject::Connection clicks_;
    QString title_;
};

} // namespace zentrope
