/*
 * Checks the button's computed look and its reports to the owner without comparing drawn pixels.
 * Synthetic pointer, focus and mouse events bring real buttons into a state, and the tests then
 * read the tint and background or the list of reported values. One test goes through combinations
 * of state on fresh buttons, one changes a single button step by step, and one follows pointer and
 * focus between two buttons.
 */
#include "ChromeButton.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace zentrope;

namespace {

const QColor kLabel(20, 30, 40);
const QColor kAccent(0, 100, 255);
const QColor kGreen(0, 200, 0);

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

// Sets all three colour groups alike, so the expected colours hold for disabled buttons and
// inactive windows too.
QPalette palette(const QColor& label, const QColor& accent) {
    QPalette result = QApplication::palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        result.setColor(group, QPalette::WindowText, label);
        result.setColor(group, QPalette::Highlight, accent);
    }
    return result;
}

// Sent straight to the button, so the result does not depend on where the real pointer is, and
// handled before the call returns.
void enter(ChromeButton& button) {
    QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(&button, &event);
}

void leave(ChromeButton& button) {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(&button, &event);
}

// The tolerance absorbs rounding of colour components, yet is well below the smallest step between
// the fills' alphas, 0.06 (0.08 to 0.14, or 0.22 to 0.28).
void expectColor(const QColor& actual, const QColor& expected, const std::string& what) {
    EXPECT_NEAR(actual.redF(), expected.redF(), 0.01) << what;
    EXPECT_NEAR(actual.greenF(), expected.greenF(), 0.01) << what;
    EXPECT_NEAR(actual.blueF(), expected.blueF(), 0.01) << what;
    EXPECT_NEAR(actual.alphaF(), expected.alphaF(), 0.01) << what;
}

// One row of the table: the state to bring about, then the tint and background expected from it.
// An empty bezel means the plain button.
struct LookCase {
    const char* name;
    bool selectedFill, checked, enabled, hovering, pressed;
    std::optional<QColor> bezel;
    QColor tint, background;
};

} // namespace

TEST(ChromeButton, LookFollowsItsState) {
    // Works out the 45% blend from green towards the label without the button's own code: on a
    // scale of 255, red is 9, green 200 - 76.5 = 123.5 and blue 18.
    const QColor greenTint = QColor::fromRgbF(0 + 0.45f * (kLabel.redF() - 0), 200 / 255.f + 0.45f * (kLabel.greenF() - 200 / 255.f),
                                              0.45f * kLabel.blueF());
    // The selected rows add disabling, hover, a bezel and a press to show that none of them
    // changes the selected look. The next two rows show that the fill setting and the checked
    // state have no effect without each other.
    const LookCase cases[] = {
        {"selected", true, true, true, false, false, std::nullopt, Qt::white, kAccent},
        {"selected disabled hovered", true, true, false, true, false, kGreen, Qt::white, kAccent},
        {"selected pressed", true, true, true, false, true, std::nullopt, Qt::white, kAccent},
        {"selected fill, state off", true, false, true, false, false, std::nullopt, kLabel, Qt::transparent},
        {"checked without selected fill", false, true, true, false, false, std::nullopt, kLabel, Qt::transparent},
        {"plain hovered", false, false, true, true, false, std::nullopt, kLabel, withAlpha(kLabel, 0.08)},
        {"plain pressed", false, false, true, true, true, std::nullopt, kLabel, withAlpha(kLabel, 0.14)},
        {"plain disabled hovered", false, false, false, true, false, std::nullopt, kLabel, Qt::transparent},
        {"green idle", false, false, true, false, false, kGreen, greenTint, withAlpha(kGreen, 0.14)},
        {"green hovered", false, false, true, true, false, kGreen, greenTint, withAlpha(kGreen, 0.22)},
        {"green pressed", false, false, true, true, true, kGreen, greenTint, withAlpha(kGreen, 0.28)},
        {"green disabled", false, false, false, true, false, kGreen, greenTint, Qt::transparent},
    };
    for (const LookCase& c : cases) {
        // A new button for each row keeps hover, press and checked state from carrying over.
        ChromeButton button(QStringLiteral("doc.on.doc"), QStringLiteral("Copy"));
        button.setPalette(palette(kLabel, kAccent));
        button.resize(button.sizeHint());
        // Must come before setChecked(), which Qt ignores on a button that is not checkable.
        button.setCheckable(true);
        button.setChecked(c.checked);
        button.setBezelColor(c.bezel);
        button.setShowsSelectedFill(c.selectedFill);
        if (c.hovering) enter(button);
        // Pressed and not released, so the button stays down and its checked state does not
        // toggle.
        if (c.pressed) QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(3, 3));
        // Disabling comes after the hover, so the enabled change alone has to clear the hover fill
        // in the disabled rows.
        button.setEnabled(c.enabled);
        expectColor(button.chromeTint(), c.tint, std::string(c.name) + " tint");
        expectColor(button.chromeBackground(), c.background, std::string(c.name) + " background");
    }
}

