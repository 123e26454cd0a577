#include "AccessibleTree.h"
#include "AccessibleZentrope.h"
#include "AtspiAccessibility.h"
#include "DesktopTools.h"
#include "TestSupport.h"
#include "TextImage.h"
#include "ZentropeProcess.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

// Translate Capture as a person meets it: a Spanish capture opens in the editor, the translate
// button's popover translates it into English with Return, and Copy Translation puts the
// English text on the clipboard.

namespace {

using namespace zentrope::testing;
using namespace std::chrono_literals;
using zentrope::platform::AccessibleElementRef;

QByteArray spanishCapturePNG() {
    return pngBytes(textImage(QSize(900, 300), 28,
                              {{{40, 90}, QStringLiteral("El gato duerme en la casa.")},
                               {{40, 220}, QStringLiteral("Hoy es un buen d\u00EDa para aprender.")}}));
}

class EditorTranslation : public AccessibleZentrope {
protected:
    // The capture is read as Spanish, as a person reading Spanish captures would set it.
    void SetUp() override { start(R"({"zentrope.ocrLanguage": "es-ES"})"); }
};

TEST_F(EditorTranslation, thePopoverTranslatesTheCaptureAndCopiesTheTranslation) {
    ASSERT_EQ(automation().call("OpenInEditor", spanishCapturePNG()).type(), QDBusMessage::ReplyMessage);
    ASSERT_FALSE(run("xdotool", {"search", "--sync", "--onlyvisible", "--name", "^Zentrope Editor$"}).trimmed().isEmpty());

    zentrope::platform::AtspiAccessibility accessibility;
    AccessibleElementRef application;
    ASSERT_TRUE(waitUntil([&] { return bool(application = accessibility.application(process.processId())); }, 20s));
    // The toolbar's button appears once the installed language pairs are known.
    std::vector<AccessibleElementRef> buttons;
    ASSERT_TRUE(waitUntil([&] { return !(buttons = elementsNamed(application, "Translate")).empty(); }, 20s));
    const AccessibleElementRef toolbarButton = buttons.front();
    // The popover is a pop-up window of its own, outside the accessibility tree: it is driven
    // by keys. Its menu is filled just after it shows, with English (the preferred language).
    const auto popoverShown = [this] {
        for (const QByteArray& window :
             run("xdotool", {"search", "--onlyvisible", "--pid", QString::number(process.processId())}).split('\n')) {
            if (!window.trimmed().isEmpty() &&
                run("xdotool", {"getwindowgeometry", QString::fromLatin1(window.trimmed())}).contains("Geometry: 280x148"))
                return true;
        }
        return false;
    };
    ASSERT_TRUE(press(toolbarButton));
    ASSERT_TRUE(waitUntil(popoverShown, 10s));
    waitUntil([] { return false; }, 1s);
    xdotool({"key", "Return"});

    // Copy Translation tells the user to translate first until the run has placed its text.
    QString copied;
    const bool translated = waitUntil([&] {
        if (!press(toolbarButton) || !waitUntil(popoverShown, 5s)) return false;
        // From the menu past Translate to Copy Translation, which is enabled once a translation exists.
        xdotool({"key", "Tab", "Tab", "space"});
        // A disabled Copy Translation leaves the popover open; a used one closes it.
        waitUntil([] { return false; }, 500ms);
        if (popoverShown()) xdotool({"key", "Escape"});
        copied = QString::fromUtf8(run("xclip", {"-selection", "clipboard", "-o"}));
        return !copied.isEmpty();
    }, 120s);
    ASSERT_TRUE(translated);
    EXPECT_TRUE(copied.startsWith(QStringLiteral("The cat sleeps in the house."))) << copied.toStdString();
    EXPECT_EQ(copied.count(QLatin1Char('\n')), 1) << copied.toStdString();
    EXPECT_FALSE(copied.contains(QStringLiteral("gato")));
}

} // namespace
