#include "AutoRedact.h"
#include "AutoRedactPrewarmer.h"
#include "AutoRedactWarmUp.h"
#include "PrivateHandoffRenderer.h"

#include "MemoryUserDefaults.h"
#include "ZentropePreferencesStore.h"

#include <gtest/gtest.h>

using namespace zentrope;

namespace {

ImageRef whiteImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::white);
    return makeImageRef(image);
}

} // namespace

TEST(AutoRedact, DecisionFollowsTheSwitchAndTheDetectionSettings)
{
    auto defaults = std::make_shared<platform::MemoryUserDefaults>();
    ZentropePreferencesStore preferences(defaults);
    preferences.setDetectsFaces(true);
    EXPECT_EQ(AutoRedact::decision(preferences), AutoRedactDecision{});
    preferences.setAutoRedactEnabled(true);
    EXPECT_EQ(AutoRedact::decision(preferences), (AutoRedactDecision{PrivateHandoffDetection{true, {}, true}}));
}

TEST(AutoRedact, RedactedCaptureCoversTheFindingsInsideTheImage)
{
    const ActiveCapture capture(whiteImage(40, 20), 0.5);
    const auto redacted = AutoRedact::redactedCapture(capture, std::vector<Rect>{Rect(-5, -5, 10, 10), Rect(100, 100, 5, 5)});
    ASSERT_TRUE(redacted.has_value());
    EXPECT_EQ(redacted->scale(), 1);
    EXPECT_EQ(redacted->image()->size(), QSize(40, 20));
    // Bottom-left origin: the covered corner is the image's last rows.
    EXPECT_EQ(redacted->image()->pixelColor(0, 19), QColor(Qt::black));
    EXPECT_EQ(redacted->image()->pixelColor(5, 14), QColor(Qt::white));
    ASSERT_TRUE(redacted->pngData().has_value());
    EXPECT_FALSE(AutoRedact::redactedCapture(ActiveCapture(whiteImage(40, 20)), std::vector<Rect>{Rect(0, 0, qInf(), 1)}));
}

TEST(AutoRedact, TheReviewRendersOnlyAcceptedSuggestions)
{
    using Kind = PrivateHandoffSuggestion::Kind;
    const ImageRef image = whiteImage(40, 20);
    const std::vector<PrivateHandoffSuggestion> suggestions = {{0, Kind::email, Rect(0, 0, 10, 10), QString()},
                                                               {1, Kind::phone, Rect(20, 0, 10, 10), QString()},
                                                               {2, Kind::qr, Rect(30, 10, 10, 10), QString()}};
    const ImageRef rendered = PrivateHandoffRenderer::render(
        image, suggestions, {{0, PrivateHandoffDecision::accepted}, {1, PrivateHandoffDecision::rejected}});
    EXPECT_EQ(rendered->pixelColor(5, 15), QColor(Qt::black));
    EXPECT_EQ(rendered->pixelColor(25, 15), QColor(Qt::white));
    EXPECT_EQ(rendered->pixelColor(35, 5), QColor(Qt::white));
    EXPECT_FALSE(PrivateHandoffRenderer::pngData(whiteImage(262145, 1), suggestions, {}).has_value());
}

TEST(AutoRedactPrewarmer, SyntheticTextImageIsOneLineOfBlackOnWhite)
{
    const QImage image = AutoRedactPrewarmer::syntheticTextImage();
    ASSERT_EQ(image.size(), QSize(640, 128));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
    int inkTop = 128, inkBottom = -1;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 640; ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                inkTop = std::min(inkTop, y);
                inkBottom = std::max(inkBottom, y);
            }
    // Capitals stand on the baseline 48 pixels above the bottom edge.
    EXPECT_LE(inkBottom, 128 - 48 + 8);
    EXPECT_GE(inkBottom, 128 - 48 - 1);
    EXPECT_LT(inkTop, 128 - 48 - 20);
}

TEST(AutoRedactWarmUp, EachLanguageAndFaceSettingIsWarmedOnce)
{
    AutoRedactWarmUp warmUp;
    warmUp.prepare(QStringLiteral("en-US"), false);
    warmUp.prepare(QStringLiteral("en-US"), false);
    warmUp.prepare(QStringLiteral("en-US"), true);
    warmUp.prepare(QStringLiteral("de-DE"), false);
    warmUp.prepare(QString(), false);
    EXPECT_EQ(warmUp.requested(), (std::set<std::pair<QString, bool>>{
                                      {QStringLiteral("en-US"), false}, {QStringLiteral("en-US"), true},
                                      {QStringLiteral("de-DE"), false}, {QString(), false}}));
}
