#pragma once

#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

namespace zentrope {

// A short message in a small dark rounded panel at the bottom centre of the main screen,
// above every window, removed after its duration. It never takes focus, never activates the
// application and lets clicks through. Toasts shown while others are visible stack upwards.
// Main thread only.
class PreviewToast {
public:
    static constexpr double minimumWidth = 220;
    static constexpr double maximumWidth = 640;
    static constexpr double panelHeight = 36;

    // Ends one toast; the panel lives as long as its handle.
    class Handle {
    public:
        explicit Handle(std::unique_ptr<QWidget> panel);
        ~Handle();
        Handle(const Handle&) = delete;
        Handle& operator=(const Handle&) = delete;

        // Removes the toast now; later calls (and the scheduled one) do nothing.
        void dismiss();
        bool isDismissed() const { return isDismissed_; }
        QWidget* panel() const { return panel_.get(); }

    private:
        // Owned here until the application quits, when it goes with the other windows.
        QPointer<QWidget> panel_;
        bool isDismissed_ = false;
    };

    PreviewToast() = delete;

    // Shows the text for `duration` seconds. Callers may ignore the handle.
    static std::shared_ptr<Handle> show(const QString& text, double duration = 1.1);
    // The panel width for a message: its natural width rounded up plus 32, within 220…640.
    static double width(const QString& text);
    // Toasts shown and not yet dismissed.
    static int visibleCount();
    // The application font at 13 pixels, medium weight.
    static const QFont& toastFont();
};

} // namespace zentrope
