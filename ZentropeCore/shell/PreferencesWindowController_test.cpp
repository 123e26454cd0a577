/*
 * Checks the preferences window through PreferencesWindowFixture, which builds a real controller
 * over fake services. A test first sets the pane factories and screen height on the fixture,
 * because the controller takes them when make() constructs it. It then selects, shows or closes
 * and compares heights, visibility and presence. TallPane stands in for a hosted pane, so its
 * content height is known exactly and its refreshes can be counted.
 */
#include "PreferencesWindowTesting.h"

#include "PreferencesScrollView.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

using testing::PreferencesWindowFixture;

// A hosted pane of a fixed content height.
class TallPane : public WorkflowPreferencesPaneHosting {
public:
    explicit TallPane(int height) : height_(height) {}
    // The widget is built on the first call and returned again on later calls, so callers share
    // one view of 580 by height_.
    QWidget* view() override {
        if (!view_) {
            view_ = new QWidget;
            view_->setFixedSize(580, height_);
        }
        return view_;
    }
    int refreshes = 0;
    void refresh() override { ++refreshes; }

private:
    int height_;
    QWidget* view_ = nullptr;
};

// Raw values match case-sensitively: "advanced" is found and "Advanced" gives nullopt. The
// expected list also fixes the order of allCases.
TEST(PreferencesPane, RawValuesAndOrder) {
    std::vector<QString> raws;
    for (PreferencesPane pane : allCases<PreferencesPane>()) raws.push_back(rawValue(pane));
    EXPECT_EQ(raws, (std::vector<QString>{"general", "hotkeys", "workflows", "redaction", "analytics", "advanced"}));
    EXPECT_EQ(fromRawValue<PreferencesPane>(QStringLiteral("advanced")), PreferencesPane::advanced);
    EXPECT_EQ(fromRawValue<PreferencesPane>(QStringLiteral("Advanced")), std::nullopt);
}

// The fixture's factories are left empty here, so workflows gets no tab and no height. Selecting
// it leaves general showing, while advanced, which the controller builds itself, can still be
// selected.
TEST(PreferencesWindowController, PanesWithoutTheirSubsystemHaveNoTab) {
    PreferencesWindowFixture fixture;
    PreferencesWindowController& controller = fixture.make();
    EXPECT_TRUE(controller.preferredHeight(PreferencesPane::general));
    EXPECT_FALSE(controller.preferredHeight(PreferencesPane::workflows));
    controller.setSelectedPane(PreferencesPane::workflows);
    EXPECT_EQ(controller.selectedPane(), PreferencesPane::general);
    controller.setSelectedPane(PreferencesPane::advanced);
    EXPECT_EQ(controller.selectedPane(), PreferencesPane::advanced);
}

// The limit is the screen height less the chrome and a margin of 40, clamped to 320 to 680. A
// screen of 300 leaves at most 260 and so gives 320; without a screen height the limit is 680. The
// workflows pane takes the whole limit even when its content is only 100 high, while the
// controller's own panes may stay below it.
TEST(PreferencesWindowController, PaneHeightsFollowContentAndScreen) {
    const struct {
        const char* name;
        std::optional<int> screenHeight;
        int workflowsContent;
        bool workflowsAtLimit;
    } cases[] = {
        {"tall screen, short workflows", 2000, 100, true},
        {"small screen", 300, 100, true},
        {"no screen", std::nullopt, 900, true},
    };
    for (const auto& test : cases) {
        PreferencesWindowFixture fixture;
        fixture.screenHeight = test.screenHeight;
        const int content = test.workflowsContent;
        fixture.hostedPanes.makeWorkflowPane = [content](const ZentropePreferencesStore&) {
            return std::make_unique<TallPane>(content);
        };
        PreferencesWindowController& controller = fixture.make();
        const int chrome = controller.chromeHeight();
        const int limit =
            test.screenHeight
                ? std::clamp(*test.screenHeight - chrome - 40, PreferencesWindowController::minimumPaneHeight,
                             PreferencesWindowController::maximumPaneHeight)
                : PreferencesWindowController::maximumPaneHeight;
        EXPECT_EQ(controller.preferredHeight(PreferencesPane::workflows), limit) << test.name;
        for (PreferencesPane pane : {PreferencesPane::general, PreferencesPane::hotkeys, PreferencesPane::advanced}) {
            EXPECT_LE(*controller.preferredHeight(pane), limit) << test.name;
            EXPECT_GT(*controller.preferredHeight(pane), 100) << test.name;
        }
        controller.setSelectedPane(PreferencesPane::workflows);
        // Lets pending events run, so that a resize still queued by the selection is done before
        // the height is read.
        QTest::qWait(0);
        EXPECT_EQ(controller.window()->height() - chrome, limit) << test.name;
    }
}

