/*
 * Shows a Qt window of its own and reads it back through AT-SPI as if it belonged to another
 * application. SetUp() waits until the window is active, the first scroll area has the focus and
 * the application is listed on the bus; tests that start from focusedElement() depend on that
 * focus. Reads of the window's elements go through offMainThread(), because the main thread has to
 * be free to answer them. Expected values are taken from the widgets themselves on the main
 * thread.
 */
#include "AtspiAccessibility.h"

#include "TestSupport.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <unistd.h>

namespace zentrope::platform {
namespace {

using zentrope::testing::waitUntil;

// Our own widgets answer over the bus on the main thread, so the reads run on another thread
// while the main thread's event loop turns.
template <typename Work>
auto offMainThread(Work work) {
    // std::launch::async forces a real thread. A deferred task would never become ready in the
    // wait below and would run on the main thread in get().
    auto future = std::async(std::launch::async, std::move(work));
    EXPECT_TRUE(waitUntil([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                          std::chrono::seconds(20)));
    // get() also rethrows what the work threw, so an exception on the other thread reaches the
    // test.
    return future.get();
}

// A scroll area that calls itself a web document, as browsers' pages do.
class WebAccessible : public QAccessibleWidget {
public:
    // Only the role differs; the rest of the interface is that of an ordinary widget.
    explicit WebAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::WebDocument) {}
};

// Null leaves the object to Qt's other factories, so `area` keeps its usual role and only the
// scroll area named "web" becomes a document.
QAccessibleInterface* webFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("QScrollArea") && object->objectName() == QLatin1String("web"))
        return new WebAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

class AtspiAccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before any widget exists, since Qt keeps the interface it has once made for an
        // object.
        QAccessible::installFactory(webFactory);
        auto* layout = new QVBoxLayout(&window);
        area = new QScrollArea;
        auto* content = new QWidget;
        auto* lines = new QVBoxLayout(content);
        // Sixty lines are taller than the 500 pixel window, which gives the scroll bar a range to
        // move in. The pointers in `labels` do not own; the labels belong to the content widget
        // once they are in its layout.
        for (int i = 0; i < 60; ++i) labels.push_back(new QLabel(QStringLiteral("Line %1").arg(i)));
        for (QLabel* label : labels) lines->addWidget(label);
        area->setWidget(content);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        web = new QScrollArea;
        // The factory recognises the area by this name, so it is set before anything can ask for
        // its interface.
        web->setObjectName(QStringLiteral("web"));
        layout->addWidget(area);
        layout->addWidget(web);
        window.setGeometry(150, 120, 400, 500);
        window.show();
        area->setFocus();
        // The window manager may refuse an activation asked for before it manages the window,
        // and another program on the desktop may take the focus meanwhile: asked again until held.
        ASSERT_TRUE(waitUntil([&] {
            window.activateWindow();
            return waitUntil([&] { return window.isActiveWindow() && area->hasFocus(); }, std::chrono::seconds(2));
        }, std::chrono::seconds(20)));
        // The application joins the desktop's list a moment after it starts.
        ASSERT_TRUE(offMainThread([&] {
            // A hundred tries with 100 ms between them make about 10 s plus the time of the
            // lookups, within the 20 s offMainThread() allows.
            for (int attempt = 0; attempt < 100; ++attempt) {
                if (accessibility.application(getpid())) return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            return false;
        }));
    }
    // The factory is registered for the whole process, so it has to be taken out again after each
    // test.
    void TearDown() override { QAccessible::removeFactory(webFactory); }

    // Covers the widget without the window manager's title bar and borders, which is also what is
    // expected of the window's frame on the bus.
    static QRect globalFrame(QWidget* widget) { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); }

    AtspiAccessibility accessibility;
    QWidget window;
    QScrollArea* area = nullptr;
    QScrollArea* web = nullptr;
    std::vector<QLabel*> labels;
};

TEST_F(AtspiAccessibilityTest, FindsThisApplicationItsWindowAndFocus) {
    // Everything is read in one go and returned as plain values, so the checks can run on the main
    // thread beside the widgets.
    const auto found = offMainThread([&] {
        auto application = accessibility.application(getpid());
        auto focusedApplication = accessibility.focusedApplication();
        auto focus = application ? application->focusedElement() : nullptr;
        return std::tuple(application ? application->processID() : std::nullopt,
                          focusedApplication ? focusedApplication->processID() : std::nullopt,
                          application && application->focusedWindow() ? application->focusedWindow()->frame() : std::nullopt,
                          focus ? focus->frame() : std::nullopt);
    });
    EXPECT_EQ(std::get<0>(found), getpid());
    EXPECT_EQ(std::get<1>(found), getpid());
    EXPECT_EQ(std::get<2>(found), window.frameGeometry().isValid() ? std::optional(globalFrame(&window)) : std::nullopt);
    EXPECT_EQ(std::get<3>(found), globalFrame(area));
    // An id that belongs to no listed application must give null, not some other application.
    EXPECT_FALSE(offMainThread([&] { return bool(accessibility.application(getpid() + 100000)); }));
}

