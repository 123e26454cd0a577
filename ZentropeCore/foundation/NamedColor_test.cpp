/*
 * Checks the colour table through its public lookups: the order of the text levels' alpha, sample
 * values for both appearances, and the side chosen by the current appearance. The last case
 * installs a fake as the shared current appearance and takes it out again at its end.
 */
#include "NamedColor.h"

#include "FakeAppearance.h"

#include <gtest/gtest.h>

namespace zentrope {
namespace {

TEST(NamedColor, textLevelsAreInkOfTheAppearanceWithFallingAlpha) {
    for (bool dark : {false, true}) {
        // One above the largest possible alpha, so the first level passes the strict comparison
        // below.
        int previousAlpha = 256;
        for (NamedColor level : {NamedColor::label, NamedColor::secondaryLabel, NamedColor::tertiaryLabel,
                                 NamedColor::quaternaryLabel}) {
            const QColor color = namedColor(level, dark);
            // The mask drops the alpha byte, which leaves pure black in the light appearance and
            // pure white in the dark one.
            EXPECT_EQ(color.rgb() & 0xFFFFFF, dark ? 0xFFFFFFu : 0u);
            EXPECT_LT(color.alpha(), previousAlpha);
            previousAlpha = color.alpha();
        }
    }
}

TEST(NamedColor, backgroundsAndSystemColoursHaveTheirLightAndDarkValues) {
    struct Case { NamedColor color; QColor light; QColor dark; };
    const Case cases[] = {
        {NamedColor::windowBackground, QColor(236, 236, 236), QColor(50, 50, 50)},
        {NamedColor::controlBackground, Qt::white, QColor(30, 30, 30)},
        {NamedColor::controlAccent, QColor(0, 122, 255), QColor(10, 132, 255)},
        {NamedColor::systemRed, QColor(255, 59, 48), QColor(255, 69, 58)},
        {NamedColor::systemIndigo, QColor(88, 86, 214), QColor(94, 92, 230)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(namedColor(c.color, false), c.light) << int(c.color);
        EXPECT_EQ(namedColor(c.color, true), c.dark) << int(c.color);
    }
}

TEST(NamedColor, resolvesInTheCurrentAppearance) {
    auto appearance = std::make_shared<platform::FakeAppearance>();
    platform::Appearance::setCurrent(appearance);
    // Relies on a new FakeAppearance starting out light.
    EXPECT_EQ(namedColor(NamedColor::windowBackground), namedColor(NamedColor::windowBackground, false));
    appearance->setDark(true);
    EXPECT_EQ(namedColor(NamedColor::windowBackground), namedColor(NamedColor::windowBackground, true));
    // The current appearance outlives this test, so without the reset the dark fake would carry
    // over into later ones.
    platform::Appearance::setCurrent(nullptr);
}

} // namespace
} // namespace zentrope