// The window follows the pane on show. Fitting advanced while hotkeys is selected must leave the
// window's height as it was.
TEST(PreferencesWindowController, TheWindowFitsTheSelectedPaneOnly) {
    PreferencesWindowFixture fixture;
    PreferencesWindowController& controller = fixture.make();
    // Offscreen windows have no frame: the chrome is the toolbar alone.
    const int chrome = controller.chromeHeight();
    EXPECT_EQ(controller.window()->height(), chrome + *controller.preferredHeight(PreferencesPane::general));
    controller.setSelectedPane(PreferencesPane::hotkeys);
    QTest::qWait(0);
    EXPECT_EQ(controller.window()->height(), chrome + *controller.preferredHeight(PreferencesPane::hotkeys));
    EXPECT_EQ(controller.window()->width(), 580);
    const int before = controller.window()->height();
    controller.fitPane(PreferencesPane::advanced);
    EXPECT_EQ(controller.window()->height(), before);
}

TEST(PreferencesWindowController, ShowTakesTheTaskbarAndClosingGivesItBackUnlessKept) {
    for (bool kept : {false, true}) {
        PreferencesWindowFixture fixture;
        PreferencesWindowController& controller = fixture.make();
        controller.keepsDockIconVisible = [kept] { return kept; };
        // Starts from accessory, so the change to regular can only come from show(). Closing goes
        // back to accessory unless keepsDockIconVisible returns true.
        fixture.presence->policy = platform::ActivationPolicy::accessory;
        controller.show();
        EXPECT_TRUE(controller.isVisible());
        EXPECT_EQ(fixture.presence->policy, platform::ActivationPolicy::regular);
        controller.window()->close();
        EXPECT_FALSE(controller.isVisible());
        EXPECT_EQ(fixture.presence->policy,
                  kept ? platform::ActivationPolicy::regular : platform::ActivationPolicy::accessory);
    }
}

TEST(PreferencesWindowController, HostedPanesAreWiredToTheApplication) {
    PreferencesWindowFixture fixture;
    TallPane* workflows = nullptr;
    // The raw pointer is captured for the test while the controller takes ownership of the pane,
    // so it is usable only as long as the controller lives.
    fixture.hostedPanes.makeWorkflowPane = [&workflows](const ZentropePreferencesStore&) {
        auto pane = std::make_unique<TallPane>(200);
        workflows = pane.get();
        return pane;
    };
    PreferencesWindowController& controller = fixture.make();
    int libraryChanges = 0;
    // Set after make(), yet the pane's onLibraryChange still reaches it: the callback is looked up
    // when the change happens, not when the pane is wired.
    controller.onWorkflowsChanged = [&] { ++libraryChanges; };
    ASSERT_TRUE(workflows);
    workflows->onLibraryChange();
    EXPECT_EQ(libraryChanges, 1);
    controller.refreshWorkflowPane();
    EXPECT_EQ(workflows->refreshes, 1);
    controller.selectPane(PreferencesPane::workflows);
    EXPECT_EQ(controller.selectedPane(), PreferencesPane::workflows);
}

} // namespace
} // namespace zentrope
