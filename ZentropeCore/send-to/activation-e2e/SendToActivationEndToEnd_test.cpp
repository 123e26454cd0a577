// A Send to target behind another window is brought forward, waited for, and its message
// composer focused through the accessibility bus, with the pointer left where it was.

#include "Accessibility.h"
#include "Input.h"
#include "SendToActivation.h"
#include "SendToComposerFocus.h"
#include "TestSupport.h"
#include "Workspace.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

using zentrope::testing::waitUntil;

bool accessibilityBusAnswers() {
    const QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                             QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().value(0).toString().isEmpty();
}

class SendToActivationEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (!accessibilityBusAnswers()) {
            launcher_.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"), {QStringLiteral("--launch-immediately")});
            if (!waitUntil(accessibilityBusAnswers, std::chrono::seconds(5)))
                GTEST_SKIP() << "The accessibility bus (at-spi-bus-launcher) could not be started in this session.";
        }
        platform::Accessibility::shared()->isTrusted(true);
        ASSERT_TRUE(waitUntil([] { return platform::Accessibility::shared()->isTrusted(false); }));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        environment.insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("1"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        fixture_.setProcessEnvironment(environment);
        QObject::connect(&fixture_, &QProcess::readyReadStandardOutput, [this] {
            while (fixture_.canReadLine()) lines_ << QString::fromUtf8(fixture_.readLine()).trimmed();
        });
        fixture_.start(QStringLiteral(ZENTROPE_COMPOSER_FIXTURE));
    }
    void TearDown() override {
        fixture_.kill();
        fixture_.waitForFinished();
        if (launcher_.state() != QProcess::NotRunning) {
            launcher_.terminate();
            launcher_.waitForFinished();
        }
    }
    // Where the target's focus went, in order, from line `from` of its output on.
    QStringList focusesSince(qsizetype from) const {
        QStringList focuses;
        for (const QString& line : lines_.mid(from))
            if (line.startsWith(QLatin1String("focus "))) focuses << line.mid(6);
        return focuses;
    }

    QProcess launcher_;
    QProcess fixture_;
    QStringList lines_;
};

TEST_F(SendToActivationEndToEnd, BringsTheTargetForwardAndFocusesItsComposer) {
    ASSERT_TRUE(waitUntil([&] { return lines_.contains(QStringLiteral("ready")); }, std::chrono::seconds(20)));
    const std::int64_t pid = fixture_.processId();
    ASSERT_TRUE(waitUntil([&] { return platform::Accessibility::shared()->application(pid) != nullptr; }, std::chrono::seconds(10)));

    // Another window in front of it.
    QLabel cover(QStringLiteral("in front"));
    cover.setGeometry(150, 100, 800, 600);
    cover.show();
    cover.activateWindow();
    auto workspace = platform::Workspace::shared();
    ASSERT_TRUE(waitUntil([&] {
        return workspace->frontmostApplication() == QCoreApplication::applicationPid() && cover.isActiveWindow();
    }));
    // Qt sends its own activation request once the window is mapped; the window manager may
    // focus the new window before that and then hear the request after ours.
    zentrope::testing::spinEventLoop(std::chrono::milliseconds(500));

    ASSERT_TRUE(workspace->activate(pid));
    std::optional<bool> ready;
    SendToActivation::wait({pid}, [&](bool result) { ready = result; });
    ASSERT_TRUE(waitUntil([&] { return ready.has_value(); }));
    EXPECT_TRUE(*ready);
    EXPECT_EQ(workspace->frontmostApplication(), pid);

    auto input = platform::Input::shared();
    ASSERT_TRUE(input->warpPointer(QPoint(20, 20)));
    const auto pointer = input->pointerLocation();
    bool done = false;
    const qsizetype before = lines_.size();
    SendToComposerFocus::ensureFocused(pid, std::nullopt, true, std::nullopt, [&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }, std::chrono::seconds(15)));
    // The composer takes the focus, and no other field of the target after it. On a loaded
    // server the window manager may still hand the activation round once more afterwards
    // ("focus other"): that is not the composer focus going wrong.
    EXPECT_TRUE(waitUntil([&] { return focusesSince(before).contains(QLatin1String("composer")); },
                          std::chrono::seconds(3)))
        << lines_.join(QLatin1Char('\n')).toStdString();
    const QStringList after = focusesSince(before);
    EXPECT_FALSE(after.mid(after.lastIndexOf(QLatin1String("composer"))).contains(QLatin1String("line")))
        << lines_.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(input->pointerLocation(), pointer);
}

TEST_F(SendToActivationEndToEnd, AFocusedSearchBoxIsLeftForTheComposerOfAGtkWindow) {
    // A real GTK 3 window: its search box says it is one only through its hint.
    QProcess gtk;
    QStringList said;
    QObject::connect(&gtk, &QProcess::readyReadStandardOutput, [&] {
        while (gtk.canReadLine()) said << QString::fromUtf8(gtk.readLine()).trimmed();
    });
    gtk.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(GTK_COMPOSER_FIXTURE)});
    const auto stop = qScopeGuard([&] {
        gtk.kill();
        gtk.waitForFinished();
    });
    if (!waitUntil([&] { return said.contains(QStringLiteral("ready")) || gtk.state() == QProcess::NotRunning; },
                   std::chrono::seconds(20)) ||
        !said.contains(QStringLiteral("ready")))
        GTEST_SKIP() << "GTK 3 for Python (python3-gi, gir1.2-gtk-3.0) is missing: " << gtk.readAllStandardError().toStdString();
    const std::int64_t pid = gtk.processId();
    ASSERT_TRUE(waitUntil([&] { return platform::Accessibility::shared()->application(pid) != nullptr; }, std::chrono::seconds(10)));
    auto workspace = platform::Workspace::shared();
    ASSERT_TRUE(workspace->activate(pid));
    ASSERT_TRUE(waitUntil([&] { return workspace->frontmostApplication() == pid; }));
    ASSERT_TRUE(waitUntil([&] { return said.contains(QStringLiteral("focus search")); }));

    bool done = false;
    const qsizetype before = said.size();
    // A chat application's target: text fields count as composers, unless they are search boxes.
    SendToComposerFocus::ensureFocused(pid, QStringLiteral("slack"), false, std::nullopt, [&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }, std::chrono::seconds(15)));
    EXPECT_TRUE(waitUntil([&] { return said.mid(before).contains(QStringLiteral("focus composer")); }, std::chrono::seconds(3)))
        << said.join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace zentrope
