/*
 * Drives a real controller over a socket in a temporary folder, with in-memory preferences and a
 * fake capture service and host. The preferences section and the controller share one defaults
 * object, so a flipped switch travels through the stored setting and the access notification to
 * the socket. The tests follow that path on success, on a failed start and without an application,
 * and check the setup texts the section copies.
 */
#include "AgentBridgeController.h"
#include "AgentBridgeClient.h"
#include "AgentBridgeTesting.h"
#include "AgentPreferencesSection.h"
#include "AgentSetup.h"

#include <QLabel>
#include <QTemporaryDir>

namespace zentrope {
namespace {

using namespace zentrope::testing;

// Members are destroyed in reverse order: the view, then the section, then the controller. The
// section's environment reads controller->startError(), so the controller has to be declared
// before it.
class AgentBridgeControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // Nothing here creates the "sock" folder, so a successful start also shows that the
        // missing parent folder gets made.
        path = folder.filePath("sock/agent.sock").toStdString();
        AgentBridgeController::Environment environment;
        environment.preferences = [this] { return ZentropePreferencesStore(defaults); };
        // Reads path at each update rather than once, so a test can change it after SetUp() and
        // before the bridge opens.
        environment.socketPath = [this] { return path; };
        environment.runnerServices = [this] {
            AgentToolRunner::Services services;
            services.captureService = captureService;
            // Counts how often update() gets as far as building a runner, which reveals needless
            // restarts.
            ++runnersMade;
            return services;
        };
        controller = std::make_unique<AgentBridgeController>(environment);
        section = std::make_unique<AgentPreferencesSection>(
            ZentropePreferencesStore(defaults), QStringLiteral("/opt/it's here/zentrope-mcp"),
            AgentPreferencesSection::Environment{[this] { return controller->startError(); }, clipboard,
                                                 [this](const QString& text, double duration) { toasts.emplace_back(text, duration); }});
        view.reset(section->makeSection());
    }

    // Sets the switch and then calls the section's handler directly, so the test doesn't depend on
    // which signal the widget emits for a programmatic change.
    void flip(bool on) {
        section->enabledSwitch()->setChecked(on);
        section->enabledChanged();
    }
    bool socketExists() const { return QFile::exists(QString::fromStdString(path)); }

    QTemporaryDir folder;
    std::string path;
    std::shared_ptr<platform::MemoryUserDefaults> defaults = std::make_shared<platform::MemoryUserDefaults>();
    std::shared_ptr<FakeCaptureService> captureService = std::make_shared<FakeCaptureService>();
    std::shared_ptr<platform::MemoryClipboard> clipboard = std::make_shared<platform::MemoryClipboard>();
    FakeAutomationHost host;
    int runnersMade = 0;
    std::vector<std::pair<QString, double>> toasts;
    std::unique_ptr<AgentBridgeController> controller;
    std::unique_ptr<AgentPreferencesSection> section;
    std::unique_ptr<QWidget> view;
};

TEST_F(AgentBridgeControllerTest, TheSwitchOpensAndClosesTheSocket) {
    controller->start([this] { return &host; });
    EXPECT_FALSE(socketExists());
    EXPECT_FALSE(section->enabledSwitch()->isChecked());
    flip(true);
    EXPECT_TRUE(controller->isListening());
    EXPECT_TRUE(socketExists());
    // The setting hasn't changed, so this extra post must find the listener running and leave the
    // runner count at 1.
    AgentAccessNotification::post();
    EXPECT_EQ(runnersMade, 1);

    // A call travels the socket, reaches the runner on the main queue and comes back.
    std::optional<std::expected<AgentBridgeResponse, AgentBridgeSocketError>> answer;
    // The client gets its own thread because the runner's work is queued to the main thread, which
    // must stay free to process it while the client waits.
    std::thread client([&] { answer = AgentBridgeClient::send({"read_text", {}}, path, 10); });
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    client.join();
    // A fresh runner has an empty capture history, so read_text without a path has nothing to
    // read. That reply is enough to prove the round trip.
    EXPECT_EQ(QString::fromStdString(answer->value().error.value_or("")), AgentToolRunner::noCaptureMessage);

    flip(false);
    EXPECT_FALSE(controller->isListening());
    EXPECT_FALSE(socketExists());
    EXPECT_TRUE(section->statusLabel()->isHidden());

    // After stop() the observer is gone, so turning the switch on still stores the setting but
    // opens nothing.
    controller->stop();
    flip(true);
    EXPECT_FALSE(socketExists());
}

