/*
 * Drives one controller through whole runs with everything around it faked. A run takes the order
 * translate(), readText(), awaitBatch(), then an answer from the engine, and it stays waiting
 * wherever a test stops. Text reads are stored with their completions, so a test can finish one
 * late or not at all, and the trail's clock is a number the test moves by hand. Results are judged
 * by the notices, the progress takedowns, the counted uses, the trail entries and the session's
 * annotations.
 */
#include "EditorTranslateController.h"

#include "ActiveCapture.h"
#include "EditSession.h"
#include "FakeLanguageRecognizer.h"
#include "FakeTranslator.h"
#include "MemoryClipboard.h"
#include "TestSupport.h"
#include "TranslationSessionHost.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace Qt::StringLiterals;

using namespace zentrope;

namespace {

// The default size matches the Size{400, 300} of the text indexes and the "400x300 px" expected in
// the trail.
QImage white(int width = 400, int height = 300)
{
    // A QImage built from a size has uninitialised pixels, so it must be filled before use.
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// Two lines with a gap of 70 between them (y 130 to 200) against a height of 30, so they stay two
// separate blocks. The greater y is the higher line.
EditorTextIndex spanishIndex()
{
    return EditorTextIndex({EditorTextLine(u"Hola mundo"_s, Rect(20, 200, 200, 30)),
                            EditorTextLine(u"Adi\u00F3s amigos"_s, Rect(20, 100, 200, 30))},
                           Size{400, 300});
}

class EditorTranslateControllerTest : public ::testing::Test {
protected:
    // The answers are keyed by the exact text. Each block has an entry and so does the text of
    // both joined by a newline; a text without an entry counts as not identified.
    void SetUp() override
    {
        recognizer->answers = {
            {u"Hola mundo"_s, {u"es"_s, 0.9}},
            {u"Adi\u00F3s amigos"_s, {u"es"_s, 0.9}},
            {u"Hola mundo\nAdi\u00F3s amigos"_s, {u"es"_s, 0.95}},
        };
        // The recognizer is shared by the whole process, so TearDown() has to take this one out
        // again.
        platform::LanguageRecognizer::setShared(recognizer);
        // Only stores the read. Keeping the completion lets a test deliver the text after a
        // cancel, a newer run or a timeout.
        controller.indexer = [this](ImageRef image, const QString& language, EditorTranslateController::IndexCompletion done) {
            reads.push_back({std::move(image), language, std::move(done)});
        };
        controller.language = [] { return u"es-ES"_s; };
        controller.showNotice = [this](const QString& text) { notices.append(text); };
        // The returned function counts instead of setting a flag, so a notice taken down twice
        // would show as 2.
        controller.showProgress = [this](const QString& text) -> std::function<void()> {
            progress.append(text);
            return [this] { ++progressClosed; };
        };
        controller.countUsage = [this](const QString& feature) { counted.append(feature); };
        // Reads the member at each call, so adding to now ages the running stage at once.
        controller.clock = [this] { return now; };
        // The checks run on real time, every 10 ms, while the budgets are measured on the fake
        // clock. A test therefore moves now and then spins the event loop to let a check happen.
        controller.watchdogInterval = 0.01;
        controller.setSession(&session);
    }

    void TearDown() override { platform::LanguageRecognizer::setShared(nullptr); }

    // Completes the latest text read and waits until the batch reaches the engine.
    void readText(const std::optional<EditorTextIndex>& index = spanishIndex())
    {
        reads.back().done(index);
    }
    // False when no batch arrived in time, so callers assert on it before they touch pending().
    bool awaitBatch()
    {
        return zentrope::testing::waitUntil([this] { return engine->pending().has_value(); });
    }
    // One "stage: detail" string per entry of the latest trail. An entry without detail keeps the
    // colon and space, as in "choosing models: ".
    QStringList trailDetails() const
    {
        QStringList details;
        for (const auto& entry : controller.trail()->entries()) details.append(rawValue(entry.stage) + u": "_s + entry.detail);
        return details;
    }

    struct Read {
        ImageRef image;
        QString language;
        EditorTranslateController::IndexCompletion done;
    };

    std::shared_ptr<platform::FakeLanguageRecognizer> recognizer = std::make_shared<platform::FakeLanguageRecognizer>();
    // Must stay declared before the controller, whose initialiser hands it to the session host.
    std::shared_ptr<platform::FakeTranslator> engine = std::make_shared<platform::FakeTranslator>();
    EditorTranslateController controller{std::make_shared<TranslationSessionHost>(nullptr, engine)};
    EditSession session{ActiveCapture(makeImageRef(white()))};
    std::vector<Read> reads;
    QStringList notices;
    QStringList progress;
    int progressClosed = 0;
    QStringList counted;
    // Seconds. The start value is arbitrary, as the tests only use differences.
    double now = 100;
};

} // namespace

// Follows a run from start to undo, with the state checked both while it runs and after it has
// ended.
TEST_F(EditorTranslateControllerTest, ASuccessfulRunPlacesTheTranslationsInOneStep)
{
    int refreshes = 0;
    controller.onAnnotationsAdded = [&] { ++refreshes; };
    controller.translate(u"en"_s);
    EXPECT_TRUE(controller.isRunning());
    EXPECT_EQ(controller.runImage(), session.image());
    EXPECT_EQ(TranslateRunTrail::latest(), controller.trail());
    ASSERT_EQ(reads.size(), 1u);
    // No sources were set on the engine, so the read falls back to the recognition language.
    EXPECT_EQ(reads[0].language, u"es-ES"_s);
    readText();
    ASSERT_TRUE(awaitBatch());
    EXPECT_EQ(engine->pending()->requests.size(), 2u);
    engine->start();
    engine->answerEach([](const QString& text) { return text == u"Hola mundo"_s ? u"Hello world"_s : u"Goodbye friends"_s; });

    EXPECT_FALSE(controller.isRunning());
    EXPECT_EQ(controller.runImage(), nullptr);
    EXPECT_EQ(notices, QStringList{u"Translated 2 blocks from Spanish to English"_s});
    EXPECT_EQ(progress, QStringList{u"Translating\u2026"_s});
    EXPECT_EQ(progressClosed, 1);
    EXPECT_EQ(counted, QStringList{u"translate"_s});
    // One refresh for two annotations: the owner is told once per run, not once per block.
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(trailDetails(), (QStringList{u"reading text: 400x300 px"_s, u"grouping text: 2 lines"_s,
                                           u"choosing models: "_s, u"choosing models: single engine"_s,
                                           u"starting session: "_s, u"translating: 2 blocks"_s,
                                           u"finished: translated 2 blocks"_s}));
    ASSERT_EQ(session.annotations().size(), 2u);
    EXPECT_TRUE(controller.hasTranslation());
    // A single undo has to remove both annotations, which proves they were added as one step.
    EXPECT_TRUE(session.undo());
    EXPECT_TRUE(session.annotations().empty());
}

// Covers which languages a read asks for, and how the installed sources settle the language of
// text too short to identify reliably.
TEST_F(EditorTranslateControllerTest, TextIsReadInThePairsSourcesAndShortTextGoesToAnInstalledPair)
{
    EXPECT_EQ(EditorTranslateController::readingLanguages({}, u"en-US"_s), u"en-US"_s);
    // Four sources are cut to the first three in the given order, so "de" is dropped.
    EXPECT_EQ(EditorTranslateController::readingLanguages({u"en"_s, u"fr"_s, u"pt"_s, u"de"_s}, u"en-US"_s),
              u"en+fr+pt"_s);

    engine->sources = {{u"en"_s, {u"es"_s}}};
    // Unhinted, the words look like "gl" and "pt", neither of which is an installed source. Only
    // the hinted answer below names "es", and the batch must use that one.
    recognizer->answers = {{u"Cancelar\nBuscar"_s, {u"gl"_s, 0.94}}, {u"Cancelar"_s, {u"gl"_s, 0.9}},
                           {u"Buscar"_s, {u"pt"_s, 0.87}}};
    recognizer->hintedAnswers = {{u"Cancelar\nBuscar"_s, {u"es"_s, 0.94}}};
    controller.translate(u"en"_s);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].language, u"es"_s) << "read with the source's data, not the recognition language";
    readText(EditorTextIndex({EditorTextLine(u"Cancelar"_s, Rect(20, 200, 120, 30)),
                              EditorTextLine(u"Buscar"_s, Rect(20, 100, 120, 30))},
                             Size{400, 300}));
    ASSERT_TRUE(awaitBatch());
    EXPECT_EQ(engine->pending()->source, u"es"_s);
    EXPECT_EQ(engine->pending()->requests.size(), 2u);

    // Short text that reads as the target and no other pair: nothing to do, said plainly.
    engine->sources = {{u"es"_s, {u"en"_s, u"fr"_s}}};
    // "Cancel" is taken for the target language itself, and no hinted answer points to "en" or
    // "fr".
    recognizer->answers = {{u"Cancel"_s, {u"es"_s, 0.9}}};
    notices.clear();
    // The first run still has its batch at the engine; this start cancels it.
    controller.translate(u"es"_s);
    EXPECT_EQ(reads.back().language, u"en+fr"_s);
    readText(EditorTextIndex({EditorTextLine(u"Cancel"_s, Rect(20, 200, 120, 30))}, Size{400, 300}));
    EXPECT_EQ(notices, QStringList{u"There is no text to translate in this capture."_s});
    // The notice is the same as for a capture without text, so only the trail tells the two
    // outcomes apart.
    EXPECT_EQ(trailDetails().constLast(), u"finished: already in target"_s);
}

