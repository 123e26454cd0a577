/*
 * Checks the parts beneath the window one by one: report ids and references, the address check,
 * the support mail link, image attachments, the request body, the reading of answers, the endpoint
 * and the diagnostics text. Most calls go straight to static functions and compare with exact
 * text, so a change to a wording or a format has to be made here as well. Nothing is sent over a
 * network; answers are built by hand and passed to interpret(). Random data is used for the ids
 * and for the noise image, and the checks hold whatever values come up.
 */
#include "BugReport.h"
#include "BugReportClient.h"
#include "BugReportDiagnostics.h"

#include <QBuffer>
#include <QImageWriter>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace zentrope;

TEST(BugReport, ReferenceIsZTAndTheFirstEightCharactersUpperCased) {
    BugReport report;
    EXPECT_EQ(report.id, report.id.toLower());
    // A UUID in text form without braces: 32 hexadecimal digits and four hyphens.
    EXPECT_EQ(report.id.size(), 36);
    report.id = "1a2b3c4d-0000-4000-8000-000000000000";
    EXPECT_EQ(report.reference(), "ZT-1A2B3C4D");
    EXPECT_NE(BugReport().id, BugReport().id);
}

TEST(BugReport, EmailValidity) {
    // "@example.com" has 12 characters, so 242 before it make 254, the longest address accepted.
    // One more "a" makes 255, which is refused.
    const QString longLocal = QString(242, u'a');
    struct Case {
        QString text;
        bool valid;
    } cases[] = {
        {"jane@example.com", true},
        {"jane.doe+tag@mail.example.co.uk", true},
        {"jäne@exämple.de", true},
        {longLocal + "@example.com", true},        // 254 characters
        {longLocal + "a@example.com", false},      // 255 characters
        {"jane@example", false},                   // no dot after the @
        {"jane doe@example.com", false},
        {"<jane@example.com>", false},
        {"jane@@example.com", false},
        {"jane@exa@mple.com", false},
        {"", false},
    };
    // The address is printed on failure, since all cases share this one line.
    for (const Case& c : cases) EXPECT_EQ(BugReport::isValidEmail(c.text), c.valid) << c.text.toStdString();
}

TEST(BugReport, SupportMailEncodesAllButLettersDigitsAndFourMarks) {
    // Holds the characters that could break a mail link: a bare & or ? would be read as part of
    // the link's own syntax. Letters outside ASCII are encoded as UTF-8 bytes, so Ü becomes
    // %C3%9C.
    const auto url = BugReport::supportMailURL("a b\nc&d?e-._~ Ünï 日本 7", std::optional<QString>("diag"),
                                               std::optional<QString>("trail"), QString("help@zentrope.test"));
    ASSERT_TRUE(url);
    // Description, diagnostics and translate details are joined by an empty line, seen here as
    // %0A%0A.
    EXPECT_EQ(url->toString(QUrl::FullyEncoded).toStdString(),
              "mailto:help@zentrope.test?subject=Zentrope%20bug%20report&body=a%20b%0Ac%26d%3Fe-._~%20"
              "%C3%9Cn%C3%AF%20%E6%97%A5%E6%9C%AC%207%0A%0Adiag%0A%0Atrail");
    // Without a support address there is no link at all, rather than one with an empty recipient.
    EXPECT_FALSE(BugReport::supportMailURL("x", std::nullopt, std::nullopt, std::nullopt));
    // The body starts with at most the first 5000 characters of the description.
    const auto longer = BugReport::supportMailURL(QString(6000, u'x'), std::nullopt, std::nullopt, QString("a@b.c"));
    ASSERT_TRUE(longer);
    // Neither the address nor the subject contains an x, so the count is that of the description
    // alone.
    EXPECT_EQ(longer->toString().count(u'x'), 5000);
}

namespace {

// Encodes in memory; the buffer writes straight into the returned array.
QByteArray pngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

// Random pixels hardly compress as PNG, while JPEG may drop detail, so the JPEG comes out smaller
// than the PNG. Setting the top bit keeps alpha at 128 or more, so no pixel is fully transparent.
QImage noise(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    auto* random = QRandomGenerator::global();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, random->generate() | 0x80000000u);
    return image;
}

} // namespace

TEST(BugReportAttachment, PngUpToTheLimitThenJpegOnWhiteThenNone) {
    const QImage image = noise(64, 64);
    const QByteArray png = pngOf(image);
    // The limit is inclusive: a PNG of exactly that size is passed on byte for byte.
    const auto asPng = BugReportAttachment::make(image, png, png.size());
    ASSERT_TRUE(asPng);
    EXPECT_EQ(asPng->contentType, "image/png");
    EXPECT_EQ(asPng->data, png);

    // One byte less rules the PNG out and forces the JPEG path, whose result must meet the same
    // limit.
    const auto asJpeg = BugReportAttachment::make(image, png, png.size() - 1);
    ASSERT_TRUE(asJpeg);
    EXPECT_EQ(asJpeg->contentType, "image/jpeg");
    EXPECT_TRUE(asJpeg->data.startsWith("\xFF\xD8"));
    EXPECT_LE(asJpeg->data.size(), png.size() - 1);

    // Transparent pixels are drawn on white.
    QImage clear(8, 8, QImage::Format_ARGB32);
    // This fill is black with zero alpha, so simply dropping the alpha would give a black picture.
    clear.fill(Qt::transparent);
    const auto flattened = BugReportAttachment::make(clear, std::nullopt);
    ASSERT_TRUE(flattened);
    // JPEG is lossy, so the test asks for nearly white and not for exactly 255.
    EXPECT_GT(QImage::fromData(flattened->data).pixelColor(4, 4).lightness(), 250);

    // Noise of 64 by 64 pixels does not fit into 100 bytes as JPEG either, so the result is no
    // attachment.
    EXPECT_FALSE(BugReportAttachment::make(image, std::nullopt, 100));
}

