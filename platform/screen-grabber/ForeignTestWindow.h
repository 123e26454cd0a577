#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace zentrope::platform {

// For tests: a top-level window of another X client (a connection of its own, with no process
// id), whose areas the server itself paints in solid colours, so it never needs repainting and
// never counts as Zentrope's. The window manager places and frames it like any other.
class ForeignTestWindow {
public:
    struct Area {
        QRect rect; // in the window, pixels
        QColor colour;
    };

    ForeignTestWindow(const QRect& requestedFrame, QColor background, const std::vector<Area>& areas,
                      const QString& title, const QString& className);
    // A window outside the window manager's control, at `origin`, showing the image.
    ForeignTestWindow(const QImage& image, QPoint origin);
    ~ForeignTestWindow();
    ForeignTestWindow(const ForeignTestWindow&) = delete;
    ForeignTestWindow& operator=(const ForeignTestWindow&) = delete;

    bool isValid() const;
    std::uint32_t id() const;
    // Waits until the window is viewable and placed; false after the timeout.
    bool waitUntilShown(int timeoutMilliseconds = 5000);
    // The window's inside (without the manager's frame) in root pixels, as the server has it now.
    QRect clientFrame() const;
    void raise();
    // Paints the window's background (not its areas) in the colour.
    void fill(QColor colour);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zentrope::platform
