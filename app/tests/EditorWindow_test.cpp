#include "Accessibility.h"
#include "DesktopTools.h"
#include "RedactionFixture.h"
#include "TestSupport.h"
#include "ZentropeProcess.h"

#include <QBuffer>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusPendingCall>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QUuid>


#include <gtest/gtest.h>

#include <csignal>

// The editor as a person meets it: an image opened over D-Bus, a rectangle drawn with the
// toolbar's tool, saved, undone and redone by key, and copied, which closes the window.

namespace {

using namespace zentrope::testing;
using namespace std::chrono_literals;

const QColor background(0x20, 0x90, 0x50);
const QColor corner(0x20, 0x30, 0xd0);
const QColor accent(242, 61, 61);

// 400 × 300 of one colour with a blue block in its top-left corner, so a flip or mirror shows.
QImage sourceImage() {
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(background);
    QPainter(&image).fillRect(0, 0, 60, 40, corner);
    return image;
}

QByteArray pngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool accessibilityBusAnswers() {
    const QDBusMessage call = QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().value(0).toString().isEmpty();
}

// The first element whose text matches, within the area when one is given.
zentrope::platform::AccessibleElementRef findTitled(const zentrope::platform::AccessibleElementRef& element,
                                                    const std::function<bool(const QString&)>& matches,
                                                    const std::optional<QRect>& within = std::nullopt, int depth = 0) {
    if (!element || depth > 30) return nullptr;
    const auto inside = [&] {
        if (!within) return true;
        const std::optional<QRect> frame = element->frame();
        return frame && within->contains(frame->center());
    };
    for (const std::optional<QString>& text : {element->title(), element->valueText(), element->descriptionText()})
        if (text && matches(*text) && inside()) return element;
    for (const auto& child : element->children())
        if (auto found = findTitled(child, matches, within, depth + 1)) return found;
    return nullptr;
}

QImage screen() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32); }

// Where the image's top-left blue block starts on the screen: the image is shown at 1:1.
std::optional<QPoint> imageOrigin(const QImage& shot) {
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixelColor(x, y) == corner && shot.pixelColor(x + 59, y + 39) == corner &&
                shot.pixelColor(x + 61, y + 41) == background)
                return QPoint(x, y);
    return std::nullopt;
}

bool near(const QColor& a, const QColor& b, int tolerance = 12) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

bool editorVisible() { return !run("xdotool", {"search", "--onlyvisible", "--name", "^Zentrope Editor$"}).trimmed().isEmpty(); }

class EditorWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
        if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "needs a session bus";
        if (!accessibilityBusAnswers()) {
            launcher.start("/usr/libexec/at-spi-bus-launcher", {"--launch-immediately"});
            if (!waitUntil(accessibilityBusAnswers, 5s)) GTEST_SKIP() << "no accessibility bus";
        }
        zentrope::platform::Accessibility::shared()->isTrusted(true);
        ASSERT_TRUE(QDir().mkpath(home.filePath("config/" ZENTROPE_BUNDLE_ID)));
        ASSERT_TRUE(QDir().mkpath(home.filePath("saved")));
        QFile defaults(home.filePath("config/" ZENTROPE_BUNDLE_ID "/defaults.json"));
        ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
        QJsonObject settings{{"zentrope.savedOutputFolder", home.filePath("saved")}};
        addSettings(settings);
        defaults.write(QJsonDocument(settings).toJson());
        defaults.close();

        process = std::make_unique<QProcess>();
        QProcessEnvironment environment = freshSession(home);
        environment.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        environment.insert("QT_ACCESSIBILITY", "1");
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral(ZENTROPE_PROGRAM), {});
        ASSERT_TRUE(process->waitForStarted(10000));
        ASSERT_TRUE(waitUntil(
            [] {
                QDBusInterface automation(ZENTROPE_BUNDLE_ID, "/com/zentrope/app", "com.zentrope.app.Automation");
                return automation.isValid() &&
                       automation.call("OpenInEditor", QByteArray("not an image")).type() == QDBusMessage::ErrorMessage;
            },
            30s));
    }
    void TearDown() override {
        if (process && process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(10000);
        }
        if (launcher.state() != QProcess::NotRunning) {
            launcher.terminate();
            launcher.waitForFinished();
        }
    }

    // Settings of a test's own, written before the program starts.
    virtual void addSettings(QJsonObject&) {}

    zentrope::platform::AccessibleElementRef element(const std::function<bool(const QString&)>& matches,
                                                     const std::optional<QRect>& within = std::nullopt) {
        return findTitled(zentrope::platform::Accessibility::shared()->application(process->processId()), matches, within);
    }

    // Clicks the element of that title, the first one within the area when one is given.
    void press(const QString& title, const std::optional<QRect>& within = std::nullopt) {
        zentrope::platform::AccessibleElementRef button;
        ASSERT_TRUE(waitUntil(
            [&] {
                button = element([&](const QString& name) { return name == title; }, within);
                return button && button->frame();
            },
            20s))
            << qPrintable(title) << " is not on the accessibility bus";
        const QPoint centre = button->frame()->center();
        xdotool({"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "1"});
    }

    // A rectangle from (100, 80) to (300, 220) of the image shown at `origin`, with the toolbar's tool.
    void drawRectangle(QPoint origin) {
        press("Rect");
        const QPoint from = origin + QPoint(100, 80), to = origin + QPoint(300, 220);
        xdotool({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1"});
        for (int step = 1; step <= 10; ++step) {
            const QPoint at = from + (to - from) * step / 10;
            xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
        }
        xdotool({"mouseup", "1"});
    }

    QTemporaryDir home;
    std::unique_ptr<QProcess> process;
    QProcess launcher;
};

TEST_F(EditorWindow, DrawsSavesUndoesRedoesAndCopiesTheEditedImage) {
    QDBusInterface automation(ZENTROPE_BUNDLE_ID, "/com/zentrope/app", "com.zentrope.app.Automation");
    const QDBusMessage opened = automation.call("OpenInEditor", pngOf(sourceImage()));
    ASSERT_NE(opened.type(), QDBusMessage::ErrorMessage) << qPrintable(opened.errorMessage());
    run("xdotool", {"search", "--sync", "--onlyvisible", "--name", "^Zentrope Editor$"});

    std::optional<QPoint> origin;
    ASSERT_TRUE(waitUntil([&] { return (origin = imageOrigin(screen())).has_value(); }, 20s)) << "the image is not shown 1:1";

    drawRectangle(*origin);
    // The rectangle's left edge, where the drag began; the middle stays the source.
    const QPoint edge = *origin + QPoint(100, 150), middle = *origin + QPoint(200, 150);
    ASSERT_TRUE(waitUntil([&] { return near(screen().pixelColor(edge), accent); }));

    press("Save edited image");
    const QString saved = home.filePath("saved/Zentrope Edited Capture.png");
    // The sheet opens with the name chosen in the remembered folder; Return saves.
    ASSERT_TRUE(waitUntil([] { return !run("xdotool", {"search", "--onlyvisible", "--name", "Save"}).trimmed().isEmpty(); },
                          20s));
    xdotool({"key", "Return"});
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(saved); }, 20s));
    QImage file;
    ASSERT_TRUE(waitUntil([&] { return !(file = QImage(saved)).isNull(); }));
    EXPECT_EQ(file.size(), QSize(400, 300));
    EXPECT_TRUE(near(file.pixelColor(100, 150), accent, 2));
    EXPECT_EQ(file.pixelColor(200, 150), background);
    EXPECT_EQ(file.pixelColor(10, 10), corner);
    EXPECT_EQ(file.pixelColor(390, 290), background);

    ASSERT_TRUE(waitUntil([] { return run("xdotool", {"search", "--onlyvisible", "--name", "Save"}).trimmed().isEmpty(); }));
    // The keys go to the editor once the window manager has handed it the focus back from the
    // closed sheet, which a busy machine does late.
    const QString editor = windowNamed("Zentrope Editor");
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == editor; }, 20s)) << describeDesktop();
    xdotool({"key", "ctrl+z"});
    EXPECT_TRUE(waitUntil([&] { return screen().pixelColor(edge) == background; })) << "undo removes the rectangle";
    xdotool({"key", "ctrl+y"});
    EXPECT_TRUE(waitUntil([&] { return near(screen().pixelColor(edge), accent); })) << "redo brings it back";
    EXPECT_EQ(screen().pixelColor(middle), background);

    xdotool({"key", "ctrl+c"});
    EXPECT_TRUE(waitUntil([] { return clipboardTargets() == QStringList{"image/png"}; }));
    EXPECT_TRUE(waitUntil([] { return !editorVisible(); })) << "copying closes the editor";
    const QImage copied = clipboardImage();
    EXPECT_EQ(copied.size(), QSize(400, 300));
    EXPECT_TRUE(near(copied.pixelColor(100, 150), accent, 2));

    // Show Preview brings up the edited result; its Edit reopens the same document, undo included.
    xdotool({"key", "ctrl+alt+0"});
    ASSERT_TRUE(waitUntil([] { return !run("xdotool", {"search", "--onlyvisible", "--name", "^Preview$"}).trimmed().isEmpty(); },
                          20s));
    press("Edit");
    ASSERT_TRUE(waitUntil(editorVisible, 20s));
    std::optional<QPoint> reopened;
    ASSERT_TRUE(waitUntil([&] { return (reopened = imageOrigin(screen())).has_value(); }, 20s));
    const QPoint reopenedEdge = *reopened + QPoint(100, 150);
    EXPECT_TRUE(waitUntil([&] { return near(screen().pixelColor(reopenedEdge), accent); })) << "the edit is back";
    xdotool({"key", "ctrl+z"});
    EXPECT_TRUE(waitUntil([&] { return screen().pixelColor(reopenedEdge) == background; })) << "and so is its undo";
}