TEST(BugReportClient, BodyLeavesAbsentExtrasOut) {
    BugReport bare;
    bare.details = "It broke";
    const QJsonObject minimal = QJsonDocument::fromJson(BugReportClient::body(bare)).object();
    // QJsonObject returns its keys sorted, so these lists are alphabetical. An extra that was not
    // set has no key, not even one with null.
    EXPECT_EQ(minimal.keys(), (QStringList{"description", "id"}));

    BugReport full = bare;
    full.email = "a@b.c";
    full.diagnostics = "diag";
    full.appVersion = "1.2";
    full.translateDetails = "trail";
    // Four bytes, 89 50 4E 47, which Base64 turns into "iVBORw==" with two padding marks.
    full.attachment = BugReportAttachment{"image/png", QByteArray("\x89PNG", 4)};
    const QJsonObject object = QJsonDocument::fromJson(BugReportClient::body(full)).object();
    EXPECT_EQ(object.keys(), (QStringList{"app_version", "attachment", "description", "diagnostics", "email", "id",
                                          "translate_details"}));
    EXPECT_EQ(object["attachment"].toObject()["content_type"].toString(), "image/png");
    EXPECT_EQ(object["attachment"].toObject()["data"].toString(), "iVBORw==");
    EXPECT_FALSE(BugReportClient::body(full).contains('\n'));
}

TEST(BugReportClient, AnswersMapToSuccessOrOneOfTheFailures) {
    using F = BugReportClient::Failure;
    // Success takes status 200 and a JSON object whose ok is the boolean true. The text "true", an
    // array, an empty body or another status such as 201 all count as unavailable.
    struct Case {
        int status;
        QByteArray body;
        std::optional<F> failure;
    } cases[] = {
        {200, R"({"ok":true,"id":"x"})", std::nullopt},
        {200, R"({"ok":"true"})", F::unavailable},
        {200, R"({"ok":false})", F::unavailable},
        {200, "", F::unavailable},
        {200, "[true]", F::unavailable},
        {201, R"({"ok":true})", F::unavailable},
        {302, "", F::unavailable},
        {500, R"({"ok":true})", F::unavailable},
        {400, "", F::rejected},
        {413, "", F::rejected},
        {415, "", F::rejected},
        {429, "", F::rateLimited},
    };
    for (const Case& c : cases) {
        const auto result = BugReportClient::interpret(platform::HttpResponse{c.status, c.body});
        if (c.failure) {
            // Stops the test if the result is a success, because reading error() from one is
            // undefined.
            ASSERT_FALSE(result) << c.status << " " << c.body.toStdString();
            EXPECT_EQ(result.error(), *c.failure) << c.status;
        } else {
            EXPECT_TRUE(result) << c.status;
        }
    }
    // When no answer arrived at all, the result is the same failure as for a broken answer.
    EXPECT_EQ(BugReportClient::interpret(std::unexpected(platform::HttpFailure{"refused"})).error(), F::unavailable);
}

TEST(BugReportClient, EndpointKeepsSchemeHostAndPortOnly) {
    const auto endpoint = [](const QString& address) {
        return BugReportClient::configuredEndpoint({{"ZentropeServiceURL", address}});
    };
    // The user name, password, path, query and fragment are dropped and the path becomes
    // /bug-report; port 8443 stays.
    EXPECT_EQ(endpoint("https://user:pw@bugs.example.com:8443/api/v1?x=1#f"),
              QUrl("https://bugs.example.com:8443/bug-report"));
    EXPECT_EQ(endpoint("https://bugs.example.com"), QUrl("https://bugs.example.com/bug-report"));
    // Plain HTTP gives no endpoint, the same result as a missing setting.
    EXPECT_FALSE(endpoint("http://bugs.example.com"));
    EXPECT_FALSE(BugReportClient::configuredEndpoint({}));
}

TEST(BugReportDiagnostics, EightLinesForSupport) {
    // Fractions are cut, not rounded: 1728.9 by 1117.2 prints as 1728×1117, and a scale of 1.5
    // prints as 1.
    BugReportDiagnostics facts{"1.4", true, "Debian GNU/Linux 12 (bookworm), kernel 6.1.0-18-amd64", "x86_64", "de",
                               {BugReportDiagnostics::displayText(2560, 1440, 1),
                                BugReportDiagnostics::displayText(1728.9, 1117.2, 1.5)},
                               true, false, "tinyPreview"};
    EXPECT_EQ(facts.text(), "Zentrope: 1.4 (development build)\n"
                            "Linux: Debian GNU/Linux 12 (bookworm), kernel 6.1.0-18-amd64\n"
                            "Architecture: x86_64\n"
                            "Language: de\n"
                            "Displays: 2560×1440 @1x, 1728×1117 @1x\n"
                            "Screen Recording: granted\n"
                            "Accessibility: not granted\n"
                            "New captures open in: tinyPreview");
    // An empty list prints the word "none", so the line is still there for the reader.
    facts.displays.clear();
    facts.isDevelopmentBuild = false;
    EXPECT_TRUE(facts.text().startsWith("Zentrope: 1.4\n"));
    EXPECT_TRUE(facts.text().contains("\nDisplays: none\n"));
    // PRETTY_NAME is taken over NAME and loses its quotes; the kernel release is added after a
    // comma.
    EXPECT_EQ(BugReportDiagnostics::operatingSystemText(
                  "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n", "6.1.0-18-amd64"),
              "Debian GNU/Linux 12 (bookworm), kernel 6.1.0-18-amd64");
    EXPECT_EQ(BugReportDiagnostics::operatingSystemText("", ""), "unknown");
}
