/*
 * Checks the step guide from its texts and sizes through both file formats to the export. The page
 * is compared as exact text, while PDF tests check the computed placements and look for markers in
 * the produced bytes. Preferences live in memory and files go to a temporary folder, so the user's
 * own settings and documents stay out of it.
 */
#include "StepGuide.h"
#include "StepGuideExportPanel.h"
#include "StepGuideFormat.h"
#include "StepGuideHTML.h"
#include "StepGuidePDF.h"

#include "MemoryUserDefaults.h"
#include "ZentropeLocalisation.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

// The fill colour depends on the number, so swapped pictures are noticed: step 1 has red 10 and
// step 2 has red 20. Numbers above 25 would leave the colour range.
StepGuide::Step step(int number, const QString& caption, int width, int height, double scale = 1) {
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    image.fill(QColor(10 * number, 80, 160));
    return {number, caption, makeImageRef(image), scale};
}

TEST(StepGuideTest, headingsDescriptionsTitlesAndPointSizes) {
    // The title holds nothing but spaces and a line break, so it must count as blank.
    const StepGuide guide(QStringLiteral("  \n "), {step(2, {}, 4, 4), step(3, QStringLiteral("Login"), 4, 4)});
    EXPECT_EQ(guide.title(), L("Zentrope Guide"));
    EXPECT_EQ(guide.steps()[0].heading(), LF("Step %1$ld", 2));
    EXPECT_EQ(guide.steps()[0].imageDescription(), LF("Step %1$ld", 2));
    EXPECT_EQ(guide.steps()[1].heading(), QStringLiteral("Login"));
    EXPECT_EQ(guide.steps()[1].imageDescription(), LF("Step %1$ld: %2$@", 3, QStringLiteral("Login")));
    EXPECT_EQ(StepGuide(QStringLiteral(" Setup "), {}).title(), QStringLiteral("Setup"));
    // Scale 2 halves 1600 by 1000 pixels to 800 by 500 points, whereas 0.5 counts as 1 and leaves
    // the size alone.
    EXPECT_EQ(step(1, {}, 1600, 1000, 2).pointSize(), QSizeF(800, 500));
    EXPECT_EQ(step(1, {}, 1600, 1000, 0.5).pointSize(), QSizeF(1600, 1000));
}

TEST(StepGuideHTMLTest, theWholePageIsExactWithPayloadsThatDecodeToTheCaptures) {
    // The texts contain all five escaped characters, and 801 by 3 at scale 2 gives 400.5 by 1.5
    // points, which tests rounding to 401 by 2.
    const StepGuide guide(QStringLiteral("5 > 3 & 'x'"),
                          {step(1, QStringLiteral("<b>\"Hi\"</b>"), 801, 3, 2), step(2, {}, 3, 2)});
    const std::optional<QString> page = StepGuideHTML::document(guide, QStringLiteral("pt-BR"));
    ASSERT_TRUE(page);
    // Captures the Base64 text up to the closing quote of the src attribute.
    const QRegularExpression payload(QStringLiteral("base64,([A-Za-z0-9+/=]+)\""));
    QStringList payloads;
    for (const QRegularExpressionMatch& match : payload.globalMatch(*page)) payloads << match.captured(1);
    ASSERT_EQ(payloads.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QImage decoded = QImage::fromData(QByteArray::fromBase64(payloads[i].toLatin1()));
        // Comparing pixels works because PNG is lossless; the conversion is needed because
        // decoding may choose another pixel format.
        EXPECT_EQ(decoded.convertToFormat(QImage::Format_RGBA8888_Premultiplied), *guide.steps()[std::size_t(i)].image);
    }
    QString masked = *page;
    // Encoded bytes may vary with the PNG encoder, so they are masked before the text comparison.
    // The loop above has already checked their content.
    masked.replace(payload, QStringLiteral("base64,PAYLOAD\""));
    const QString title = QStringLiteral("5 &gt; 3 &amp; &#39;x&#39;");
    // The style sheet is repeated here in full, so a change to the one in StepGuideHTML.cpp must
    // be made here too.
    const QString expected =
        QStringLiteral("<!doctype html>\n<html lang=\"pt-BR\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                       "<meta name=\"generator\" content=\"Zentrope\">\n<title>") +
        title + QStringLiteral("</title>\n<style>\n") +
        QStringLiteral(
            ":root{color-scheme:light dark;--page:#f5f5f7;--card:#fff;--text:#1d1d1f;--line:#d2d2d7;--accent:#5856d6}\n"
            "@media (prefers-color-scheme:dark){:root{--page:#1c1c1e;--card:#2c2c2e;--text:#f5f5f7;--line:#3a3a3c;--accent:#7d7aff}}\n"
            "*{box-sizing:border-box}\n"
            "body{margin:0;background:var(--page);color:var(--text);font:16px/1.5 -apple-system,BlinkMacSystemFont,\"Helvetica Neue\",Helvetica,Arial,sans-serif}\n"
            "main{max-width:960px;margin:0 auto;padding:40px 16px}\n"
            "h1{font-size:28px;line-height:1.2;margin:0 0 24px}\n"
            "ol{list-style:none;margin:0;padding:0}\n"
            "li{background:var(--card);border:1px solid var(--line);border-radius:16px;padding:20px;margin:0 0 24px;break-inside:avoid}\n"
            "h2{display:flex;gap:12px;align-items:center;font-size:18px;line-height:1.3;margin:0 0 16px}\n"
            ".number{flex:none;display:inline-flex;align-items:center;justify-content:center;width:32px;height:32px;border-radius:50%;background:var(--accent);color:#fff;font-size:16px}\n"
            "img{display:block;max-width:100%;height:auto;border-radius:8px}\n"
            "@media print{:root{--page:#fff;--card:#fff;--text:#000;--line:#d2d2d7}main{padding:0}}") +
        QStringLiteral("\n</style>\n</head>\n<body>\n<main>\n<h1>") + title +
        QStringLiteral("</h1>\n<ol>\n"
                       "<li>\n<h2><span class=\"number\" aria-hidden=\"true\">1</span>&lt;b&gt;&quot;Hi&quot;&lt;/b&gt;</h2>\n"
                       "<img src=\"data:image/png;base64,PAYLOAD\" width=\"401\" height=\"2\" alt=\"") +
        StepGuideHTML::escaped(LF("Step %1$ld: %2$@", 1, QStringLiteral("<b>\"Hi\"</b>"))) +
        QStringLiteral("\">\n</li>\n"
                       "<li>\n<h2><span class=\"number\" aria-hidden=\"true\">2</span>") +
        StepGuideHTML::escaped(LF("Step %1$ld", 2)) +
        QStringLiteral("</h2>\n<img src=\"data:image/png;base64,PAYLOAD\" width=\"3\" height=\"2\" alt=\"") +
        StepGuideHTML::escaped(LF("Step %1$ld", 2)) + QStringLiteral("\">\n</li>\n</ol>\n</main>\n</body>\n</html>\n");
    EXPECT_EQ(masked, expected);
}