TEST_F(AgentBridgeControllerTest, AFailedStartIsShownAndKeepsTheSwitchOn) {
    // A file name of 110 characters alone exceeds the room a Unix socket address has for a path,
    // 104 bytes on macOS and 108 on Linux, so the start fails wherever the temporary folder lies.
    path = folder.filePath(QString(110, u'x')).toStdString();
    controller->start([this] { return &host; });
    flip(true);
    EXPECT_FALSE(controller->isListening());
    EXPECT_TRUE(section->enabledSwitch()->isChecked());
    EXPECT_EQ(section->statusLabel()->text(), "Could not start: Zentrope's agent socket path is too long for this computer.");
    EXPECT_FALSE(section->statusLabel()->isHidden());
    // Switching off clears the stored error as well, so an old failure isn't shown for a bridge
    // nobody wants running.
    flip(false);
    EXPECT_FALSE(controller->startError());
}

TEST_F(AgentBridgeControllerTest, WithoutTheApplicationNothingListens) {
    // The setting is on before start(), so start() itself opens the socket without any
    // notification. When the host then disappears, closing takes a post, because the controller
    // looks the host up only during update().
    ZentropePreferencesStore(defaults).setAgentAccessEnabled(true);
    bool exists = true;
    controller->start([&]() -> ZentropeAutomationHost* { return exists ? &host : nullptr; });
    EXPECT_TRUE(controller->isListening());
    exists = false;
    AgentAccessNotification::post();
    EXPECT_FALSE(controller->isListening());
}

TEST_F(AgentBridgeControllerTest, SetupTexts) {
    // Inside single quotes a shell can't escape a quote, so the text is closed, an escaped quote
    // added and the text reopened: it's becomes it'\''s.
    EXPECT_EQ(AgentSetup::claudeCodeCommand("/opt/it's here/zentrope-mcp"),
              "claude mcp add zentrope -- '/opt/it'\\''s here/zentrope-mcp'");
    EXPECT_EQ(AgentSetup::jsonConfig("/usr/bin/zentrope-mcp"),
              "{\n  \"mcpServers\" : {\n    \"zentrope\" : {\n      \"command\" : \"/usr/bin/zentrope-mcp\"\n    }\n  }\n}");
    // The raw path is /a"b\c; JSON needs a backslash before both the quote and the backslash.
    EXPECT_TRUE(AgentSetup::jsonConfig("/a\"b\\c").contains("\"/a\\\"b\\\\c\""));
    EXPECT_TRUE(AgentSetup::helperPath().endsWith("/zentrope-mcp"));

    section->copyConfiguration();
    ASSERT_EQ(clipboard->items().size(), 1u);
    EXPECT_EQ(clipboard->items()[0].types(), QStringList{platform::ClipboardType::plainText});
    EXPECT_EQ(clipboard->items()[0].data(platform::ClipboardType::plainText),
              AgentSetup::jsonConfig("/opt/it's here/zentrope-mcp").toUtf8());
    section->copyClaudeCodeCommand();
    EXPECT_EQ(clipboard->items()[0].data(platform::ClipboardType::plainText),
              AgentSetup::claudeCodeCommand("/opt/it's here/zentrope-mcp").toUtf8());
    // Two equal entries, one for each of the copies above.
    EXPECT_EQ(toasts, (std::vector<std::pair<QString, double>>(2, {QStringLiteral("Setup copied"), 1.5})));
}

} // namespace
} // namespace zentrope