// Runs a table of failures on the same controller and session, so it also shows that a failed run
// does not hinder the next one.
TEST_F(EditorTranslateControllerTest, EveryFailureEndsWithItsNoticeAndLeavesTheCaptureAlone)
{
    struct Case {
        const char* what;
        std::function<void()> drive;
        QString notice;
        QString outcome;
    };
    // An ASSERT in a lambda leaves only the lambda, so the checks in the loop below still run
    // after a failed wait.
    const auto answerIdentically = [this] {
        readText();
        ASSERT_TRUE(awaitBatch());
        // The added space is trimmed before the comparison, so each translation equals its source
        // and is skipped.
        engine->answerEach([](const QString& text) { return u" "_s + text; });
    };
    const auto unsupported = [this] {
        readText();
        ASSERT_TRUE(awaitBatch());
        engine->answer(std::unexpected(platform::TranslatorError{platform::TranslatorError::Code::unsupportedLanguagePairing, {}}));
    };
    const auto refused = [this] {
        // Blocks lying under a redaction get no translation, so nothing is placed.
        session.add(EditorAnnotation::Redact{Rect(0, 0, 400, 300)});
        readText();
        ASSERT_TRUE(awaitBatch());
        engine->answerEach([](const QString&) { return u"Hello"_s; });
    };
    // The order matters: the redaction added by one case stays in the session for the cases after
    // it. The unsupported pair may follow because its error ends the run before anything is
    // placed. "Xyzzy" has no recognizer answer, which makes its language unknown.
    const Case cases[] = {
        {"text not read", [this] { readText(std::nullopt); },
         u"Zentrope could not read the text in this capture."_s, u"finished: text read failed"_s},
        {"no letters", [this] { readText(EditorTextIndex({EditorTextLine(u"2024-05-01"_s, Rect(20, 20, 90, 20))}, Size{400, 300})); },
         u"There is no text to translate in this capture."_s, u"finished: no translatable text"_s},
        {"unknown language", [this] { readText(EditorTextIndex({EditorTextLine(u"Xyzzy"_s, Rect(20, 20, 90, 20))}, Size{400, 300})); },
         u"Zentrope could not tell which language the text is written in."_s, u"finished: language not identified"_s},
        {"translations equal their sources", answerIdentically,
         u"There is no text to translate in this capture."_s, u"finished: nothing to place"_s},
        {"every block under a redaction", refused,
         u"There is no text to translate in this capture."_s, u"finished: nothing to place"_s},
        {"pair not installed", unsupported,
         u"Zentrope cannot translate from Spanish to English."_s, u"finished: failed with unsupportedLanguagePairing"_s},
    };
    for (const auto& c : cases) {
        // Both collect over the whole test, so they are reset to check each case alone.
        notices.clear();
        progressClosed = 0;
        controller.translate(u"en"_s);
        c.drive();
        EXPECT_EQ(notices, QStringList{c.notice}) << c.what;
        EXPECT_EQ(trailDetails().constLast(), c.outcome) << c.what;
        EXPECT_EQ(progressClosed, 1) << c.what;
        EXPECT_FALSE(controller.isRunning()) << c.what;
        EXPECT_FALSE(controller.hasTranslation()) << c.what;
    }
    // Not reset between the cases, so this covers them all: a failed run is not counted as a use.
    EXPECT_TRUE(counted.isEmpty());
}

