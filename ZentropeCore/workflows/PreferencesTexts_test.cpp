#include "PreferencesScrollView.h"
#include "PreferencesWindowTesting.h"
#include "TextFitTesting.h"
#include "WorkflowPreferencesPane.h"

#include <QStackedWidget>
#include <QStyle>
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
        const auto* scroll = dynamic_cast<PreferencesScrollView*>(controller.window()->findChild<QStackedWidget*>()->currentWidget());
        ASSERT_NE(scroll, nullptr);
        const QWidget* view = scroll->pane();
        const QStringList cut = cutTexts(view);
        EXPECT_TRUE(cut.isEmpty()) << rawValue(pane).toStdString() << ":\n" << cut.join(QLatin1Char('\n')).toStdString();
        // A pane that scrolls shows its bar at its right edge: nothing of the pane lies under it.
        const int bar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        for (const QWidget* child : view->findChildren<QWidget*>()) {
            if (!child->isVisibleTo(view)) continue;
            EXPECT_LE(child->mapTo(view, QPoint(child->width(), 0)).x(), view->width() - bar)
                << rawValue(pane).toStdString() << " " << child->metaObject()->className() << " "
                << child->objectName().toStdString();
        }
    }
    controller.window()->close();
}

} // namespace
} // namespace zentrope
