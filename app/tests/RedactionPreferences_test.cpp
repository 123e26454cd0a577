#include "DesktopTools.h"
#include "RedactionFixture.h"
#include "TestSupport.h"
#include "ZentropeProcess.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>

// The Redaction tab used as a person would: opened from the tray, its switches clicked and a
// rule added through its form; the stored settings then decide what Redact Image covers.

namespace {

using namespace zentrope::testing;
using namespace std::chrono_literals;

const QString serviceName = QStringLiteral(ZENTROPE_BUNDLE_ID);

QJsonObject storedDefaults(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

TEST(RedactionPreferences, SwitchesAndARuleAddedInThePaneAreStoredAndRedactImageCoversTheRule) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X server";
    if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "needs a session bus";
    QProcess tray;
    if (!startTray(tray)) GTEST_SKIP() << "trayer is not installed";
    QTemporaryDir home;
    const QString defaultsPath = home.filePath("config/" ZENTROPE_BUNDLE_ID "/defaults.json");
    std::unique_ptr<QProcess> process = startZentrope(home);
    ASSERT_TRUE(process);
    ASSERT_TRUE(waitUntilAnswering());

    // The tray holds Zentrope's icon alone; its menu's third item from the end is Preferences.
    ASSERT_TRUE(openTrayMenu(process->processId()));
    xdotool({"key", "Up", "Up", "Up", "Return"});
    QString preferences;
    ASSERT_TRUE(waitUntil([&] { return !(preferences = visibleWindowNamed("Zentrope Preferences")).isEmpty(); }, 10s));
    xdotool({"windowactivate", "--sync", preferences});

    // The pane's places at the window's fixed width: the fourth tab, then the Auto Redact and
    // secrets switches at the right end of their rows, and Add Rule… in the custom rules.
    const int generalHeight = windowGeometry(preferences).height();
    clickInWindow(preferences, {251, 27});
    ASSERT_TRUE(waitUntil([&] { return windowGeometry(preferences).height() != generalHeight; }, 10s))
        << "the Redaction tab fits the window to its own height";
    clickInWindow(preferences, {540, 122});
    ASSERT_TRUE(waitUntil([&] { return storedDefaults(defaultsPath).value("zentrope.autoRedact.enabled") == true; }, 10s));
    clickInWindow(preferences, {540, 213});
    ASSERT_TRUE(waitUntil([&] { return storedDefaults(defaultsPath).value("zentrope.redaction.detectsSecrets") == false; }, 10s));

    const QSet<QString> withoutForm = visibleWindows(process->processId());
    clickInWindow(preferences, {507, 431});
    // The form's alert is the new window, and it has the keyboard.
    ASSERT_TRUE(waitUntil([&] {
        const QSet<QString> added = visibleWindows(process->processId()) - withoutForm;
        return added.contains(activeWindow());
    }, 10s));
    // Its first field takes the typing: name, pattern, the regular-expression box, Add.
    xdotool({"type", "--delay", "20", "ACME"});
    xdotool({"key", "Tab"});
    xdotool({"type", "--delay", "20", "ACME-[0-9]{6}"});
    xdotool({"key", "Tab", "space", "Return"});
    QByteArray rules;
    ASSERT_TRUE(waitUntil([&] {
        rules = QByteArray::fromBase64(storedDefaults(defaultsPath)
                                           .value("zentrope.redaction.customRules").toObject()
                                           .value("$data").toString().toLatin1());
        return !rules.isEmpty();
    }, 10s));
    // Compact JSON, one rule, its id an upper-case UUID.
    EXPECT_EQ(QJsonDocument::fromJson(rules).toJson(QJsonDocument::Compact), rules);
    const QJsonObject rule = QJsonDocument::fromJson(rules).array().at(0).toObject();
    EXPECT_EQ(QJsonDocument::fromJson(rules).array().size(), 1);
    EXPECT_EQ(rule.value("name").toString(), QStringLiteral("ACME"));
    EXPECT_EQ(rule.value("pattern").toString(), QStringLiteral("ACME-[0-9]{6}"));
    EXPECT_EQ(rule.value("isRegularExpression"), true);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"))
                    .match(rule.value("id").toString()).hasMatch())
        << rule.value("id").toString().toStdString();

    QDBusMessage call = QDBusMessage::createMethodCall(serviceName, "/com/zentrope/app", "com.zentrope.app.Automation",
                                                       "RedactImage");
    call << redactionFixturePNG() << QStringLiteral("Order.png");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 120000);
    zentrope::testing::signalProcess(*process, SIGTERM);
    process->waitForFinished(20000);
    tray.terminate();
    tray.waitForFinished();
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    const QImage redacted = QImage::fromData(reply.arguments().at(0).toByteArray(), "PNG");
    ASSERT_EQ(redacted.size(), QSize(700, 200));
    EXPECT_FALSE(hasInk(redacted, orderTop, orderBottom, orderNumberLeft())) << "ACME-123456 still shows";
    EXPECT_FALSE(hasInk(redacted, emailTop, emailBottom));
    EXPECT_EQ(redacted.pixelColor(690, 100), QColor(Qt::white));
}
