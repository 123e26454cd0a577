#include "PreferencesScrollView.h"
#include "PreferencesWindowTesting.h"
#include "TextFitTesting.h"
#include "WorkflowPreferencesPane.h"

#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

using namespace zentrope::testing;

// Translations run longer than English: every pane, the Workflows pane with its steps among
// them, shows each of its texts whole in each language.
TEST(PreferencesTexts, EveryPaneShowsItsTextsWholeInEveryLanguage) {
    if (languageUnderTest().isEmpty()) return runInEveryLanguage();
    PreferencesWindowFixture fixture;
    fixture.screenHeight = 2000;
    fixture.hostedPanes.makeWorkflowPane = [](const ZentropePreferencesStore& store) {
        return std::make_unique<WorkflowPreferencesPane>(CaptureWorkflowSettings(store.defaults()));
    };
    PreferencesWindowController& controller = fixture.make();
    controller.show();
    for (PreferencesPane pane : allCases<PreferencesPane>()) {
        if (!controller.preferredHeight(pane)) continue;
        controller.setSelectedPane(pane);
        QTest::qWait(1);
        const QWidget* view = controller.window()->findChild<QStackedWidget*>()->currentWidget();
        const QStringList cut = cutTexts(view);
        EXPECT_TRUE(cut.isEmpty()) << rawValue(pane).toStdString() << ":\n" << cut.join(QLatin1Char('\n')).toStdString();
    }
    controller.window()->close();
}

} // namespace
} // namespace zentrope