// A second image while the editor holds marks that never left: an agent's is answered at once and
// waits in the Tiny Preview; its Edit asks the person. Keep Editing keeps the marks (the image waits
// again), Discard opens the image, and a quit during the question does not wait for an answer.
TEST_F(EditorWindow, ASecondImageAsksBeforeItReplacesUnsavedMarks) {
    QDBusInterface automation(ZENTROPE_BUNDLE_ID, "/com/zentrope/app", "com.zentrope.app.Automation");
    const QDBusMessage opened = automation.call("OpenInEditor", pngOf(sourceImage()));
    ASSERT_NE(opened.type(), QDBusMessage::ErrorMessage) << qPrintable(opened.errorMessage());
    run("xdotool", {"search", "--sync", "--onlyvisible", "--name", "^Zentrope Editor$"});
    std::optional<QPoint> origin;
    ASSERT_TRUE(waitUntil([&] { return (origin = imageOrigin(screen())).has_value(); }, 20s)) << "the image is not shown 1:1";
    drawRectangle(*origin);
    const QPoint edge = *origin + QPoint(100, 150), middle = *origin + QPoint(200, 150);
    ASSERT_TRUE(waitUntil([&] { return near(screen().pixelColor(edge), accent); }));

    QImage other(400, 300, QImage::Format_RGB32);
    other.fill(QColor(0xd0, 0x40, 0xc0));
    // The tray icon's window carries the program's name too: the question is known by its text.
    const auto questionShown = [&] {
        return element([](const QString& text) { return text == QLatin1String("Discard the marks in the Editor?"); }) != nullptr;
    };
    // The Tiny Preview's window when exactly one shows, else none.
    const auto previewWindow = [] {
        const QString found = QString::fromLatin1(run("xdotool", {"search", "--onlyvisible", "--name", "^Preview$"}).trimmed());
        return found.contains(u'\n') ? QString() : found;
    };
    const auto previewFrame = [&] {
        const QString preview = previewWindow();
        return preview.isEmpty() ? std::optional<QRect>() : std::optional(windowGeometry(preview));
    };
    // Without a tray the preview shows over the editor's image: it is moved aside to look.
    const auto marksKept = [&] {
        run("xdotool", {"windowmove", previewWindow(), "0", "0"});
        // Between the handles the rectangle shows when selected again.
        const QPoint between = *origin + QPoint(100, 115);
        EXPECT_TRUE(waitUntil([&] { return near(screen().pixelColor(between), accent); }, 20s)) << "the marks are kept";
    };
    // An agent's image is answered at once, without a question no one may be there to answer.
    const auto openForAnAgent = [&](const QImage& image) {
        const QDBusMessage waits = automation.call("OpenInEditor", pngOf(image));
        EXPECT_EQ(waits.type(), QDBusMessage::ErrorMessage);
        EXPECT_EQ(waits.errorMessage(), QStringLiteral("The Editor holds marks that have not been copied or saved, so the image "
                                                       "was not opened there. It waits in the Tiny Preview."));
        EXPECT_TRUE(waitUntil([&] { return previewFrame().has_value(); }, 20s)) << "the new image waits in the Tiny Preview";
        EXPECT_FALSE(questionShown());
        marksKept();
    };
    // The buttons are clicked where the accessibility bus shows them: a key could reach the
    // alert before the window manager has given it the focus.
    const auto editFromThePreview = [&] {
        const std::optional<QRect> preview = previewFrame();
        ASSERT_TRUE(preview);
        press(QStringLiteral("Edit"), preview);
        EXPECT_TRUE(waitUntil(questionShown, 20s)) << "no question before the marks are replaced";
    };
    openForAnAgent(other);
    editFromThePreview();
    press(QStringLiteral("Keep Editing"));
    EXPECT_TRUE(waitUntil([&] { return previewFrame().has_value() && !questionShown(); }, 20s))
        << "the new image waits in the Tiny Preview again";
    EXPECT_TRUE(editorVisible());
    marksKept();

    // Still unsaved, so asked again.
    editFromThePreview();
    press(QStringLiteral("Discard"));
    EXPECT_TRUE(waitUntil([&] { return screen().pixelColor(middle) == other.pixelColor(0, 0); }, 20s)) << "the new image is open";

    // A quit while the question is open ends the program at once.
    drawRectangle(*origin);
    ASSERT_TRUE(waitUntil([&] { return near(screen().pixelColor(edge), accent); }));
    openForAnAgent(sourceImage());
    editFromThePreview();
    zentrope::testing::signalProcess(*process, SIGTERM);
    // The same bound as any other quit of a sanitised build on a busy machine.
    ASSERT_TRUE(process->waitForFinished(20000));
    EXPECT_EQ(process->exitCode(), 0);
}

