#pragma once

#include "LoginItem.h"

namespace zentrope::platform {

// The XDG autostart entry "<config home>/autostart/<bundle identifier>.desktop". The item is
// enabled while that file exists and does not say Hidden=true (the desktops' way of turning
// an entry off from their own settings).
class XdgAutostartLoginItem final : public LoginItem {
public:
    struct Entry {
        // $XDG_CONFIG_HOME, or ~/.config.
        QString configHome;
        // The running bundle identifier: the file's name.
        QString identifier;
        QString name;
        // The program started at login.
        QString executable;
    };

    // The running program under the user's configuration folder.
    XdgAutostartLoginItem();
    explicit XdgAutostartLoginItem(Entry entry);

    bool isEnabled() const override;
    std::expected<void, QString> setEnabled(bool enabled) override;

    QString filePath() const;
    // The Exec value that runs the program whatever characters its path holds.
    static QString execValue(const QString& executable);

private:
    std::expected<void, QString> writeEntry() const;
    std::expected<void, QString> removeEntry() const;

    Entry entry_;
};

} // namespace zentrope::platform