// Each expectation follows its setter directly, with no event loop in between, so a look that was
// only refreshed on painting or hovering would fail here.
TEST(ChromeButton, LookChangesAtOnceWithoutPointerEvents) {
    ChromeButton button(QStringLiteral("doc.on.doc"), QStringLiteral("Copy"));
    button.setPalette(palette(kLabel, kAccent));
    button.setCheckable(true);
    button.setChecked(true);
    expectColor(button.chromeBackground(), Qt::transparent, "checked, no selected fill");
    button.setShowsSelectedFill(true);
    expectColor(button.chromeBackground(), kAccent, "selected fill turned on");
    button.setChecked(false);
    expectColor(button.chromeBackground(), Qt::transparent, "state turned off");

    // An appearance change (a new palette) recolours the symbol.
    const QColor light(230, 230, 230);
    // The button is unchecked at this point, so its tint is the label colour and has to follow the
    // new palette.
    button.setPalette(palette(light, kAccent));
    expectColor(button.chromeTint(), light, "after palette change");

    // A click turns the checkable button on: the selected look replaces the press look.
    button.resize(button.sizeHint());
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(button.isChecked());
    expectColor(button.chromeBackground(), kAccent, "after click");
}

TEST(ChromeButton, ReportsWhetherItIsActive) {
    // The second button gives the focus somewhere to go when it leaves the first.
    QWidget window;
    auto* button = new ChromeButton(QStringLiteral("doc.on.doc"), QStringLiteral("Copy"), 14, &window);
    auto* other = new ChromeButton(QStringLiteral("info.circle"), QStringLiteral("Info"), 14, &window);
    other->move(40, 0);
    window.show();
    // Qt delivers focus events only within the active window; without this, setFocus() would
    // merely record the wish and the focus reports would be missing.
    QApplication::setActiveWindow(&window);
    other->setFocus();

    std::vector<bool> reports;
    // Set after the initial focus change, so the list begins with the first enter below.
    button->onHoverChanged = [&](bool active) { reports.push_back(active); };

    enter(*button);
    leave(*button); // not focused: no longer active
    button->setFocus(Qt::TabFocusReason);
    enter(*button);
    leave(*button); // still focused: active
    enter(*button);
    other->setFocus(Qt::TabFocusReason); // tabbing away while pointed at: active
    // The focus has already moved to the other button, so this leave reports false.
    leave(*button);
    button->setFocus(Qt::TabFocusReason);
    other->setFocus(Qt::TabFocusReason); // tabbing away, pointer outside: inactive
    // One report per event on the first button, ten in all. The two enters while it has focus
    // repeat true, because reports are not limited to changes.
    EXPECT_EQ(reports, (std::vector<bool>{true, false, true, true, true, true, true, false, true, false}));
}