// Checks both sides of the limit for reading text and that the late result is ignored.
TEST_F(EditorTranslateControllerTest, TheWatchdogStopsAStalledReadAfterItsBudget)
{
    controller.translate(u"en"_s);
    // Exactly 180 s have passed, which is still within the budget. The spin leaves time for
    // several checks; one more second makes 181 and stops the run.
    now += 180;
    zentrope::testing::spinEventLoop(std::chrono::milliseconds(100));
    EXPECT_TRUE(controller.isRunning());
    EXPECT_TRUE(notices.isEmpty());
    now += 1;
    ASSERT_TRUE(zentrope::testing::waitUntil([this] { return !controller.isRunning(); }));
    EXPECT_EQ(notices, QStringList{u"Translation stopped: reading the text took too long. Try again."_s});
    EXPECT_EQ(trailDetails().constLast(), u"finished: stopped after 181 s in reading text"_s);
    EXPECT_EQ(progressClosed, 1);
    // The late text changes nothing.
    readText();
    zentrope::testing::spinEventLoop(std::chrono::milliseconds(50));
    EXPECT_EQ(notices.size(), 1);
    EXPECT_FALSE(engine->pending().has_value());
    // Still just the reading and the finished entry, so the late text added nothing to the trail.
    EXPECT_EQ(controller.trail()->entries().size(), 2u);
}