TEST(StepGuidePDFTest, layoutShrinksToTheA4ColumnAndMovesStepsThatWouldShrink) {
    const StepGuide wide(QStringLiteral("Setup"), {step(1, {}, 3000, 2000)});
    const auto a4 = StepGuidePDF::layout(wide, StepGuidePDF::a4);
    ASSERT_EQ(a4.size(), 1u);
    // The column is 595 - 2 * 48 = 499 wide, and 2000 * 499 / 3000 = 332.67 is rounded down to
    // 332.
    EXPECT_EQ(a4[0].image.size(), QSizeF(499, 332));
    EXPECT_EQ(a4[0].header.width(), 499);

    std::vector<StepGuide::Step> steps;
    // Five equal steps: four fit below the title on a Letter page and the fifth does not.
    for (int i = 1; i <= 5; ++i) steps.push_back(step(i, {}, 400, 100));
    const auto letter = StepGuidePDF::layout(StepGuide(QStringLiteral("Setup"), steps), StepGuidePDF::usLetter);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(letter[std::size_t(i)].page, 0);
        EXPECT_EQ(letter[std::size_t(i)].image.size(), QSizeF(400, 100));
    }
    // QRectF assumes y grows downwards, but these rectangles count from the page's bottom.
    // bottom() is therefore the header's upper edge and top() the picture's lower edge, with the
    // 28 point step gap between them.
    EXPECT_EQ(letter[1].header.bottom() + 0, letter[0].image.top() - 28 + 0);
    // One step takes 28 gap + 26 header + 12 gap + 100 picture = 166 points.
    EXPECT_EQ(letter[0].image.y() - letter[1].image.y(), 166);
    EXPECT_EQ(letter[4].page, 1);
    // After a page change the header starts right at the top margin, without a step gap above it.
    EXPECT_EQ(letter[4].header.y() + letter[4].header.height(), StepGuidePDF::usLetter.height() - 48);
    EXPECT_TRUE(StepGuidePDF::layout(StepGuide(QStringLiteral("x"), {}), StepGuidePDF::a4).empty());
}

