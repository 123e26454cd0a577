/*
 * Answers each permission question from a public field that a test can change at any time. By
 * default screen capture and accessibility are granted, while synthetic input is not.
 */
#pragma once

#include "Permissions.h"

#include <QList>

namespace zentrope::platform {

// Permissions set by a test; records the settings pages asked for.
class FakePermissions final : public Permissions {
public:
    bool screenCapture = true;
    bool accessibility = true;
    bool syntheticInput = false;
    bool opensSettingsPages = false;
    QList<QUrl> openedPages;

    bool screenCaptureGranted() const override { return screenCapture; }
    bool accessibilityGranted() const override { return accessibility; }
    bool syntheticInputGranted() const override { return syntheticInput; }
    bool openSettingsPage(const QUrl& address) override {
        // Recorded before answering, so a refused request shows up too.
        openedPages.append(address);
        return opensSettingsPages;
    }
};

} // namespace zentrope::platform
