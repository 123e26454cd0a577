/*
 * Runs the four automation actions against fakes for the application, the text reader and the
 * redaction, and checks what each caller is told and what is counted as use. A request enters
 * through the automation object, image data is decoded off the main thread, and the answer lands
 * in an optional that the test polls while the event loop turns. The fakes record their arguments
 * and return answers set beforehand. Preferences live in memory and are replaced before each test,
 * so no stored setting leaks from one test into another.
 */
#include "ZentropeAutomation.h"

#include "Dispatch.h"
#include "MemoryUserDefaults.h"
#include "TemporaryCaptureStore.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>

namespace zentrope {
namespace {

using ImageResult = std::expected<ZentropeAutomationImage, ZentropeAutomationError>;
using TextResult = std::expected<QString, ZentropeAutomationError>;
using OpenResult = std::expected<void, ZentropeAutomationError>;

// The uneven size of 8 by 5 lets the editor test recognise this image and would expose swapped
// sides.
QByteArray pngBytes() {
    QImage image(8, 5, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

// Stands in for the running application. Captures are held open until a test completes them,
// whereas opening an image answers within the call, so the two paths differ in who decides when
// the caller hears back.
struct FakeApplication : ZentropeAutomationHost {
    bool enabled = true;
    // Each entry pairs the requested type with the flag saying whether the capture records usage.
    std::vector<std::pair<ZentropeAutomationCaptureType, bool>> started;
    // Kept so that a test can finish the capture itself; a second request would replace it.
    AutomationCaptureRequest::Completion pendingCompletion;
    std::vector<ActiveCapture> opened;
    QStringList counted;

    bool captureActionsEnabled() const override { return enabled; }
    void startAutomationCapture(ZentropeAutomationCaptureType type, bool records,
                                AutomationCaptureRequest::Completion completion) override {
        started.emplace_back(type, records);
        pendingCompletion = std::move(completion);
    }
    // What the application answers an image it was given; by default it opened.
    std::expected<void, ZentropeAutomationError> openAnswer;
    void openImportedImage(const ActiveCapture& capture,
                           std::function<void(std::expected<void, ZentropeAutomationError>)> onOpened) override {
        // Recorded before answering, so an image counts as handed over even when the answer is a
        // failure.
        opened.push_back(capture);
        onOpened(openAnswer);
    }
    void countUsage(const QString& feature) override { counted.append(feature); }
};

// Answers on a later main-queue turn, as recognition does.
struct FakeTextReader : ZentropeAutomationTextReader {
    std::expected<QString, QString> answer = QStringLiteral("Card •••• 4242");
    mutable QString language;

    void recognise(ImageRef, const QString& asked, Completion completion) const override {
        language = asked;
        // The answer is copied when asked, so changing it afterwards does not alter a reading
        // already on its way.
        platform::mainAsync([completion, answer = answer] { completion(answer); });
    }
};

struct FakeRedaction : ZentropeAutomationRedaction {
    // An empty list is a successful scan that found nothing; tests replace it with findings or
    // with a failure text.
    std::expected<Findings, QString> scan = Findings{};
    // These stay unset until the matching method runs, so a test can tell an argument that was
    // passed from a step that was skipped.
    mutable std::optional<QString> language;
    mutable std::optional<PrivateHandoffDetection> detection;
    mutable std::optional<RedactionStyle> style;

    std::expected<Findings, QString> scanSynchronously(const ImageRef&, const QString& asked,
                                                       const PrivateHandoffDetection& askedDetection) const override {
        language = asked;
        detection = askedDetection;
        return scan;
    }
    std::optional<ActiveCapture> redactedCapture(const ActiveCapture& capture, const Findings&, RedactionStyle asked) const override {
        style = asked;
        // The capture comes back unchanged because these tests look at the settings and the file
        // name, not at the pixels.
        return capture;
    }
};

struct ZentropeAutomationTest : ::testing::Test {
    // Runs after the members are built, so the automation object already exists when the standard
    // defaults are replaced.
    void SetUp() override { platform::UserDefaults::setStandard(std::make_shared<platform::MemoryUserDefaults>()); }

    FakeApplication application;
    std::shared_ptr<FakeTextReader> reader = std::make_shared<FakeTextReader>();
    std::shared_ptr<FakeRedaction> redaction = std::make_shared<FakeRedaction>();
    // Declared last because members are initialised in order and this one takes the application's
    // address and copies of both pointers.
    ZentropeAutomation automation{&application, {reader, redaction}};

    // Waits until the callback has filled the slot. On a timeout the expectation fails and an
    // error result is returned in place of reading an empty optional, so the test can go on to
    // report. It serves all three result types because they share one error type.
    template <typename Result>
    static Result awaited(std::optional<Result>& slot) {
        EXPECT_TRUE(testing::waitUntil([&] { return slot.has_value(); }));
        return slot.value_or(std::unexpected(ZentropeAutomationError::failed(QStringLiteral("no answer"))));
    }
};

TEST_F(ZentropeAutomationTest, withoutTheApplicationEveryActionIsUnavailable) {
    ZentropeAutomation absent(nullptr, {reader, redaction});
    std::optional<ImageResult> screenshot;
    std::optional<TextResult> text;
    std::optional<ImageResult> redacted;
    std::optional<OpenResult> opened;
    absent.takeScreenshot(ZentropeAutomationCaptureType::area, [&](ImageResult result) { screenshot = result; });
    absent.extractText(pngBytes(), [&](TextResult result) { text = result; });
    absent.redactImage(pngBytes(), std::nullopt, [&](ImageResult result) { redacted = result; });
    const auto unavailable = ZentropeAutomationError::unavailable();
    // Read without waiting: with no application the refusal arrives inside the call, before any
    // image data is decoded in the background.
    EXPECT_EQ(screenshot->error(), unavailable);
    EXPECT_EQ(text->error(), unavailable);
    EXPECT_EQ(redacted->error(), unavailable);
    absent.openInEditor(pngBytes(), [&](OpenResult result) { opened = result; });
    EXPECT_EQ(opened->error(), unavailable);
}

TEST_F(ZentropeAutomationTest, aScreenshotLeavesARequestCountedAsShortcutsUseAndPassesItsAnswerOn) {
    std::optional<ImageResult> answer;
    automation.takeScreenshot(ZentropeAutomationCaptureType::window, [&](ImageResult result) { answer = result; });
    ASSERT_EQ(application.started.size(), 1u);
    EXPECT_EQ(application.started[0], std::pair(ZentropeAutomationCaptureType::window, true));
    // Nothing is answered yet because the application still holds the completion; the caller hears
    // only once that is run below.
    EXPECT_FALSE(answer);

    application.pendingCompletion(std::unexpected(ZentropeAutomationError::cancelled()));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->error().localizedDescription(), "The capture was cancelled.");
}

TEST_F(ZentropeAutomationTest, extractedTextIsTheReadersTextReadInTheStoredLanguageAndCountsOnce) {
    auto defaults = std::make_shared<platform::MemoryUserDefaults>();
    defaults->setValue(ZentropePreferencesStore::ocrLanguageKey, QStringLiteral("fr-FR"));
    // Replaced after the automation object was built, so the language has to be looked up when the
    // action runs and not when the object is created.
    platform::UserDefaults::setStandard(defaults);
    std::optional<TextResult> answer;
    automation.extractText(pngBytes(), [&](TextResult result) { answer = result; });
    // The callback may not run inside the call, even though the reader's answer is already known.
    EXPECT_FALSE(answer);
    EXPECT_EQ(awaited(answer), TextResult(QStringLiteral("Card •••• 4242")));
    EXPECT_EQ(reader->language, "fr-FR");
    EXPECT_EQ(application.counted, QStringList{"shortcuts"});
}

TEST_F(ZentropeAutomationTest, extractTextFailuresCountNothing) {
    struct Case {
        const char* name;
        QByteArray data;
        std::expected<QString, QString> reading;
        ZentropeAutomationError expected;
    };
    // The first case fails in decoding, so its reading is marked as unused. The second decodes
    // properly and carries the reader's text unchanged into the error.
    const Case cases[] = {
        {"no image", QByteArray("words"), QStringLiteral("unused"),
         ZentropeAutomationError::unreadableImage(QStringLiteral("Zentrope does not support that image format."))},
        {"reading failed", pngBytes(), std::unexpected(QStringLiteral("Zentrope could not recognise this capture: busy")),
         ZentropeAutomationError::failed(QStringLiteral("Zentrope could not recognise this capture: busy"))},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        reader->answer = item.reading;
        std::optional<TextResult> answer;
        automation.extractText(item.data, [&](TextResult result) { answer = result; });
        EXPECT_EQ(awaited(answer), TextResult(std::unexpected(item.expected)));
    }
    // Checked after the loop, so it covers both failures at once.
    EXPECT_TRUE(application.counted.isEmpty());
}

TEST_F(ZentropeAutomationTest, redactionScansWithTheGivenSettingsOffTheMainThreadAndNamesTheResult) {
    auto defaults = std::make_shared<platform::MemoryUserDefaults>();
    defaults->setValue(ZentropePreferencesStore::ocrLanguageKey, QStringLiteral("de-DE"));
    defaults->setValue(ZentropePreferencesStore::redactionStyleKey, QStringLiteral("pixelated"));
    defaults->setValue(ZentropePreferencesStore::detectsFacesKey, true);
    // Handed to the call directly while the standard defaults stay empty, so "de-DE", the face
    // setting and the style can only have come from these preferences.
    const ZentropePreferencesStore preferences(defaults);
    // One finding is needed for the style check: with none, the capture's own PNG is returned and
    // the drawing that receives the style is not called.
    redaction->scan = ZentropeAutomationRedaction::Findings{Rect(1, 1, 3, 2)};

    std::optional<ImageResult> answer;
    automation.redactImage(pngBytes(), QStringLiteral("Receipt.jpeg"), preferences, [&](ImageResult result) { answer = result; });
    EXPECT_FALSE(answer);
    const ImageResult result = awaited(answer);
    // Asserted before the recorded settings are read, because the detection is unset unless the
    // scan ran.
    ASSERT_TRUE(result) << result.error().localizedDescription().toStdString();
    EXPECT_EQ(result->fileName, "Receipt.png");
    EXPECT_EQ(redaction->language, "de-DE");
    EXPECT_TRUE(redaction->detection->detectsFaces);
    EXPECT_EQ(redaction->style, RedactionStyle::pixelated);
    EXPECT_EQ(application.counted, QStringList{"shortcuts"});
}

TEST_F(ZentropeAutomationTest, anImageThatCannotBeScreenedIsNeverReturned) {
    const ZentropePreferencesStore preferences(std::make_shared<platform::MemoryUserDefaults>());
    // The caller hears which custom rule stopped the scan, as the toast says it.
    const QString reason =
        QStringLiteral("Zentrope could not scan this capture: The custom rule “AB” took too long to search this capture.");
    redaction->scan = std::unexpected(reason);
    std::optional<ImageResult> failedScan;
    automation.redactImage(pngBytes(), std::nullopt, preferences, [&](ImageResult result) { failedScan = result; });
    // The scan's own text is kept whole and a sentence is added, so the caller learns both the
    // cause and that no image came back.
    EXPECT_EQ(awaited(failedScan).error().localizedDescription(), reason + QStringLiteral(" Nothing was returned."));

    // With no redaction plugged in, the request fails as not scanned, without a detailed reason,
    // and the image is withheld.
    ZentropeAutomation withoutRedaction(&application, {reader, nullptr});
    std::optional<ImageResult> unscreened;
    withoutRedaction.redactImage(pngBytes(), std::nullopt, preferences, [&](ImageResult result) { unscreened = result; });
    EXPECT_EQ(awaited(unscreened).error(), ZentropeAutomationError::scanFailed());
    EXPECT_TRUE(application.counted.isEmpty());
}

TEST_F(ZentropeAutomationTest, openingInTheEditorIsRefusedWhileACaptureRunsAndCountsWhenItOpens) {
    // Each call has its own slot and waits for it, so an answer from one attempt cannot be
    // mistaken for that of the next.
    const auto open = [&](const QByteArray& data) {
        std::optional<OpenResult> answer;
        automation.openInEditor(data, [&](OpenResult result) { answer = result; });
        return awaited(answer);
    };
    application.enabled = false;
    EXPECT_EQ(open(pngBytes()).error(), ZentropeAutomationError::busy());
    EXPECT_TRUE(application.opened.empty());

    application.enabled = true;
    // Only the kind is compared here; the wording is covered by the text extraction cases.
    EXPECT_EQ(open(QByteArray("words")).error().kind(), ZentropeAutomationError::Kind::unreadableImage);
    ASSERT_TRUE(open(pngBytes()));
    ASSERT_EQ(application.opened.size(), 1u);
    EXPECT_EQ(application.opened[0].image()->size(), QSize(8, 5));
    // One entry after three attempts: the busy refusal and the unreadable data added nothing, and
    // only the successful opening was counted.
    EXPECT_EQ(application.counted, QStringList{"shortcuts"});

    // An image that could not be staged on disk, or that waits for the person, is told as it is.
    for (const ZentropeAutomationError& failure :
         {ZentropeAutomationError::notStaged({false, EROFS, QStringLiteral("Read-only file system")}), ZentropeAutomationError::editorHoldsMarks()}) {
        // The application's error must reach the caller as it was given, not be folded into a
        // general failure.
        application.openAnswer = std::unexpected(failure);
        EXPECT_EQ(open(pngBytes()).error(), failure);
    }
}

// Image data from a caller is decoded off the main thread: the answer never comes inline.
TEST_F(ZentropeAutomationTest, imageDataIsDecodedOffTheMainThread) {
    std::optional<OpenResult> answer;
    automation.openInEditor(pngBytes(), [&](OpenResult result) { answer = result; });
    EXPECT_FALSE(answer);
    EXPECT_TRUE(application.opened.empty());
    // Waiting is also needed for lifetime: the callback writes to a local by reference, so the
    // test must not return before it has run.
    EXPECT_TRUE(awaited(answer));
}

} // namespace
} // namespace zentrope
