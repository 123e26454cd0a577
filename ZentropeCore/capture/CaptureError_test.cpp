/*
 * Checks that errors compare by kind and text, that a cancellation differs from an error, and that
 * descriptions come out as the user reads them.
 */
#include "CaptureError.h"

#include <gtest/gtest.h>

using namespace zentrope;

TEST(CaptureError, EqualityAndTexts) {
    EXPECT_EQ(CaptureError::unavailable("a"), CaptureError::unavailable("a"));
    EXPECT_NE(CaptureError::unavailable("a"), CaptureError::unavailable("b"));
    EXPECT_EQ(CaptureError::noWindow(), CaptureError::noWindow());
    EXPECT_NE(CaptureError::noWindow(), CaptureError::noDisplay());
    // A cancellation holds no error, and an empty optional never equals a filled one.
    EXPECT_NE(CaptureFailure(CaptureError::noWindow()), CaptureFailure::cancellation());
    EXPECT_TRUE(CaptureFailure::cancellation().isCancellation());

    // This text skips the translation table, since its maker has already localised it.
    EXPECT_EQ(CaptureError::unavailable("carried as it is").localizedDescription(), "carried as it is");
    EXPECT_EQ(CaptureError::noDisplay().localizedDescription(), "Zentrope could not find a display to capture.");
    // The macOS settings path means nothing here; the English table says what Linux needs.
    EXPECT_TRUE(CaptureError::screenRecordingPermissionMissing().localizedDescription().contains("X11 session"));
}
