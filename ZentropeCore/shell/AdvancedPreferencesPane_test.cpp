/*
 * Drives the Advanced pane through its real controls and checks both what they show and what
 * reaches the store. The fixture builds the window over its own defaults, so a value the pane
 * should find at the start has to be stored before make() is called.
 */
#include "PreferencesWindowTesting.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

using testing::PreferencesWindowFixture;

TEST(AdvancedPreferencesPane, HeightTypedAndConfirmedWithReturnIsClampedStoredAndShownAsUsed) {
    const struct {
        QString typed;
        QString shown;
        QVariant stored;
    } cases[] = {
        {QStringLiteral("500"), QStringLiteral("1000"), qlonglong(1000)},
        {QStringLiteral("999"), QStringLiteral("1000"), qlonglong(1000)},
        {QStringLiteral("200000"), QStringLiteral("100000"), qlonglong(100000)},
        {QStringLiteral("42000"), QStringLiteral("42000"), qlonglong(42000)},
        // Letters are not taken; the value in use stays, and nothing is written.
        {QStringLiteral("abc"), QStringLiteral("20000"), QVariant()},
    };
    // A new fixture for each case brings back the starting height of 20000 and a store without the
    // key. An invalid QVariant as the expected value means the key was never written.
    for (const auto& test : cases) {
        PreferencesWindowFixture fixture;
        fixture.make();
        QLineEdit* field = fixture.controls().scrollingHeightField;
        EXPECT_EQ(field->text(), QStringLiteral("20000"));
        // Typing then replaces the old number; without the selection the digits would be added to
        // 20000.
        field->selectAll();
        QTest::keyClicks(field, test.typed);
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(field->text(), test.shown) << test.typed.toStdString();
        EXPECT_EQ(fixture.defaults->value(ZentropePreferencesStore::scrollingMaximumHeightKey), test.stored)
            << test.typed.toStdString();
    }
}

TEST(AdvancedPreferencesPane, OnlyTheLanguageTellsTheScanner) {
    PreferencesWindowFixture fixture;
    fixture.defaults->setValue(ZentropePreferencesStore::ocrLanguageKey, QStringLiteral("xx-XX"));
    PreferencesWindowController& controller = fixture.make();
    int scanChanges = 0;
    controller.setOnScanSettingsChanged([&] { ++scanChanges; });
    QComboBox* languages = fixture.controls().ocrLanguagePopup;
    // The unknown language shows as the first item, yet the stored text is untouched, so building
    // the pane wrote nothing.
    EXPECT_EQ(languages->currentIndex(), 0);
    EXPECT_EQ(fixture.defaults->value(ZentropePreferencesStore::ocrLanguageKey), QVariant(QStringLiteral("xx-XX")));

    fixture.controls().removeLineBreaksSwitch->click();
    EXPECT_EQ(fixture.defaults->value(ZentropePreferencesStore::removeOCRLineBreaksKey), QVariant(true));
    EXPECT_EQ(scanChanges, 0);

    // Adds an entry of its own, so the test does not depend on which languages are offered. The
    // new last index differs from the current 0, which is what makes the change signal fire.
    languages->addItem(QStringLiteral("de-DE"));
    languages->setCurrentIndex(languages->count() - 1);
    EXPECT_EQ(fixture.defaults->value(ZentropePreferencesStore::ocrLanguageKey), QVariant(QStringLiteral("de-DE")));
    EXPECT_EQ(scanChanges, 1);
}

} // namespace
} // namespace zentrope
