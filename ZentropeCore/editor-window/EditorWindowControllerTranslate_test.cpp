/*
 * Drives the translate popover through a real EditorWindowController whose translator, clipboard,
 * preferences and language list are in memory. Text reading is held back: the indexer puts its
 * completion into `reads`, and a test finishes the read by calling readSpanish. The fake engine
 * then waits for an answer, so a run can be inspected at each stage before its notice and its undo
 * step appear.
 */
#include "EditorWindowController.h"

#include "ChromeButton.h"
#include "EditorToolbarView.h"
#include "EditorTranslateController.h"
#include "EditorTranslateView.h"
#include "FakeLanguageRecognizer.h"
#include "FakeTranslator.h"
#include "MemoryClipboard.h"
#include "MemoryUserDefaults.h"
#include "TestSupport.h"
#include "TranslationSessionHost.h"
#include "ZentropePreferencesStore.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace zentrope {
namespace {

// The 400 by 300 size matches the one readSpanish passes with its text index.
ActiveCapture whiteCapture() {
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return ActiveCapture(makeImageRef(image));
}

class EditorWindowTranslateTest : public ::testing::Test {
protected:
    void SetUp() override {
        recognizer->answers = {{u"Hola mundo"_s, {u"es"_s, 0.9}}};
        platform::LanguageRecognizer::setShared(recognizer);
        EditorWindowController::Environment environment;
        environment.showToast = [](const QString&, double) {};
        environment.clipboard = &clipboard;
        environment.setActivationPolicy = [](platform::ActivationPolicy) {};
        environment.prepareTextReader = [](const QString&) {};
        environment.defaults = defaults;
        // The real session host runs on top of the fake engine, so its request handling is
        // exercised as well.
        environment.translator = std::make_shared<TranslationSessionHost>(nullptr, engine);
        // Reads the field at the time of the call, so a test can change `languages` after the
        // controller exists and see the change at the next query.
        environment.translationLanguages = [this](std::function<void(QStringList)> done) { done(languages); };
        controller = std::make_unique<EditorWindowController>(std::move(environment));
        EditorTranslateController& translate = *controller->translateController();
        // Set after construction, because the translate controller is made inside the window
        // controller.
        translate.indexer = [this](ImageRef, const QString&, EditorTranslateController::IndexCompletion done) {
            reads.push_back(std::move(done));
        };
        translate.showNotice = [this](const QString& text) { notices << text; };
        translate.showProgress = [](const QString&) -> std::function<void()> { return [] {}; };
        translate.countUsage = [](const QString&) {};
        translate.pasteboard = &clipboard;
    }

    // The controller goes first, then the events it left behind are delivered, and the shared
    // recogniser is taken away last, when no run can need it.
    void TearDown() override {
        controller.reset();
        QCoreApplication::sendPostedEvents();
        platform::LanguageRecognizer::setShared(nullptr);
    }

    // The posted events are delivered before returning, so work the window put off has run by the
    // first check.
    void showCapture() {
        controller->show(whiteCapture(), {}, {}, RedactionStyle::opaque);
        QCoreApplication::sendPostedEvents();
    }
    QWidget* translateButton() const { return controller->toolbarView()->translateButton(); }
    // Needs a read in progress: `reads` must hold at least one completion, and the latest one is
    // answered.
    void readSpanish() {
        reads.back()(EditorTextIndex({EditorTextLine(u"Hola mundo"_s, Rect(20, 200, 200, 30))}, Size{400, 300}));
    }

    std::shared_ptr<platform::FakeLanguageRecognizer> recognizer = std::make_shared<platform::FakeLanguageRecognizer>();
    std::shared_ptr<platform::FakeTranslator> engine = std::make_shared<platform::FakeTranslator>();
    std::shared_ptr<platform::MemoryUserDefaults> defaults = std::make_shared<platform::MemoryUserDefaults>();
    platform::MemoryClipboard clipboard;
    // Four identifiers, of which the popover lists three.
    QStringList languages{u"es"_s, u"fr"_s, u"en"_s, u"en-US"_s};
    std::vector<EditorTranslateController::IndexCompletion> reads;
    QStringList notices;
    std::unique_ptr<EditorWindowController> controller;
};

TEST_F(EditorWindowTranslateTest, TheButtonShowsOnlyWithAnInstalledPair) {
    showCapture();
    EXPECT_FALSE(translateButton()->isHidden());
    // An empty list means nothing can be translated. Reopening asks for the languages again, and
    // that is what hides the button.
    languages.clear();
    controller->reopen();
    EXPECT_TRUE(translateButton()->isHidden());
}

TEST_F(EditorWindowTranslateTest, ThePopoverTranslatesAndCopies) {
    ZentropePreferencesStore(defaults).setTranslationTargetLanguage(u"fr"_s);
    showCapture();
    EditorTranslateView& view = *controller->translateView();
    controller->showTranslatePopover(translateButton());
    EXPECT_TRUE(controller->isTranslatePopoverShown());
    EXPECT_EQ(controller->translatePopover()->size(), QSize(280, 148));
    ASSERT_EQ(view.languagePopup->count(), 3);
    EXPECT_EQ(view.languagePopup->currentData().toString(), u"fr"_s);
    EXPECT_FALSE(view.copyButton->isEnabled());

    // Choosing English is remembered; Return translates into it and closes the popover.
    view.languagePopup->setCurrentIndex(view.languagePopup->findData(u"en"_s));
    // setCurrentIndex does not emit `activated`, which Qt reserves for a choice by the person, so
    // the test sends it by hand.
    emit view.languagePopup->activated(view.languagePopup->currentIndex());
    EXPECT_EQ(ZentropePreferencesStore(defaults).translationTargetLanguage(), u"en"_s);
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_FALSE(controller->isTranslatePopoverShown());
    ASSERT_TRUE(controller->translateController()->isRunning());
    readSpanish();
    // The request reaches the engine some time after the text is read, so the test waits for it
    // instead of looking at once.
    ASSERT_TRUE(zentrope::testing::waitUntil([this] { return engine->pending().has_value(); }));
    EXPECT_EQ(engine->pending()->target, u"en"_s);
    engine->answerEach([](const QString&) { return u"Hello world"_s; });
    EXPECT_EQ(notices, QStringList{u"Translated 1 block from Spanish to English"_s});
    // The translation became a step that can be undone.
    EXPECT_TRUE(controller->toolbarView()->undoButton()->isEnabled());

    controller->showTranslatePopover(translateButton());
    EXPECT_TRUE(view.copyButton->isEnabled());
    view.copyButton->click();
    EXPECT_FALSE(controller->isTranslatePopoverShown());
    EXPECT_EQ(clipboard.items().at(0).data(platform::ClipboardType::plainText), QByteArray("Hello world"));
}

TEST_F(EditorWindowTranslateTest, ACropOrClosingTheWindowStopsARun) {
    showCapture();
    controller->translateController()->translate(u"en"_s);
    // The crop changes the image the running translation was reading, and updateAfterEdit is where
    // the controller notices it.
    ASSERT_TRUE(controller->session()->crop(Rect(0, 0, 200, 200)));
    controller->updateAfterEdit(false);
    EXPECT_FALSE(controller->translateController()->isRunning());

    // A second run, now with the popover open, shows that closing the window ends both.
    controller->translateController()->translate(u"en"_s);
    controller->showTranslatePopover(translateButton());
    controller->close();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(controller->translateController()->isRunning());
    EXPECT_FALSE(controller->isTranslatePopoverShown());
    // Neither stopped run reports anything to the person.
    EXPECT_TRUE(notices.isEmpty());
}

} // namespace
} // namespace zentrope