// Checks that the translating budget grows with the number of blocks.
TEST_F(EditorTranslateControllerTest, AWaitingTranslatorIsStoppedOnlyAfterItsBlockBudget)
{
    controller.translate(u"en"_s);
    readText();
    ASSERT_TRUE(awaitBatch());
    engine->start();
    // Two blocks give 45 + 2 = 47 s, so a run that has used exactly 47 s goes on and one at 47.5 s
    // is stopped.
    now += 47;  // 45 s plus one per block
    zentrope::testing::spinEventLoop(std::chrono::milliseconds(100));
    EXPECT_TRUE(controller.isRunning());
    now += 0.5;
    ASSERT_TRUE(zentrope::testing::waitUntil([this] { return !controller.isRunning(); }));
    EXPECT_EQ(notices, QStringList{u"Translation stopped: the translator did not return a translation. Try again."_s});
    // Stopping the run must also withdraw the batch from the engine, not just show the message.
    EXPECT_FALSE(engine->pending().has_value());
    EXPECT_EQ(progressClosed, 1);
}

// Makes a run stale in three ways: by a newer run, by a new base image and by cancel(). The
// progress count rises by one each time.
TEST_F(EditorTranslateControllerTest, StaleResultsAreDroppedSilently)
{
    controller.translate(u"en"_s);
    controller.translate(u"fr"_s);
    EXPECT_EQ(progressClosed, 1);
    reads[0].done(spanishIndex());  // the first run's text
    zentrope::testing::spinEventLoop(std::chrono::milliseconds(50));
    EXPECT_FALSE(engine->pending().has_value());
    // Only the second run's own reading entry; the first run's text did not reach this trail.
    EXPECT_EQ(controller.trail()->entries().size(), 1u);

    // A crop replaces the base image and cancels; drawing a shape does not.
    session.add(EditorAnnotation::Rectangle{Rect(5, 5, 20, 20), EditorColor::accent(), 3});
    controller.sessionDidChange();
    EXPECT_TRUE(controller.isRunning());
    ASSERT_TRUE(session.crop(Rect(0, 0, 300, 200)));
    controller.sessionDidChange();
    EXPECT_FALSE(controller.isRunning());
    EXPECT_EQ(progressClosed, 2);
    // Completes the second run's read, which the crop has just cancelled.
    readText();
    zentrope::testing::spinEventLoop(std::chrono::milliseconds(50));
    EXPECT_FALSE(engine->pending().has_value());

    // Cancelling while translating ends the batch and keeps the trail as it was.
    controller.translate(u"en"_s);
    // The index has the size of the cropped image, 300x200, and its line lies inside it.
    readText(EditorTextIndex({EditorTextLine(u"Hola mundo"_s, Rect(20, 100, 200, 30))}, Size{300, 200}));
    ASSERT_TRUE(awaitBatch());
    engine->start();
    // Taken before the cancel, because cancel() must not add a finished entry.
    const auto entries = controller.trail()->entries().size();
    controller.cancel();
    EXPECT_FALSE(engine->pending().has_value());
    EXPECT_EQ(controller.trail()->entries().size(), entries);
    EXPECT_EQ(progressClosed, 3);
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_TRUE(counted.isEmpty());
    EXPECT_EQ(session.annotations().size(), 0u);
}

// Covers copying with and without translations in the document; no run is needed for either.
TEST_F(EditorTranslateControllerTest, CopyTranslation)
{
    platform::MemoryClipboard clipboard;
    controller.pasteboard = &clipboard;
    controller.copyTranslation();
    // With nothing to copy the clipboard must keep what it had, so not even a clear is allowed.
    EXPECT_EQ(clipboard.changeCount(), 0);
    EXPECT_EQ(notices, QStringList{u"Translate this capture first, then copy the translation."_s});

    // Added in the wrong order on purpose. The y axis points up, so the box at 200 is the higher
    // one and its text comes first.
    session.add(std::vector<EditorAnnotation>{EditorAnnotation::Translation{Rect(10, 10, 100, 20), u"below"_s, {}, 12},
                                              EditorAnnotation::Translation{Rect(10, 200, 100, 20), u"above"_s, {}, 12}});
    controller.copyTranslation();
    ASSERT_EQ(clipboard.items().size(), 1u);
    EXPECT_EQ(clipboard.items()[0].data(platform::ClipboardType::plainText), QByteArray("above\nbelow"));
    EXPECT_EQ(notices.constLast(), u"Translation copied"_s);
}
