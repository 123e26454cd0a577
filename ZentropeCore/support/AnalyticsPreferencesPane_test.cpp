/*
 * Covers the consent question and the preferences pane, which meet in one stored value: undecided,
 * allowed or declined. The analytics objects are real but work on in-memory defaults and a
 * temporary directory, and opened addresses are collected in a list. Modal windows block the test,
 * so the key press or click that closes them is scheduled before they are shown.
 */
#include "AnalyticsPreferencesPane.h"
#include "MemoryUserDefaults.h"
#include "ZentropeAnalytics.h"
#include "ZentropeAnalyticsDisclosure.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zentrope;

namespace {

// The defaults are shared by every analytics object made from one setup, so a second object sees
// the consent stored by the first. The setup must outlive them, because their callback captures
// it.
struct PaneSetup {
    QTemporaryDir legacy;
    std::shared_ptr<platform::MemoryUserDefaults> defaults = std::make_shared<platform::MemoryUserDefaults>();
    std::vector<QUrl> opened;

    std::shared_ptr<ZentropeAnalytics> analytics(bool configured) {
        ZentropeAnalytics::Environment environment;
        environment.defaults = defaults;
        // Left without these entries, the object counts as unconfigured and has no policy address.
        if (configured)
            environment.info = {{"ZentropePostHogProjectKey", "phc"},
                                {"ZentropePostHogHost", "https://ingest.zentrope.test"},
                                {"ZentropePrivacyURL", "https://zentrope.test/privacy"}};
        environment.storageDirectory = legacy.path();
        environment.openURL = [this](const QUrl& url) { opened.push_back(url); };
        return std::make_shared<ZentropeAnalytics>(std::move(environment));
    }
};

// Presses a key in the modal window as soon as it is shown.
void pressInNextModal(Qt::Key key) {
    // The timer fires inside the modal window's own event loop. If no modal window is up by then,
    // no key is sent.
    QTimer::singleShot(50, [key] {
        if (QWidget* modal = QApplication::activeModalWidget()) QTest::keyClick(modal, key);
    });
}

} // namespace

TEST(AnalyticsDisclosure, ShownWhenConfiguredAndUndecidedAndReturnDeclines) {
    PaneSetup s;
    auto analytics = s.analytics(true);
    pressInNextModal(Qt::Key_Return);
    analytics->showDisclosureIfNeeded();
    // A stored false differs from an absent value, so this shows that the refusal was recorded and
    // not just that the window closed.
    EXPECT_EQ(s.defaults->value(ZentropeAnalytics::consentKey), QVariant(false));
    // Answered once: never asked again (a modal would block this test if it were).
    analytics->showDisclosureIfNeeded();
    s.analytics(false)->showDisclosureIfNeeded();
}

TEST(AnalyticsDisclosure, AllowStoresConsentAndThePolicyLeavesTheWindowOpen) {
    std::vector<QUrl> opened;
    ZentropeAnalyticsDisclosureController controller(QUrl("https://zentrope.test/privacy"),
                                                     [&](const QUrl& url) { opened.push_back(url); });
    EXPECT_EQ(controller.width(), 540);
    EXPECT_GE(controller.height(), 280);
    // Both clicks happen in one callback while runModal blocks below: the policy must leave the
    // window up, or there would be nothing left to allow.
    QTimer::singleShot(50, [&] {
        controller.privacyButton()->click();
        EXPECT_TRUE(controller.isVisible());
        controller.allowButton()->click();
    });
    EXPECT_TRUE(controller.runModal());
    EXPECT_EQ(opened, std::vector<QUrl>{QUrl("https://zentrope.test/privacy")});
    ZentropeAnalyticsDisclosureController without(std::nullopt, {});
    // Without an address there is no policy button at all, unlike the pane, which keeps its button
    // and disables it.
    EXPECT_EQ(without.privacyButton(), nullptr);
}

TEST(AnalyticsPane, TheSwitchWritesConsentOnlyWhenConfigured) {
    PaneSetup s;
    AnalyticsPreferencesPane pane(s.analytics(true), [&](const QUrl& url) { s.opened.push_back(url); });
    pane.view();
    EXPECT_TRUE(pane.enabledSwitch()->isEnabled());
    EXPECT_FALSE(pane.enabledSwitch()->isChecked());
    // Consent goes from unset to true with this click and to false with the next, so switching off
    // is stored as a decision and not erased.
    pane.enabledSwitch()->click();
    EXPECT_EQ(s.defaults->value(ZentropeAnalytics::consentKey), QVariant(true));
    pane.enabledSwitch()->click();
    EXPECT_EQ(s.defaults->value(ZentropeAnalytics::consentKey), QVariant(false));
    pane.policyButton()->click();
    EXPECT_EQ(s.opened.size(), 1u);

    PaneSetup bare;
    // Consent is stored as true beforehand to show that a missing configuration disables the
    // switch without hiding or changing the earlier choice.
    bare.defaults->setValue(ZentropeAnalytics::consentKey, true);
    AnalyticsPreferencesPane unavailable(bare.analytics(false), {});
    unavailable.view();
    EXPECT_FALSE(unavailable.enabledSwitch()->isEnabled());
    EXPECT_TRUE(unavailable.enabledSwitch()->isChecked()); // still shows what is stored
    EXPECT_FALSE(unavailable.policyButton()->isEnabled());
}