// A scrolling capture fitted on one page came out at a few per cent of its size: it runs on over
// the pages at its column's width instead, every row once and in order.
TEST(StepGuidePDFTest, aTallPictureRunsOnOverPagesAtTheColumnsWidth) {
    // The tall picture sits between two small ones, so the test covers both starting below an
    // earlier step and continuing after the last slice.
    const StepGuide guide(QStringLiteral("Setup"), {step(1, {}, 400, 100), step(2, {}, 670, 4000), step(3, {}, 400, 100)});
    const auto placements = StepGuidePDF::layout(guide, StepGuidePDF::a4);
    ASSERT_EQ(placements.size(), 3u);
    EXPECT_TRUE(placements[0].slices.empty());
    const auto& slices = placements[1].slices;
    // At column width the picture is about 2979 points high. Even from a fresh page, 708 + 3 * 746
    // = 2946 is not enough, so a fifth slice is needed.
    ASSERT_GE(slices.size(), 5u);
    const double width = std::floor(StepGuidePDF::a4.width() - 2 * StepGuidePDF::margin);
    double row = 0;
    for (std::size_t i = 0; i < slices.size(); ++i) {
        EXPECT_EQ(slices[i].page, placements[1].page + int(i));
        // Each slice must start where the previous one ended, which rules out gaps and repeated
        // rows. Exact comparison works because the test adds the same heights in the same order as
        // the layout.
        EXPECT_EQ(slices[i].fromTop, row);
        EXPECT_EQ(slices[i].image.width(), width);
        EXPECT_EQ(slices[i].image.height(), slices[i].height);
        EXPECT_GE(slices[i].image.y(), StepGuidePDF::margin);
        row += slices[i].height;
    }
    // A tolerance is used here because the sum of the slices is compared with a height computed
    // another way.
    EXPECT_NEAR(row, 4000 * width / 670, 0.001);
    EXPECT_EQ(placements[1].image, slices.front().image);
    // The step after a sliced picture continues below the last slice instead of opening a new
    // page.
    EXPECT_EQ(placements[2].page, slices.back().page);
    EXPECT_LT(placements[2].header.top(), slices.back().image.top());

    const std::optional<QByteArray> pdf = StepGuidePDF::data(guide, StepGuidePDF::a4);
    ASSERT_TRUE(pdf);
    // A page in the file has one MediaBox entry, so the count gives the number of pages; page
    // indexes start at 0, hence the added 1.
    EXPECT_EQ(QString::fromLatin1(*pdf).count(QStringLiteral("/MediaBox")), slices.back().page + 1);
}

TEST(StepGuidePDFTest, aCaptionWithoutSpacesWrapsInsteadOfRunningOffThePage) {
    const StepGuide plain(QStringLiteral("Setup"), {step(1, QStringLiteral("Short"), 400, 100)});
    // The 109 letters form a single word without a break point, so wrapping between words alone
    // would leave one overlong line.
    const StepGuide unbroken(QStringLiteral("Setup"), {step(1, QString(109, QLatin1Char('W')), 400, 100)});
    const double one = StepGuidePDF::layout(plain, StepGuidePDF::a4)[0].header.height();
    // A one-line header is at least as high as the 26 point badge, so exceeding twice that takes
    // several lines of text.
    EXPECT_GT(StepGuidePDF::layout(unbroken, StepGuidePDF::a4)[0].header.height(), 2 * one);
}

TEST(StepGuidePDFTest, writesTitledPagesOfTheGivenSize) {
    std::vector<StepGuide::Step> steps;
    for (int i = 1; i <= 5; ++i) steps.push_back(step(i, QStringLiteral("Step"), 400, 100));
    const std::optional<QByteArray> pdf = StepGuidePDF::data(StepGuide(QStringLiteral("Setup"), steps), StepGuidePDF::usLetter);
    ASSERT_TRUE(pdf);
    EXPECT_TRUE(pdf->startsWith("%PDF"));
    const QString text = QString::fromLatin1(*pdf);
    // Two pages are expected, as in the layout test with five such steps. The pattern accepts
    // sizes written with or without decimals, and a failure prints the first MediaBox found.
    EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("/MediaBox \\[0 0 612(\\.0+)? 792(\\.0+)?\\]"))), 2)
        << text.mid(text.indexOf(QStringLiteral("/MediaBox")), 40).toStdString();
}

TEST(StepGuidePDFTest, picturesAreStoredLosslessly) {
    // A photo-like picture, which the PDF writer would otherwise store as JPEG.
    QImage noisy(300, 200, QImage::Format_RGB32);
    // The three channels change at different rates, giving many colours and few flat areas.
    for (int y = 0; y < noisy.height(); ++y)
        for (int x = 0; x < noisy.width(); ++x) noisy.setPixel(x, y, qRgb((x * 7) % 256, (y * 13) % 256, (x * y) % 256));
    const std::optional<QByteArray> pdf = StepGuidePDF::data(
        StepGuide(QStringLiteral("Setup"), {StepGuide::Step{1, QString(), makeImageRef(noisy)}}), StepGuidePDF::a4);
    ASSERT_TRUE(pdf);
    EXPECT_TRUE(pdf->contains("/Subtype /Image"));
    // DCTDecode is the PDF filter name for JPEG data, so its absence shows that the picture was
    // not stored that way.
    EXPECT_FALSE(pdf->contains("/DCTDecode"));
}

