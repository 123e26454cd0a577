/*
 * Checks the panel's fixed geometry and texts, then its callbacks, by acting on the public child
 * widgets. Callbacks append to lists, so both the values and the number of reports are compared.
 */
#include "EditorTranslateView.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace zentrope;

namespace {

// Menu order matters: "en" comes first and is the expected fallback, and "es" has index 2.
const std::vector<TranslationTargets::Option> options{
    {u"en"_s, u"English"_s}, {u"fr"_s, u"French"_s}, {u"es"_s, u"Spanish"_s}};

} // namespace

// The view is not shown here, so the geometry must already be right after construction. The width
// of 252 is 280 less 14 on each side.
TEST(EditorTranslateView, LayoutAndTexts)
{
    EditorTranslateView view;
    EXPECT_EQ(view.size(), QSize(280, 148));
    EXPECT_EQ(view.titleLabel->geometry(), QRect(14, 14, 252, 17));
    EXPECT_EQ(view.languagePopup->geometry(), QRect(14, 36, 252, 25));
    EXPECT_EQ(view.translateButton->geometry(), QRect(14, 74, 252, 28));
    EXPECT_EQ(view.copyButton->geometry(), QRect(14, 108, 252, 28));
    EXPECT_EQ(view.titleLabel->text(), u"Translate to"_s);
    EXPECT_EQ(view.languagePopup->accessibleName(), u"Translate to"_s);
    EXPECT_EQ(view.copyButton->toolTip(), u"Translate this capture first, then copy the translation."_s);
    EXPECT_FALSE(view.translateButton->isEnabled());
}

TEST(EditorTranslateView, OptionsSelectionAndCallbacks)
{
    EditorTranslateView view;
    QStringList translated, changed;
    int copies = 0;
    view.onTranslate = [&](const QString& identifier) { translated.append(identifier); };
    view.onTargetChanged = [&](const QString& identifier) { changed.append(identifier); };
    view.onCopy = [&] { ++copies; };

    view.setOptions(options, u"fr"_s);
    EXPECT_EQ(view.languagePopup->count(), 3);
    EXPECT_EQ(view.languagePopup->currentText(), u"French"_s);
    EXPECT_TRUE(view.translateButton->isEnabled());
    // "de" is not offered, so the selection falls to the first item.
    view.setOptions(options, u"de"_s);
    EXPECT_EQ(view.languagePopup->currentText(), u"English"_s);

    view.languagePopup->setCurrentIndex(2);
    // setCurrentIndex() does not send activated, so the user's choice is imitated by hand.
    emit view.languagePopup->activated(2);
    view.translateButton->click();
    view.show();
    QTest::keyClick(&view, Qt::Key_Return);
    view.setCanCopy(true);
    view.copyButton->click();
    // One entry only: neither setOptions() call nor setCurrentIndex() was reported.
    EXPECT_EQ(changed, QStringList{u"es"_s});
    // Once for the click and once for Return.
    EXPECT_EQ(translated, (QStringList{u"es"_s, u"es"_s}));
    EXPECT_EQ(copies, 1);

    // Without options nothing is translated, not even by Return.
    view.setOptions({}, u"en"_s);
    EXPECT_FALSE(view.translateButton->isEnabled());
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(translated.size(), 2);
    view.setCanCopy(false);
    EXPECT_FALSE(view.copyButton->isEnabled());
}
