/*
 * Checks that the formats survive the trip to their stored text and back, and that other spellings
 * are refused.
 */
#include "SavedImageFormat.h"

#include <gtest/gtest.h>

namespace zentrope {
namespace {

TEST(SavedImageFormatTest, RawValuesRoundTripAndAreCaseSensitive)
{
    for (auto format : {SavedImageFormat::png, SavedImageFormat::jpeg, SavedImageFormat::pdf}) {
        EXPECT_EQ(fromRawValue<SavedImageFormat>(rawValue(format)), format);
    }
    EXPECT_EQ(rawValue(SavedImageFormat::jpeg), "jpeg");
    // "jpg" is refused here although it is accepted as a file extension.
    for (const char* raw : {"PNG", "jpg", "", "tiff"}) {
        EXPECT_FALSE(fromRawValue<SavedImageFormat>(QString::fromUtf8(raw))) << raw;
    }
}

} // namespace
} // namespace zentrope