TEST_F(AtspiAccessibilityTest, ReadsAndSetsTheVerticalScrollBar) {
    QScrollBar* bar = area->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    const auto read = offMainThread([&] {
        auto application = accessibility.application(getpid());
        auto view = application ? application->focusedElement() : nullptr;
        auto scrollBar = view ? view->verticalScrollBar() : nullptr;
        // Both returns need the same type for the lambda's deduced result, so a missing scroll bar
        // is reported as empty optionals and false.
        if (!scrollBar) return std::tuple(std::optional<double>(), std::optional<double>(), std::optional<bool>(), false);
        return std::tuple(scrollBar->minimumValue(), scrollBar->maximumValue(), scrollBar->isValueSettable(),
                          scrollBar->setValue(120));
    });
    EXPECT_EQ(std::get<0>(read), 0.0);
    EXPECT_EQ(std::get<1>(read), double(bar->maximum()));
    EXPECT_EQ(std::get<2>(read), true);
    EXPECT_TRUE(std::get<3>(read));
    // A true from setValue() says only that the value was accepted; the widget itself is watched
    // until it really stands at 120.
    EXPECT_TRUE(waitUntil([&] { return bar->value() == 120; }));

    // A disabled bar still exists and can be found, but its value must no longer count as
    // settable.
    bar->setEnabled(false);
    EXPECT_EQ(offMainThread([&] {
                  auto view = accessibility.application(getpid())->focusedElement();
                  return view->verticalScrollBar()->isValueSettable();
              }),
              false);
}

TEST_F(AtspiAccessibilityTest, FindsTheInnermostElementAtAPointAndItsRole) {
    QLabel* label = labels[3];
    // Three pixels inside the label's corner; the fourth line is visible without scrolling.
    const QPoint point = label->mapToGlobal(QPoint(3, 3));
    const QPoint inWeb = web->mapToGlobal(QPoint(10, 10));
    const auto found = offMainThread([&] {
        auto application = accessibility.application(getpid());
        auto element = application->elementAt(point);
        // The innermost element at the point may be a part inside the web area, so the loop climbs
        // the parents until the role matches. It ends with null if no ancestor is a web area.
        auto page = application->elementAt(inWeb);
        while (page && page->role() != AccessibleElement::webAreaRole) page = page->parent();
        return std::tuple(element ? element->title() : std::nullopt, element ? element->frame() : std::nullopt,
                          bool(page),
                          application->elementAt(QPoint(5000, 5000)) == nullptr);
    });
    EXPECT_EQ(std::get<0>(found), QStringLiteral("Line 3"));
    EXPECT_EQ(std::get<1>(found), globalFrame(label));
    EXPECT_TRUE(std::get<2>(found));
    // The point lies far outside the window, where the application has no element to give.
    EXPECT_TRUE(std::get<3>(found));
}

TEST_F(AtspiAccessibilityTest, AskingForTrustEnablesTheBus) {
    auto setEnabled = [](bool enabled) {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                           QStringLiteral("org.freedesktop.DBus.Properties"),
                                                           QStringLiteral("Set"));
        call << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled")
             << QVariant::fromValue(QDBusVariant(QVariant(enabled)));
        // An error reply has another type, so a refused Set makes this false.
        return QDBusConnection::sessionBus().call(call).type() == QDBusMessage::ReplyMessage;
    };
    // The flag is switched off first, whatever the desktop had. These calls can run on the main
    // thread because another process answers them.
    ASSERT_TRUE(setEnabled(false));
    // Asking twice without a prompt shows that a plain question changes nothing. The prompted call
    // then reports the old state, false, while switching the flag on, and the last question finds
    // it true.
    EXPECT_FALSE(accessibility.isTrusted(false));
    EXPECT_FALSE(accessibility.isTrusted(false));
    EXPECT_FALSE(accessibility.isTrusted(true));
    EXPECT_TRUE(accessibility.isTrusted(false));
}

} // namespace
} // namespace zentrope::platform
