#pragma once

#include <QString>
#include <QStringList>

class QWidget;

#include <memory>
#include <optional>

namespace zentrope::platform {

// A modal alert: a headline, a detail text and its buttons, first button the default.
struct Alert {
    enum class Style { informational, warning, critical };

    Style style = Style::informational;
    QString messageText;
    QString informativeText;
    // Localised by the caller; none gives one standard OK button.
    QStringList buttons;
    // A view shown under the texts (a small form); the caller owns it and reads it afterwards.
    QWidget* accessory = nullptr;

    friend bool operator==(const Alert&, const Alert&) = default;
};

// A modal panel that picks existing files or folders.
struct OpenPanel {
    QString title;
    // The title of the confirming button; empty keeps the standard one.
    QString prompt;
    // The folder shown first; empty lets the panel choose.
    QString directory;
    // Filters in the form "Images (*.png *.jpg)"; none shows every file.
    QStringList nameFilters;
    bool canChooseDirectories = false;
    bool allowsMultipleSelection = false;

    friend bool operator==(const OpenPanel&, const OpenPanel&) = default;
};

// Alerts and open panels behind one small interface, so that tests answer them. Main thread
// only; both run modally and return the user's answer.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // The answer to an alert dismissed with Escape or by closing its window: Cancel, none of its
    // buttons, whatever their order, since the person chose nothing.
    static constexpr int cancelled = -1;

    // The index of the button chosen, or `cancelled`.
    virtual int runAlert(const Alert& alert) = 0;
    // The chosen paths, or none when the panel was cancelled.
    virtual std::optional<QStringList> runOpenPanel(const OpenPanel& panel) = 0;

    // The desktop's dialogs (Qt message boxes and Qt's own file dialog), made on first use.
    static Dialogs& current();
    static void setCurrent(std::shared_ptr<Dialogs> dialogs);
};

} // namespace zentrope::platform
