/*
 * Checks the toolbar's layout, background tint and callbacks on real widgets that need no event
 * loop. Layout cases set the opacity text and container, then read back the items and geometry.
 * The other cases swap process-wide state, the current appearance or the animation switch, and put
 * it back at the end so that later tests start from the usual one.
 */
#include "PinHoverToolbar.h"

#include "FakeAppearance.h"
#include "NamedColor.h"
#include "SurfaceAnimation.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

using Item = PinHoverToolbar::Item;

TEST(PinHoverToolbar, dropsItemsFromTheRightAsThePinNarrows) {
    struct Case { double pinWidth; bool percent; std::vector<Item> items; double toolbarWidth; };
    // The toolbar may use the pin's width less 10 on each side. 185 leaves exactly the 165 that
    // all items need, while 184 leaves 164 and loses opacity. 150 leaves 130, less than the 135
    // with the drag handle, so 105 remains. 80 leaves 60, less than the 75 with Copy.
    const Case cases[] = {
        {300, false, {Item::close, Item::copy, Item::edit, Item::drag, Item::opacity}, 165},
        {300, true, {Item::close, Item::copy, Item::edit, Item::drag, Item::opacity}, 187},
        {185, false, {Item::close, Item::copy, Item::edit, Item::drag, Item::opacity}, 165},
        {184, false, {Item::close, Item::copy, Item::edit, Item::drag}, 135},
        {150, false, {Item::close, Item::copy, Item::edit}, 105},
        {95, false, {Item::close, Item::copy}, 75},
        {80, false, {Item::close}, 36},
    };
    for (const Case& c : cases) {
        PinHoverToolbar toolbar;
        toolbar.setOpacityPercent(c.percent ? 75 : 100);
        toolbar.fit(QRectF(0, 0, c.pinWidth, 200));
        EXPECT_EQ(toolbar.visibleItems(), c.items) << c.pinWidth;
        EXPECT_EQ(toolbar.geometry(), QRect(10, 10, int(c.toolbarWidth), 30)) << c.pinWidth;
    }
}

TEST(PinHoverToolbar, sitsCloserToTheTopOfALowPinAndHidesTheDividerWhenCloseIsAlone) {
    PinHoverToolbar toolbar;
    // 35 - 30 leaves 5 above the toolbar; from a height of 40 on, the full margin of 10 fits.
    toolbar.fit(QRectF(0, 0, 300, 35));
    EXPECT_EQ(toolbar.geometry().top(), 5);
    toolbar.fit(QRectF(0, 0, 300, 40));
    EXPECT_EQ(toolbar.geometry().top(), 10);
    toolbar.fit(QRectF(0, 0, 80, 60));
    // isHidden looks at the child's own state. isVisible would be false for every child, as the
    // toolbar itself is never shown here.
    EXPECT_TRUE(toolbar.view(Item::copy)->isHidden());
    EXPECT_FALSE(toolbar.view(Item::close)->isHidden());
}

TEST(PinHoverToolbar, opacityButtonWidensForItsPercentage) {
    PinHoverToolbar toolbar;
    // The container has to be known first, since setOpacityPercent repeats the layout only for a
    // remembered one.
    toolbar.fit(QRectF(0, 0, 300, 200));
    toolbar.setOpacityPercent(75);
    EXPECT_EQ(toolbar.view(Item::opacity)->width(), 50);
    EXPECT_EQ(toolbar.view(Item::opacity)->toolTip(), QStringLiteral("Opacity 75%"));
    toolbar.setOpacityPercent(100);
    EXPECT_EQ(toolbar.view(Item::opacity)->width(), 28);
    EXPECT_EQ(toolbar.view(Item::opacity)->toolTip(), QStringLiteral("Opacity 100%"));
}

TEST(PinHoverToolbar, tintIsOpaqueUnderReducedTransparencyAndFollowsTheAppearance) {
    auto appearance = std::make_shared<platform::FakeAppearance>();
    platform::Appearance::setCurrent(appearance);
    // Created after the fake is installed, because the constructor connects to the appearance that
    // is current at that moment.
    PinHoverToolbar toolbar;
    EXPECT_NEAR(toolbar.tintColor().alphaF(), 0.72, 0.01);
    appearance->setReducesTransparency(true);
    EXPECT_EQ(toolbar.tintColor(), namedColor(NamedColor::windowBackground, false));
    appearance->setDark(true);
    EXPECT_EQ(toolbar.tintColor(), namedColor(NamedColor::windowBackground, true));
    platform::Appearance::setCurrent(nullptr);
}

TEST(PinHoverToolbar, revealsAndHidesAndEachButtonCallsItsCallback) {
    // Without animation the reveal and the hide finish inside setRevealed, so the results can be
    // checked straight after each call.
    SurfaceAnimation::setEnabled(false);
    PinHoverToolbar toolbar;
    int closes = 0, copies = 0, edits = 0, cycles = 0;
    toolbar.onClose = [&] { ++closes; };
    toolbar.onCopy = [&] { ++copies; };
    toolbar.onEdit = [&] { ++edits; };
    toolbar.onCycleOpacity = [&] { ++cycles; };
    toolbar.setRevealed(true);
    EXPECT_TRUE(toolbar.isRevealed() && !toolbar.isHidden());
    // The drag handle is left out because it has no click callback.
    for (Item item : {Item::close, Item::copy, Item::edit, Item::opacity})
        static_cast<QAbstractButton*>(toolbar.view(item))->click();
    EXPECT_EQ(std::tie(closes, copies, edits, cycles), std::make_tuple(1, 1, 1, 1));
    toolbar.setRevealed(false);
    EXPECT_TRUE(toolbar.isHidden());
    SurfaceAnimation::setEnabled(true);
}

} // namespace
} // namespace zentrope
