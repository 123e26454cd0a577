/*
 * Takes one hider through an early restore, a hide, an ignored second hide and a restore, with one
 * window destroyed in between, checking opacities and the hiding state along the way.
 */
#include "CaptureWindowHider.h"

#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

using namespace zentrope;

TEST(CaptureWindowHider, HidesOnceAndRestoresTheOpacityFromBefore) {
    // `hidden` is never shown, while `popup` is shown but has a type that visibleWindows() leaves
    // out.
    QWindow plain, half, hidden, popup;
    half.setOpacity(0.5);
    popup.setFlags(Qt::Popup);
    plain.show();
    half.show();
    popup.show();
    auto closing = std::make_unique<QWindow>();
    closing->show();

    const std::vector<QWindow*> candidates = CaptureWindowHider::visibleWindows();
    const auto candidate = [&](QWindow* w) { return std::ranges::find(candidates, w) != candidates.end(); };
    EXPECT_TRUE(candidate(&plain) && candidate(&half) && candidate(closing.get()));
    EXPECT_FALSE(candidate(&hidden) || candidate(&popup));

    CaptureWindowHider hider;
    hider.restore(); // nothing to restore
    EXPECT_FALSE(hider.isHiding());
    hider.hide(candidates);
    EXPECT_TRUE(hider.isHiding());
    EXPECT_EQ(plain.opacity(), 0);
    EXPECT_EQ(half.opacity(), 0);
    EXPECT_EQ(popup.opacity(), 1);
    hider.hide({&popup}); // ignored while hiding
    EXPECT_EQ(popup.opacity(), 1);

    closing.reset(); // a window that went away is skipped
    hider.restore();
    EXPECT_FALSE(hider.isHiding());
    EXPECT_EQ(plain.opacity(), 1);
    // A value other than 1 proves that the remembered opacity comes back, not just full opacity.
    EXPECT_EQ(half.opacity(), 0.5);

    CaptureWindowHider empty;
    // An empty list still starts hiding, so it too needs a restore().
    empty.hide({});
    EXPECT_TRUE(empty.isHiding());
    empty.restore();
    EXPECT_FALSE(empty.isHiding());
}
