/*
 * Checks the order of symbol and title in both writing directions, and that the count pill's label
 * keeps its frame whatever its text.
 */
#include "RecognitionPrimaryButton.h"

#include "RecognitionCountPill.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace zentrope {
namespace {

TEST(RecognitionPrimaryButton, theSymbolLeadsTheTitleInEitherWritingDirection) {
    RecognitionPrimaryButton button;
    button.configure(u"Copy all"_s);
    button.resize(120, 30);
    EXPECT_EQ(button.text(), u"Copy all"_s);
    // The strict comparison holds because symbolGap separates the two rectangles.
    EXPECT_LT(button.symbolRect().right(), button.titleRect().left());
    button.setLayoutDirection(Qt::RightToLeft);
    EXPECT_GT(button.symbolRect().left(), button.titleRect().right());
}

TEST(RecognitionCountPill, aLongerTextStaysCentredAcrossTheFixedWidth) {
    RecognitionCountPill pill;
    // Shown before the resize so that the label is laid out at once.
    pill.show();
    pill.resize(76, 24);
    pill.label()->setText(u"3 lines"_s);
    // Taken after the short text, so a label that sized itself to its text would differ below.
    const QRect before = pill.label()->geometry();
    pill.label()->setText(u"12345 lines"_s);
    EXPECT_EQ(pill.size(), QSize(76, 24));
    EXPECT_EQ(pill.label()->geometry(), before);
    EXPECT_EQ(before.left(), 0);
    EXPECT_EQ(before.width(), 76);
    EXPECT_TRUE(pill.label()->alignment() & Qt::AlignHCenter);
}

} // namespace
} // namespace zentrope