TEST(StepGuideFormatTest, onlyExactlyHtmlIsRememberedAsTheWebPage) {
    platform::MemoryUserDefaults defaults;
    EXPECT_EQ(StepGuideFormats::saved(defaults), StepGuideFormat::pdf);
    // "HTML" and "htm" are good file extensions but not stored values, so saved must turn them
    // down although fromFileExtension accepts them.
    for (const char* stored : {"HTML", "htm", "pdf", "x"}) {
        defaults.setValue(StepGuideFormats::defaultsKey, QString::fromLatin1(stored));
        EXPECT_EQ(StepGuideFormats::saved(defaults), StepGuideFormat::pdf) << stored;
    }
    StepGuideFormats::remember(StepGuideFormat::html, defaults);
    EXPECT_EQ(defaults.value(StepGuideFormats::defaultsKey).toString(), QStringLiteral("html"));
    EXPECT_EQ(StepGuideFormats::saved(defaults), StepGuideFormat::html);
    EXPECT_EQ(StepGuideFormats::fromFileExtension(QStringLiteral("Htm")), StepGuideFormat::html);
    EXPECT_EQ(StepGuideFormats::fromFileExtension(QStringLiteral("PDF")), StepGuideFormat::pdf);
    EXPECT_FALSE(StepGuideFormats::fromFileExtension(QStringLiteral("txt")));
}

TEST(StepGuideExportPanelTest, theExtensionWinsAndNamesTheTitle) {
    using StepGuideExportPanel::target;
    EXPECT_EQ(target(QStringLiteral("/d/Guide.HTM"), StepGuideFormat::pdf).path, QStringLiteral("/d/Guide.html"));
    struct Case {
        const char* confirmed;
        StepGuideFormat selected;
        const char* path;
    };
    // An unknown ending such as "txt", or the "2" of "v1.2", stays in the name and the selected
    // format is appended. A known one overrides the selection, and dots in folder names play no
    // part.
    const Case cases[] = {
        {"/d/Guide.HTM", StepGuideFormat::pdf, "/d/Guide.html"},
        {"/d/notes.txt", StepGuideFormat::html, "/d/notes.txt.html"},
        {"/d/Setup", StepGuideFormat::pdf, "/d/Setup.pdf"},
        {"/d/Setup v1.2", StepGuideFormat::pdf, "/d/Setup v1.2.pdf"},
        {"/d/Setup v1.2.pdf", StepGuideFormat::html, "/d/Setup v1.2.pdf"},
        {"/d/v2.0/Setup", StepGuideFormat::html, "/d/v2.0/Setup.html"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(target(QString::fromUtf8(c.confirmed), c.selected).path, QString::fromUtf8(c.path)) << c.confirmed;

    QTemporaryDir folder;
    platform::MemoryUserDefaults defaults;
    const std::vector<StepGuide::Step> steps{step(1, {}, 4, 4), step(2, {}, 4, 4)};
    // The name says pdf while html is selected, so the path and the remembered format below show
    // that the extension decides both.
    const auto written = StepGuideExportPanel::write(steps, folder.filePath(QStringLiteral("Release.notes.pdf")),
                                                     StepGuideFormat::html, defaults);
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, folder.filePath(QStringLiteral("Release.notes.pdf")));
    EXPECT_TRUE(QFile::exists(*written));
    EXPECT_EQ(defaults.value(StepGuideFormats::defaultsKey).toString(), QStringLiteral("pdf"));
    // The folder is remembered together with the format, without the file name.
    EXPECT_EQ(defaults.value(QStringLiteral("zentrope.savedOutputFolder")).toString(), folder.path());

    // The dotted name stays whole in the file's name and in the guide's title.
    const auto dotted = StepGuideExportPanel::write(steps, folder.filePath(QStringLiteral("Setup v1.2")),
                                                    StepGuideFormat::html, defaults);
    ASSERT_TRUE(dotted);
    EXPECT_EQ(*dotted, folder.filePath(QStringLiteral("Setup v1.2.html")));
    QFile page(*dotted);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    // The title is read back from the written page, which shows that ".html" was removed and ".2"
    // was not.
    EXPECT_TRUE(page.readAll().contains("<title>Setup v1.2</title>"));

    platform::MemoryUserDefaults untouched;
    // The folder "missing" does not exist, so the guide is built but writing it fails.
    EXPECT_FALSE(StepGuideExportPanel::write(steps, folder.filePath(QStringLiteral("missing/x.html")),
                                             StepGuideFormat::pdf, untouched));
    // Neither folder nor format may be stored after a failure, so the store must still be without
    // keys.
    EXPECT_TRUE(untouched.keys().isEmpty());
}

} // namespace
} // namespace zentrope
