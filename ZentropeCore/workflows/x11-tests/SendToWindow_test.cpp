/*
 * Runs a real Send to step against a separate process whose window prints the keys it receives,
 * and checks which window ends up with the paste shortcut. The fixture starts that process, waits
 * for its ready line, then gives the focus to a window of this process, so a run begins with the
 * wrong window in front. start() replaces the picker, the scans and the copy with fixed answers
 * and returns only a weak pointer, whose expiry tells the test that the run is over. The key log,
 * the focused application and the collected toasts then show what the step did.
 */
#include "CaptureWorkflowExecution.h"

#include "Input.h"
#include "TestSupport.h"
#include "Workspace.h"

#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QProcess>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <unistd.h>

// Send to against windows on the X server: the target is another application's window that
// logs the keys it gets, chosen as the picker would hand it over.

namespace zentrope {
namespace {

using namespace std::chrono_literals;
using testing::spinEventLoop;
using testing::waitUntil;

// This process's own window, which has the focus before a run and may take it back.
class OwnWindow final : public QWidget {
public:
    OwnWindow() {
        setWindowTitle(QStringLiteral("own window"));
        setGeometry(60, 60, 240, 160);
        show();
    }
    int keys = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Ctrl+V arrives as two presses, Control and then V; leaving Control out makes one
        // shortcut count as one.
        if (event->key() != Qt::Key_Control) ++keys;
    }
};

class SendToWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
        if (!platform::Input::shared()->canPostKeys()) GTEST_SKIP() << "needs XTest";
        fixture.start(QStringLiteral(KEY_LOGGING_WINDOW), {});
        ASSERT_TRUE(fixture.waitForStarted());
        // The output is gathered across polls because the line may arrive in pieces. It is cleared
        // afterwards, so that later comparisons see keys only.
        ASSERT_TRUE(waitUntil([&] { return (output += fixture.readAllStandardOutput()).contains("ready\n"); }, 20s));
        output.clear();
        ASSERT_TRUE(waitUntil([&] { return own.windowHandle() && own.windowHandle()->isExposed(); }));
        takeFocus();
    }
    void TearDown() override {
        // This also runs after a skipped SetUp, when the process was never started; killing it
        // then does nothing.
        fixture.kill();
        fixture.waitForFinished();
    }

    std::int64_t fixturePid() const { return fixture.processId(); }
    std::optional<std::int64_t> frontmost() const { return platform::Workspace::shared()->frontmostApplication(); }
    void takeFocus() {
        ASSERT_TRUE(platform::Input::shared()->activateApplication(getpid()));
        // Activation takes effect some time after the request, so the focus is polled until it has
        // really moved.
        ASSERT_TRUE(waitUntil([&] { return frontmost() == getpid(); }));
    }
    // Returns everything logged since the ready line, not just the newest part, so repeated calls
    // in a wait lose nothing.
    QByteArray keysLogged() { return output += fixture.readAllStandardOutput(); }

    // Starts a Send to step whose picker hands over the fixture (or, not asking, that pastes into
    // the window in front after a copy); the run is left to itself.
    std::weak_ptr<CaptureWorkflowExecution> start(double pasteDelay, bool asksForTarget = true) {
        CaptureWorkflowAction sendTo(CaptureWorkflowActionKind::sendTo);
        sendTo.pasteDelay = pasteDelay;
        sendTo.asksForTarget = asksForTarget;
        CaptureWorkflow workflow;
        workflow.actions = {sendTo};
        if (!asksForTarget) workflow.actions.insert(workflow.actions.begin(), CaptureWorkflowAction(CaptureWorkflowActionKind::copy));
        CaptureWorkflowExecution::Services services = CaptureWorkflowExecution::Services::live();
        const RunningApp app{QStringLiteral("Fixture"), std::nullopt, std::nullopt, std::int32_t(fixturePid())};
        services.runningApps = [app] { return std::vector<RunningApp>{app}; };
        services.agentSessions = [] { return std::vector<AgentSession>{}; };
        services.chooseTarget = [app](const QUuid&, const std::vector<AgentSession>&, const std::vector<RunningApp>&,
                                      const std::optional<Rect>&, CaptureWorkflowExecution::TargetCompletion completion) {
            // Answers from inside the call, so the step never waits for a user.
            completion(SendToTarget(app));
        };
        // Reports success without copying: the tests look at the key press, not at what it pastes.
        services.copyCapture = [](const ActiveCapture&) { return true; };
        services.countUsage = [](const QString&) {};
        services.nextCounter = [] { return std::int64_t(1); };
        services.showToast = [this](const QString& text, double) { toasts << text; };
        QImage image(4, 3, QImage::Format_ARGB32);
        image.fill(Qt::red);
        auto execution = std::make_shared<CaptureWorkflowExecution>(workflow, ActiveCapture(makeImageRef(image)),
                                                                    CaptureWorkflowMode::area, false, std::nullopt,
                                                                    QDateTime::currentDateTime(), services);
        execution->start();
        // The strong reference held here ends on return. From then on the run has to keep itself
        // alive, and the weak pointer expires once it lets go.
        return execution;
    }

    QProcess fixture;
    QByteArray output;
    OwnWindow own;
    QStringList toasts;
};

TEST_F(SendToWindow, thePickedWindowComesForwardAndGetsOneCtrlV) {
    const std::weak_ptr<CaptureWorkflowExecution> run = start(0.3);
    ASSERT_TRUE(waitUntil([&] { return run.expired(); }, 20s));
    EXPECT_EQ(frontmost(), fixturePid());
    ASSERT_TRUE(waitUntil([&] { return !keysLogged().isEmpty(); }));
    // Leaves time for a second, unwanted key press to reach the log before the exact comparison.
    spinEventLoop(300ms);
    EXPECT_EQ(keysLogged(), "V ctrl\n");
    EXPECT_EQ(own.keys, 0);
    EXPECT_TRUE(toasts.contains("Sent to Fixture")) << toasts.join(" | ").toStdString();
}

TEST_F(SendToWindow, aPastingStepPressesCtrlVOnceIntoTheWindowInFront) {
    // No picker names a target in this test, so the fixture has to be in front before the run
    // starts.
    ASSERT_TRUE(platform::Workspace::shared()->activate(fixturePid()));
    ASSERT_TRUE(waitUntil([&] { return frontmost() == fixturePid(); }, 10s));
    const std::weak_ptr<CaptureWorkflowExecution> run = start(0.5, false);
    ASSERT_TRUE(waitUntil([&] { return run.expired(); }, 20s));
    ASSERT_TRUE(waitUntil([&] { return !keysLogged().isEmpty(); }));
    spinEventLoop(300ms);
    EXPECT_EQ(keysLogged(), "V ctrl\n");
}

TEST_F(SendToWindow, aWindowThatTakesTheFocusDuringTheWaitGetsNothing) {
    // The long delay leaves room to take the focus back after the fixture came forward and before
    // the paste is due.
    const std::weak_ptr<CaptureWorkflowExecution> run = start(3);
    ASSERT_TRUE(waitUntil([&] { return frontmost() == fixturePid(); }, 10s));
    takeFocus();
    ASSERT_TRUE(waitUntil([&] { return run.expired(); }, 20s));
    // An empty log proves something only after a late key has had time to arrive.
    spinEventLoop(300ms);
    EXPECT_EQ(keysLogged(), "");
    EXPECT_EQ(own.keys, 0);
    ASSERT_FALSE(toasts.isEmpty());
    EXPECT_TRUE(toasts.last().startsWith("Copied. Fixture did not come forward")) << toasts.last().toStdString();
}

} // namespace
} // namespace zentrope
