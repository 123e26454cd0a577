/*
 * Drives the accessory view through its own widgets, without a save sheet around it. The cases
 * cover its fixed layout and labels, the link between the PDF format and the checkbox, and the
 * fallback when nothing is selected.
 */
#include "SavedOutputAccessoryView.h"

#include "ZentropeLocalisation.h"

#include <QCheckBox>
#include <QComboBox>

#include <gtest/gtest.h>

#include <vector>

namespace zentrope {
namespace {

TEST(SavedOutputAccessoryView, OffersTheThreeFormatsAtItsFixedSize) {
    SavedOutputAccessoryView view(SavedImageFormat::jpeg, false);
    EXPECT_EQ(view.sizeHint(), QSize(320, 66));
    ASSERT_EQ(view.formatPopUp()->count(), 3);
    EXPECT_EQ(view.formatPopUp()->itemText(0), "PNG");
    EXPECT_EQ(view.formatPopUp()->itemText(1), "JPEG");
    EXPECT_EQ(view.formatPopUp()->itemText(2), "PDF");
    EXPECT_EQ(view.format(), SavedImageFormat::jpeg);
    EXPECT_EQ(view.formatPopUp()->accessibleName(), L("Saved output format"));
    EXPECT_EQ(view.oneXButton()->accessibleName(), L("Save at one times scale"));
}

TEST(SavedOutputAccessoryView, PDFDisablesTheOneXCheckboxWithoutClearingIt) {
    SavedOutputAccessoryView view(SavedImageFormat::pdf, true);
    EXPECT_FALSE(view.oneXButton()->isEnabled());
    EXPECT_TRUE(view.oneX());

    std::vector<SavedImageFormat> reported;
    view.onFormatChange = [&](SavedImageFormat format) { reported.push_back(format); };
    // Index 1 is JPEG and index 2 is PDF. Going there and back shows that the tick survives both
    // the enabling and the disabling.
    view.formatPopUp()->setCurrentIndex(1);
    EXPECT_TRUE(view.oneXButton()->isEnabled());
    EXPECT_TRUE(view.oneX());
    view.formatPopUp()->setCurrentIndex(2);
    EXPECT_FALSE(view.oneXButton()->isEnabled());
    EXPECT_TRUE(view.oneX());
    // One report for each change, in order; the initial PDF selection is not among them.
    EXPECT_EQ(reported, (std::vector{SavedImageFormat::jpeg, SavedImageFormat::pdf}));
}

TEST(SavedOutputAccessoryView, NoSelectionReadsAsPNG) {
    SavedOutputAccessoryView view(SavedImageFormat::pdf, false);
    // Clearing the selection counts as a change too, so the checkbox that PDF had disabled is
    // enabled again.
    view.formatPopUp()->setCurrentIndex(-1);
    EXPECT_EQ(view.format(), SavedImageFormat::png);
    EXPECT_TRUE(view.oneXButton()->isEnabled());
}

} // namespace
} // namespace zentrope
