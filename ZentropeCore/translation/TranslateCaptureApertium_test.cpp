// Translate Capture end to end with the real readers: Tesseract reads a rendered Spanish
// capture, CLD2 names its language and the installed Apertium pair translates it.

#include "ActiveCapture.h"
#include "ApertiumTranslator.h"
#include "EditSession.h"
#include "EditorTranslateController.h"
#include "MemoryClipboard.h"
#include "TestSupport.h"
#include "TranslationSessionHost.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>

#include <algorithm>

using namespace Qt::StringLiterals;

using namespace zentrope;

namespace {

// The order matters: index 0 is painted as the upper paragraph and index 1 as the lower. The
// translation test also uses the list to check that its second text did not come back as unchanged
// Spanish.
const QStringList spanishLines{u"El gato duerme en la casa."_s, u"Hoy es un buen d\u00EDa para aprender."_s};

// Two paragraphs far apart, in the pinned test font, on white.
QImage spanishCapture()
{
    QImage image(1000, 360, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(u"DejaVu Sans"_s);
    font.setPixelSize(30);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // QPainter counts y downwards from the top and places the text's baseline there, so the glyphs
    // stand mostly above y = 90. Annotation rectangles count upwards from the bottom, which is why
    // the translation test writes its points as 360 minus a painter y.
    painter.drawText(40, 90, spanishLines[0]);
    painter.drawText(40, 260, spanishLines[1]);
    return image;
}


class TranslateCaptureApertium : public ::testing::Test {
protected:
    void SetUp() override
    {
        controller.language = [] { return u"es-ES"_s; };
        controller.showNotice = [this](const QString& text) { notices.append(text); };
        // The function returned here is empty but still callable, so code that ends the progress
        // display by invoking it does not hit an empty std::function.
        controller.showProgress = [](const QString&) -> std::function<void()> { return [] {}; };
        controller.countUsage = [](const QString&) {};
        controller.pasteboard = &clipboard;
        controller.setSession(&session);
    }

    // Stops at the first notice, whether it reports success or failure, and gives false after two
    // minutes without one. Callers must therefore still compare the text.
    bool awaitNotice()
    {
        return zentrope::testing::waitUntil([this] { return !notices.isEmpty(); }, std::chrono::seconds(120));
    }

    // Declared before the controller because the controller's initialiser hands this pointer to
    // the session host. The fixture keeps its own share so that a test can ask for the running
    // process group.
    std::shared_ptr<platform::ApertiumTranslator> apertium = std::make_shared<platform::ApertiumTranslator>();
    EditorTranslateController controller{std::make_shared<TranslationSessionHost>(nullptr, apertium)};
    EditSession session{ActiveCapture(makeImageRef(spanishCapture()))};
    platform::MemoryClipboard clipboard;
    QStringList notices;
};

} // namespace

TEST_F(TranslateCaptureApertium, ASpanishCaptureIsTranslatedToEnglishInPlace)
{
    controller.translate(u"en"_s);
    ASSERT_TRUE(awaitNotice());
    // Comparing the whole list also catches a second notice. On a mismatch the trail's summary
    // shows how far the run got.
    ASSERT_EQ(notices, QStringList{u"Translated 2 blocks from Spanish to English"_s}) << controller.trail()->summary().toStdString();
    const auto& annotations = session.annotations();
    ASSERT_EQ(annotations.size(), 2u);
    const auto* first = annotations[0].as<EditorAnnotation::Translation>();
    const auto* second = annotations[1].as<EditorAnnotation::Translation>();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->text, u"The cat sleeps in the house."_s);
    // Checked loosely, so a different wording of the sentence passes as long as it mentions the
    // day and is not one of the source lines.
    EXPECT_TRUE(second->text.contains(u"day"_s)) << second->text.toStdString();
    EXPECT_FALSE(spanishLines.contains(second->text));
    // Over the source lines: the first paragraph is the upper one (bottom-left origin).
    EXPECT_TRUE(first->rect.contains(Point{60, 360 - 80}));
    // The point is painter y 250, ten pixels above the second baseline, which is 110 from the
    // bottom.
    EXPECT_TRUE(second->rect.contains(Point{60, 360 - 250}));
    EXPECT_GT(first->fontSize, 15);
    EXPECT_EQ(first->textColor.red, 0);

    controller.copyTranslation();
    ASSERT_EQ(clipboard.items().size(), 1u);
    EXPECT_EQ(QString::fromUtf8(*clipboard.items()[0].data(platform::ClipboardType::plainText)),
              first->text + u"\n"_s + second->text);

    // One step: a single undo takes both away.
    ASSERT_TRUE(session.undo());
    EXPECT_TRUE(session.annotations().empty());
    EXPECT_FALSE(session.canUndo());
}

TEST_F(TranslateCaptureApertium, APairThatIsNotInstalledSaysSo)
{
    controller.translate(u"de"_s);
    ASSERT_TRUE(awaitNotice());
    // The notice names Spanish, so the language was recognised before the pair was refused. The
    // test relies on no Spanish to German pair being installed.
    EXPECT_EQ(notices, QStringList{u"Zentrope cannot translate from Spanish to German."_s});
    EXPECT_TRUE(session.annotations().empty());
}

TEST_F(TranslateCaptureApertium, CancellingWhileTranslatingLeavesNoApertiumProcess)
{
    controller.translate(u"en"_s);
    // A notice also ends the wait, so a run that fails early is reported at once by the next
    // assertion instead of using up the two minutes.
    ASSERT_TRUE(zentrope::testing::waitUntil(
        [this] { return controller.trail()->stage() == TranslateStage::translating || !notices.isEmpty(); },
        std::chrono::seconds(120)));
    // Read before cancelling, while there is still a group to name; the copy lets the later wait
    // count what is left of it.
    const auto group = apertium->runningProcessGroup();
    ASSERT_TRUE(group) << notices.join(u" | "_s).toStdString();
    controller.cancel();
    EXPECT_TRUE(zentrope::testing::waitUntil([&] { return zentrope::testing::livingProcessesInGroup(*group) == 0; }));
    // Gives a late notice or annotation 300 ms to arrive, since its absence cannot be waited for.
    zentrope::testing::spinEventLoop(std::chrono::milliseconds(300));
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_TRUE(session.annotations().empty());
    // Cancelling adds no entry to the trail, so the last stage entered remains.
    EXPECT_EQ(controller.trail()->stage(), TranslateStage::translating);
}
