/*
 * Tests permission states, the choice of surface after a capture, and the raw texts of stored
 * settings. The current permissions and the standard defaults are shared by the whole process, so
 * the tests that replace them install an in-memory object, act through the ordinary functions and
 * undo the replacement at the end.
 */
#include "CaptureMode.h"
#include "FakePermissions.h"
#include "MemoryUserDefaults.h"
#include "RedactionStyle.h"
#include "UserDefaults.h"
#include "ZentropePermission.h"

#include <gtest/gtest.h>

using namespace zentrope;

TEST(ZentropePermission, StateComesFromTheDesktopAtEveryCall) {
    auto fake = std::make_shared<platform::FakePermissions>();
    // The test keeps its own pointer to the fake, so later changes to its fields show whether
    // state() asks again or remembers.
    platform::Permissions::setCurrent(fake);
    fake->screenCapture = true;
    fake->accessibility = false;
    EXPECT_EQ(state(ZentropePermission::screenRecording), ZentropePermissionState::granted);
    // Accessibility needs either synthetic input or the accessibility bus; at this point the fake
    // offers neither.
    EXPECT_EQ(state(ZentropePermission::accessibility), ZentropePermissionState::needsApproval);
    fake->screenCapture = false;
    EXPECT_EQ(state(ZentropePermission::screenRecording), ZentropePermissionState::needsApproval);
    // Pasting and scrolling work through synthetic input without the accessibility bus.
    fake->syntheticInput = true;
    EXPECT_EQ(state(ZentropePermission::accessibility), ZentropePermissionState::granted);

    // The request reaches the desktop with the right address even though the answer is false.
    EXPECT_FALSE(openSettings(ZentropePermission::accessibility));
    ASSERT_EQ(fake->openedPages.size(), 1);
    EXPECT_EQ(fake->openedPages[0].toString(),
              "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility");
    platform::Permissions::setCurrent(nullptr);
}

TEST(PostCaptureSurface, ModeDecidesWhenTheSettingApplies) {
    // Each row holds the mode, the configured surface and the expected one. The tiny preview is
    // used only for area and scrolling captures; window and full display go to the editor whatever
    // is configured.
    const std::tuple<CaptureMode, PostCaptureSurface, PostCaptureSurface> cases[] = {
        {CaptureMode::window, PostCaptureSurface::editor, PostCaptureSurface::editor},
        {CaptureMode::area, PostCaptureSurface::editor, PostCaptureSurface::editor},
        {CaptureMode::area, PostCaptureSurface::tinyPreview, PostCaptureSurface::tinyPreview},
        {CaptureMode::scrolling, PostCaptureSurface::tinyPreview, PostCaptureSurface::tinyPreview},
        {CaptureMode::fullDisplay, PostCaptureSurface::tinyPreview, PostCaptureSurface::editor},
        {CaptureMode::window, PostCaptureSurface::tinyPreview, PostCaptureSurface::editor},
    };
    for (const auto& [mode, configured, expected] : cases)
        EXPECT_EQ(postCaptureSurface(mode, configured), expected) << int(mode) << " " << int(configured);
}

TEST(PostCaptureSurface, SelectAndCurrentUseTheStandardDomain) {
    const auto previous = platform::UserDefaults::standard();
    auto domain = std::make_shared<platform::MemoryUserDefaults>();
    platform::UserDefaults::setStandard(domain);
    select(PostCaptureSurface::editor);
    EXPECT_EQ(domain->value(postCaptureSurfaceUserDefaultsKey), QVariant(QStringLiteral("editor")));
    EXPECT_EQ(currentPostCaptureSurface(), PostCaptureSurface::editor);
    // Raw texts are case-sensitive, so "Editor" names no surface and the default, the tiny
    // preview, is read.
    domain->setValue(postCaptureSurfaceUserDefaultsKey, QStringLiteral("Editor"));
    EXPECT_EQ(currentPostCaptureSurface(), PostCaptureSurface::tinyPreview);
    // A failed EXPECT does not leave the test, so this line is still reached.
    platform::UserDefaults::setStandard(previous);
}

TEST(RawValues, ExactTextOnly) {
    EXPECT_EQ(fromRawValue<PostCaptureSurface>("editor"), PostCaptureSurface::editor);
    EXPECT_EQ(fromRawValue<PostCaptureSurface>("tinyPreview"), PostCaptureSurface::tinyPreview);
    EXPECT_EQ(fromRawValue<RedactionStyle>("pixelated"), RedactionStyle::pixelated);
    EXPECT_EQ(fromRawValue<RedactionStyle>("opaque"), RedactionStyle::opaque);
    for (const char* text : {"", "Editor", "preview"}) EXPECT_FALSE(fromRawValue<PostCaptureSurface>(text)) << text;
    for (const char* text : {"", "Pixelated", "OPAQUE"}) EXPECT_FALSE(fromRawValue<RedactionStyle>(text)) << text;
}