// Auto Redact on, with a custom rule that runs away on any line of text (stored as an older
// version kept it, before the rule check refused it): every scan of text fails.
class UnscannedCapture : public EditorWindow {
protected:
    void addSettings(QJsonObject& settings) override {
        const QByteArray rules = QStringLiteral(R"([{"id":"%1","name":"","pattern":"(.|.|.)*#$","isRegularExpression":true}])")
                                     .arg(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
                                     .toUtf8();
        settings.insert("zentrope.autoRedact.enabled", true);
        settings.insert("zentrope.redaction.customRules", QJsonObject{{"$data", QString::fromLatin1(rules.toBase64())}});
    }

    // A display capture asked for over the bus, which the failed scan keeps from the caller.
    void captureUnscanned(QDBusInterface& automation) {
        const QDBusMessage refused = automation.call("TakeScreenshot", QStringLiteral("fullDisplay"));
        EXPECT_TRUE(refused.errorMessage().startsWith(QStringLiteral("Auto Redact could not scan this capture")))
            << refused.errorMessage().toStdString();
    }

    // The editor that the Tiny Preview's Edit opens on a capture the failed scan kept in; none
    // unless it shows with the mark.
    QString editUnscanned(QDBusInterface& automation) {
        captureUnscanned(automation);
        const QString preview = awaitWindow(QStringLiteral("^Preview$"));
        if (preview.isEmpty()) return {};
        press(QStringLiteral("Edit"), windowGeometry(preview));
        return awaitWindow(QStringLiteral("^Zentrope Editor — Not scanned$"));
    }

    // Clicks into the transcript's text, which its heading shares its name with.
    void clickTranscript() {
        zentrope::platform::AccessibleElementRef text;
        const auto find = [](const auto& self, const zentrope::platform::AccessibleElementRef& element, int depth)
            -> zentrope::platform::AccessibleElementRef {
            if (!element || depth > 30) return nullptr;
            if (element->title() == QStringLiteral("Transcript") &&
                element->role() == zentrope::platform::AccessibleElement::textAreaRole)
                return element;
            for (const auto& child : element->children())
                if (auto found = self(self, child, depth + 1)) return found;
            return nullptr;
        };
        ASSERT_TRUE(waitUntil(
            [&] {
                text = find(find, zentrope::platform::Accessibility::shared()->application(process->processId()), 0);
                return text && text->frame();
            },
            20s))
            << "the transcript is not on the accessibility bus";
        const QPoint centre = text->frame()->center();
        xdotool({"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "1"});
    }

    bool questionShown() {
        return element([](const QString& text) { return text == QLatin1String("This capture was not scanned"); }) != nullptr;
    }

    // The one window of that name once it shows.
    static QString awaitWindow(const QString& pattern) {
        QString id;
        waitUntil([&] { return !(id = QString::fromLatin1(run("xdotool", {"search", "--onlyvisible", "--name", pattern}).trimmed())).isEmpty(); },
                  60s);
        return id.contains(u'\n') ? QString() : id;
    }

    // The key goes to the window once the window manager has given it the focus.
    static void pressKeyIn(const QString& window, const QString& key) {
        xdotool({"windowactivate", "--sync", window});
        waitUntil([&] { return activeWindow() == window; }, 5s);
        xdotool({"key", key});
    }
};

// The Tiny Preview marks a capture Auto Redact could not scan; its Edit opens the editor, which
// carries the mark: Ctrl+C there asks first, Cancel keeps the capture in, and only Use Unscanned
// Capture copies it. A second unscannable capture that arrives while the question is open is not
// let out by that answer: copying it asks again.
TEST_F(UnscannedCapture, TheEditorAsksBeforeAnUnscannedCaptureLeaves) {
    run("xclip", {"-selection", "clipboard", "-i", "/dev/null"});
    FindingsWindow fixture;
    ASSERT_TRUE(fixture.showForCapture());

    QDBusInterface automation(ZENTROPE_BUNDLE_ID, "/com/zentrope/app", "com.zentrope.app.Automation");
    automation.setTimeout(120000);
    const QString editor = editUnscanned(automation);
    ASSERT_FALSE(editor.isEmpty()) << "the editor does not show the mark";

    pressKeyIn(editor, QStringLiteral("ctrl+c"));
    ASSERT_TRUE(waitUntil([&] { return questionShown(); }, 20s)) << "Ctrl+C in the editor asked nothing";
    EXPECT_FALSE(clipboardTargets().contains("image/png"));
    press(QStringLiteral("Cancel"));
    EXPECT_TRUE(waitUntil([&] { return !questionShown(); }, 20s));
    spinEventLoop(1s);
    EXPECT_FALSE(clipboardTargets().contains("image/png")) << "Cancel let the capture out";

    pressKeyIn(editor, QStringLiteral("ctrl+c"));
    ASSERT_TRUE(waitUntil([&] { return questionShown(); }, 20s));
    // Meanwhile a second capture that cannot be scanned either.
    QDBusPendingCall second = automation.asyncCall("TakeScreenshot", QStringLiteral("fullDisplay"));
    ASSERT_TRUE(waitUntil([&] { return second.isFinished(); }, 120s));
    EXPECT_TRUE(second.isError());
    press(QStringLiteral("Use Unscanned Capture"));
    EXPECT_EQ(awaitClipboardImage([](const QImage& image) { return !image.isNull(); }).size(), displaySize());

    // The second capture waits in the Tiny Preview; the answer about the first does not cover it.
    const QString secondPreview = awaitWindow(QStringLiteral("^Preview$"));
    ASSERT_FALSE(secondPreview.isEmpty());
    EXPECT_TRUE(waitUntil([&] { return !questionShown(); }, 20s));
    pressKeyIn(secondPreview, QStringLiteral("ctrl+c"));
    EXPECT_TRUE(waitUntil([&] { return questionShown(); }, 20s)) << "the second capture left on the first one's answer";
    press(QStringLiteral("Cancel"));
    EXPECT_TRUE(waitUntil([&] { return !questionShown(); }, 20s));
}

// The text read from a capture Auto Redact could not scan is the capture's: selecting the
// transcript and pressing Ctrl+C asks first, and neither Cancel nor the selection itself lets the
// text out; Use Unscanned Capture copies it.
TEST_F(UnscannedCapture, TheTranscriptOfAnUnscannedCaptureAsksBeforeItsTextLeaves) {
    for (const char* selection : {"clipboard", "primary"}) run("xclip", {"-selection", selection, "-i", "/dev/null"});
    // Both start empty: any text there came from the transcript.
    const auto leftIn = [](const char* selection) { return !run("xclip", {"-selection", selection, "-o"}).trimmed().isEmpty(); };
    FindingsWindow fixture;
    ASSERT_TRUE(fixture.showForCapture());

    QDBusInterface automation(ZENTROPE_BUNDLE_ID, "/com/zentrope/app", "com.zentrope.app.Automation");
    automation.setTimeout(120000);
    const QString editor = editUnscanned(automation);
    ASSERT_FALSE(editor.isEmpty());
    press(QStringLiteral("Recognise text, QR, or payment card"));
    // The transcript's count shows once the text was read.
    const QRegularExpression lineCount(QStringLiteral("^[0-9]+ lines?$"));
    ASSERT_TRUE(waitUntil([&] { return element([&](const QString& name) { return lineCount.match(name).hasMatch(); }) != nullptr; }, 60s))
        << "the recognition found no text";
    clickTranscript();
    xdotool({"key", "ctrl+a"});
    spinEventLoop(1s);
    EXPECT_FALSE(leftIn("primary")) << "the selection let the text out";

    xdotool({"key", "ctrl+c"});
    ASSERT_TRUE(waitUntil([&] { return questionShown(); }, 20s)) << "Ctrl+C in the transcript asked nothing";
    press(QStringLiteral("Cancel"));
    EXPECT_TRUE(waitUntil([&] { return !questionShown(); }, 20s));
    spinEventLoop(1s);
    EXPECT_FALSE(leftIn("clipboard")) << "Cancel let the text out";

    clickTranscript();
    xdotool({"key", "ctrl+a", "ctrl+c"});
    ASSERT_TRUE(waitUntil([&] { return questionShown(); }, 20s));
    press(QStringLiteral("Use Unscanned Capture"));
    EXPECT_TRUE(waitUntil([&] { return leftIn("clipboard"); }, 20s)) << "the text was not copied once let go";
}

} // namespace
