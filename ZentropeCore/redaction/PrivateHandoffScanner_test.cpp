#include "PrivateHandoffScanner.h"

#include "FaceDetector.h"
#include "FakeTextRecognizer.h"
#include "PrivateHandoffGeometry.h"
#include "PrivateHandoffLineCandidates.h"
#include "TiledTextRecognition.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <chrono>

#include <gtest/gtest.h>

using namespace zentrope;
using Kind = PrivateHandoffSuggestion::Kind;

namespace {

// A side of a power of two keeps the normalised boxes exact.
constexpr QSize imageSize(1024, 1024);

// A fragment given in pixels from the bottom left of the image.
RecognitionTextFragment fragment(const QString& text, double x, double y, double width = 256, double height = 20) {
    return {text, Rect(x / 1024, y / 1024, width / 1024, height / 1024)};
}

std::vector<std::pair<Kind, Rect>> found(const std::vector<RecognitionTextFragment>& fragments,
                                         const PrivateHandoffDetection& detection = {},
                                         const std::vector<PrivateHandoffQRRegion>& qr = {},
                                         const std::vector<PrivateHandoffFaceRegion>& faces = {}) {
    const auto suggestions = PrivateHandoffScanner::suggestions(fragments, qr, faces, imageSize, detection);
    EXPECT_TRUE(suggestions.has_value());
    std::vector<std::pair<Kind, Rect>> result;
    for (size_t i = 0; suggestions && i < suggestions->size(); ++i) {
        EXPECT_EQ((*suggestions)[i].id, int(i));
        result.emplace_back((*suggestions)[i].kind, (*suggestions)[i].bounds);
    }
    return result;
}

const PrivateHandoffDetection secrets{true, {}, false};

} // namespace

// Each finding of a line with no word boxes covers the line, padded by a quarter of its height.
TEST(PrivateHandoffScanner, FindsTheFourKindsOfTheFixtureEachOverItsPaddedLine)
{
    const std::vector<RecognitionTextFragment> fragments = {
        fragment(QStringLiteral("jane.doe@example.com"), 100, 800),
        fragment(QStringLiteral("Tel: +1 415 555 0123"), 100, 700),
        fragment(QStringLiteral("AKIAIOSFODNN7EXAMPLE"), 100, 600),
        fragment(QStringLiteral("4111 1111 1111 1111"), 100, 500),
    };
    EXPECT_EQ(found(fragments, secrets), (std::vector<std::pair<Kind, Rect>>{{Kind::email, Rect(95, 795, 266, 30)},
                                                                            {Kind::phone, Rect(95, 695, 266, 30)},
                                                                            {Kind::secret, Rect(95, 595, 266, 30)},
                                                                            {Kind::paymentCard, Rect(95, 495, 266, 30)}}));
    // Large text keeps the usual 8 pixels.
    EXPECT_EQ(found({fragment(QStringLiteral("jane.doe@example.com"), 100, 800, 256, 64)}),
              (std::vector<std::pair<Kind, Rect>>{{Kind::email, Rect(92, 792, 272, 80)}}));
    // Without secrets the key stays; a web address is never reported.
    EXPECT_EQ(found({fragments[2], fragment(QStringLiteral("see example.org"), 100, 300)}).size(), 0u);
}

// A line as the recogniser gives it: its text in an 8-pixel monospace from x 100, each
// character but the spaces boxed.
RecognisedTextLine recognisedLine(const QString& text, double y) {
    const auto box = [y](qsizetype from, qsizetype to) {
        return Rect((100 + 8.0 * from) / 1024, y / 1024, 8.0 * (to - from) / 1024, 16.0 / 1024);
    };
    RecognisedTextLine line{text, box(0, text.size())};
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] != u' ') line.characters.push_back({{i, i + 1}, box(i, i + 1)});
    return line;
}

// Findings in lines that say more than the finding (a chat message, a README, a config file)
// cover the finding's own characters with a margin of a quarter of their height, and nothing
// else of the line.
TEST(PrivateHandoffScanner, CoversOnlyTheFindingsOwnCharactersOfALine)
{
    const struct {
        QString line;
        QString finding;
        Kind kind;
    } cases[] = {
        {"Can you try this one instead: 4111 1111 1111 1111", "4111 1111 1111 1111", Kind::paymentCard},
        {"Keeps the finance ledger in sync. Questions go to ops@example.com.", "ops@example.com", Kind::email},
        {"AWS_ACCESS_KEY_ID = AKIAIOSFODNN7EXAMPLE", "AKIAIOSFODNN7EXAMPLE", Kind::secret},
        {"Deploy token:ghp_R8fK2mQ7xL4vN9pT3wY6zB1cD5hJ0sA2eG7u", "ghp_R8fK2mQ7xL4vN9pT3wY6zB1cD5hJ0sA2eG7u", Kind::secret},
        {"Call the front desk on Tel: +1 415 555 0123 today", "+1 415 555 0123", Kind::phone},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.line.toStdString());
        const auto suggestions = PrivateHandoffScanner::suggestions(std::vector{recognisedLine(each.line, 500)}, {}, {},
                                                                    imageSize, secrets);
        ASSERT_TRUE(suggestions.has_value());
        ASSERT_EQ(suggestions->size(), 1u);
        const qsizetype at = each.line.indexOf(each.finding);
        EXPECT_EQ(suggestions->front().kind, each.kind);
        EXPECT_EQ(suggestions->front().bounds, Rect(100 + 8 * at - 4, 496, 8 * each.finding.size() + 8, 24));
    }
    // Two addresses of one line are two findings, each over its own address.
    const auto two = PrivateHandoffScanner::suggestions(
        std::vector{recognisedLine("Write to ann@example.org or bob@example.org", 500)}, {}, {}, imageSize);
    ASSERT_TRUE(two.has_value());
    ASSERT_EQ(two->size(), 2u);
    EXPECT_EQ((*two)[0].bounds.minX(), 100 + 8 * 9 - 4);
    EXPECT_EQ((*two)[1].bounds.minX(), 100 + 8 * 28 - 4);
}

TEST(PrivateHandoffScanner, FiltersQRCodesFacesAndDuplicates)
{
    const std::vector<PrivateHandoffQRRegion> qr = {{Rect(0.125, 0.125, 0.125, 0.125), 0.69f, true},
                                                    {Rect(0.25, 0.125, 0.125, 0.125), 0.9f, false},
                                                    {Rect(0.5, 0.125, 0.125, 0.125), 0.9f, true}};
    const std::vector<PrivateHandoffFaceRegion> faces = {{Rect(0.125, 0.5, 0.125, 0.125), 0.9f}, {Rect(0.5, 0.5, 0.125, 0.125), 0.4f}};
    EXPECT_EQ(found({}, {}, qr, faces), (std::vector<std::pair<Kind, Rect>>{{Kind::qr, Rect(504, 120, 144, 144)}}));
    EXPECT_EQ(found({}, {false, {}, true}, qr, faces),
              (std::vector<std::pair<Kind, Rect>>{{Kind::qr, Rect(504, 120, 144, 144)},
                                                  {Kind::face, Rect(96, 496, 192, 192)}}));
    // An e-mail found by both finders is reported once; a secret and a custom rule over the
    // same text both are.
    const PrivateHandoffDetection both{true, {PrivateHandoffRule(QStringLiteral("AWS"), QStringLiteral("AKIA"))}, false};
    EXPECT_EQ(found({fragment(QStringLiteral("AKIAIOSFODNN7EXAMPLE"), 100, 600)}, both).size(), 2u);
}

TEST(PrivateHandoffScanner, Geometry)
{
    using namespace PrivateHandoffGeometry;
    EXPECT_EQ(paddedPixelRect(Rect(0, 0, 0.0078125, 0.0078125), imageSize), Rect(0, 0, 16, 16));
    EXPECT_EQ(paddedPixelRect(Rect(0.5, 0.5, 0.0078125, 0.0078125), imageSize, -4), Rect(512, 512, 8, 8));
    EXPECT_EQ(paddedPixelRect(Rect(2, 2, 1, 1), imageSize), Rect::zero());
    EXPECT_EQ(faceRedactionRect(Rect(0.5, 0.5, 0.015625, 0.015625), imageSize), Rect(504, 504, 32, 32));
    EXPECT_EQ(faceRedactionRect(Rect(0.5, 0.5, 0.125, 0.125), imageSize), Rect(480, 496, 192, 192));
    EXPECT_DOUBLE_EQ(overlapRatio(Rect(0, 0, 10, 10), Rect(5, 0, 10, 10)), 0.5);
    EXPECT_DOUBLE_EQ(overlapRatio(Rect(0, 0, 10, 10), Rect(10, 0, 10, 10)), 0);
}

TEST(PrivateHandoffScanner, MultiLineSecretsAndReferenceLines)
{
    const QString key = QStringLiteral("MIIEvQIBADANBgkqhkiG9w0BAQEFAASCBKcwggSjAgEAAoIBAQC7");
    const std::vector<RecognitionTextFragment> pem = {
        fragment(QStringLiteral("-----BEGIN PRIVATE KEY-----"), 100, 900),
        fragment(QStringLiteral("abc DEF 123"), 100, 850),
        fragment(QStringLiteral("-----END PRIVATE KEY-----"), 100, 800),
        fragment(QStringLiteral("Recovery code:"), 100, 700),
        fragment(QStringLiteral("abcd1234EFGH"), 100, 650),
        fragment(QStringLiteral("Order number"), 100, 500),
        fragment(key, 100, 450),
    };
    const auto kinds = found(pem, secrets);
    // Two header lines, the body line, the recovery code; the order's id is not a key.
    ASSERT_EQ(kinds.size(), 4u);
    EXPECT_EQ(kinds[2].second, Rect(95, 845, 266, 30));
    EXPECT_EQ(kinds[3].second, Rect(95, 645, 266, 30));
    EXPECT_EQ(found({fragment(key, 100, 450)}, secrets).size(), 1u);
    EXPECT_TRUE(found(pem).empty());
}

TEST(PrivateHandoffScanner, ACustomRuleThatRunsOutOfTimeFailsTheScanNamingIt)
{
    const PrivateHandoffDetection runaway{
        false, {PrivateHandoffRule(QStringLiteral("Runaway"), QStringLiteral("(a+)+$"), true)}, false};
    const auto result = PrivateHandoffScanner::suggestions({fragment(QString(60, u'a') + u'!', 100, 100)}, {}, {},
                                                           imageSize, runaway);
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().message.contains(QStringLiteral("Runaway")));
    EXPECT_TRUE(result.error().errorDescription().startsWith(QStringLiteral("Zentrope could not scan this capture: ")));
}

// Custom rules share one budget per scan and only the first hundred are used, so many slow
// rules end a scan in about two seconds instead of holding it for a minute.
TEST(PrivateHandoffScanner, CustomRulesShareOneBudgetAndAreBounded)
{
    namespace Lines = PrivateHandoffLineCandidates;
    const std::vector<RecognitionTextFragment> line{fragment(QStringLiteral("ACME-1 aaaa"), 100, 100)};
    const auto matchers = Lines::ruleMatchers(
        {false, {PrivateHandoffRule(QStringLiteral("Slow"), QStringLiteral("(a|aa)+$"), true)}, false});
    const auto passed = std::chrono::steady_clock::now() - std::chrono::milliseconds(1);
    EXPECT_EQ(Lines::ruleCandidates(line, matchers, false, passed), std::unexpected(Lines::RuleTimeout{"Slow", true}));
    // Built-in patterns are ours and bounded; they do not draw on the users' budget.
    EXPECT_EQ(Lines::ruleCandidates(line, Lines::ruleMatchers(secrets), false, passed)->size(), 0u);

    std::vector<PrivateHandoffRule> rules;
    for (int i = 0; i < 150; ++i) rules.emplace_back(QStringLiteral("Rule %1").arg(i), QStringLiteral("KEY%1Z").arg(i));
    const auto bounded = PrivateHandoffScanner::suggestions(
        {fragment(QStringLiteral("KEY99Z"), 100, 100), fragment(QStringLiteral("KEY100Z"), 100, 300)}, {}, {}, imageSize,
        {false, rules, false});
    ASSERT_TRUE(bounded.has_value());
    ASSERT_EQ(bounded->size(), 1u);
    EXPECT_EQ(bounded->front().label, QStringLiteral("Rule 99"));

    // Rules that each finish, but not all within the budget, fail the scan as a whole.
    std::vector<PrivateHandoffRule> slow(100, PrivateHandoffRule(QStringLiteral("Slow"), QStringLiteral("(a|aa)+$"), true));
    std::vector<RecognitionTextFragment> lines;
    for (int i = 0; i < 12; ++i) lines.push_back(fragment(QString(22, u'a') + u'!', 100, 40 + 80 * i));
    const auto exhausted = PrivateHandoffScanner::suggestions(lines, {}, {}, imageSize, {false, slow, false});
    ASSERT_FALSE(exhausted.has_value());
    EXPECT_EQ(exhausted.error().message, QStringLiteral("The custom rules took too long to search this capture. "
                                                        "The last one searched was “Slow”."));
}

// A new scan raises the cancellation flag of the one it replaces: the superseded recognition
// reads no further tile.
TEST(PrivateHandoffScanner, ASupersededScanStopsItsRecognitionBetweenTiles)
{
    auto recognizer = std::make_shared<platform::FakeTextRecognizer>();
    std::atomic<int> tallReads{0};
    std::atomic<bool> superseded{false};
    recognizer->answer = [&](const QImage& image, const platform::TextRecognitionOptions&)
        -> std::expected<std::vector<platform::RecognizedText>, platform::TextRecognitionError> {
        if (image.width() == 100) {
            ++tallReads;
            QElapsedTimer waited;
            waited.start();
            while (!superseded && waited.elapsed() < 10000) QThread::msleep(1);
        }
        return std::vector<platform::RecognizedText>{};
    };
    platform::TextRecognizer::setShared(recognizer);
    QImage tall(100, 40000, QImage::Format_RGBA8888_Premultiplied);
    tall.fill(Qt::white);
    QImage small(200, 100, QImage::Format_RGBA8888_Premultiplied);
    small.fill(Qt::white);
    const std::size_t tiles = TiledTextRecognition::tileRects(100, 40000).size();
    ASSERT_GT(tiles, std::size_t(2 * QThread::idealThreadCount()));

    PrivateHandoffScanner scanner;
    std::vector<PrivateHandoffScanner::Result> results;
    scanner.scan(makeImageRef(tall), QStringLiteral("en-US"), {}, [&](auto result) { results.push_back(result); });
    QElapsedTimer clock;
    clock.start();
    while (tallReads == 0 && clock.elapsed() < 20000) QThread::msleep(1);
    scanner.scan(makeImageRef(small), QStringLiteral("en-US"), {}, [&](auto result) { results.push_back(result); });
    superseded = true;
    while (results.empty() && clock.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results.front().has_value());
    EXPECT_LE(tallReads, QThread::idealThreadCount()) << "of " << tiles << " tiles";
    platform::TextRecognizer::setShared(nullptr);
}

// With faces on, a detector that cannot run costs the faces only: the text findings stand.
TEST(PrivateHandoffScanner, AFailedFaceDetectionKeepsTheTextFindings)
{
    auto recognizer = std::make_shared<platform::FakeTextRecognizer>();
    recognizer->answer = [](const QImage&, const platform::TextRecognitionOptions&)
        -> std::expected<std::vector<platform::RecognizedText>, platform::TextRecognitionError> {
        return std::vector<platform::RecognizedText>{{QStringLiteral("jane@example.com"), Rect(0.1, 0.1, 0.5, 0.1), {}}};
    };
    platform::TextRecognizer::setShared(recognizer);
    platform::FaceDetector::setShared(
        std::make_shared<platform::FakeFaceDetector>(std::unexpected(QStringLiteral("no detector"))));
    QImage pixels(200, 100, QImage::Format_RGBA8888_Premultiplied);
    pixels.fill(Qt::white);
    const auto found = PrivateHandoffScanner::scanSynchronously(pixels, QStringLiteral("en-US"), {false, {}, true});
    platform::FaceDetector::setShared(nullptr);
    platform::TextRecognizer::setShared(nullptr);
    ASSERT_TRUE(found.has_value()) << found.error().message.toStdString();
    ASSERT_EQ(found->size(), 1u);
    EXPECT_EQ(found->front().kind, Kind::email);
}

TEST(PrivateHandoffScanner, DeliversOnlyTheNewestScanAndFailsWithTheRecognitionError)
{
    auto recognizer = std::make_shared<platform::FakeTextRecognizer>();
    recognizer->answer = [](const QImage& image, const platform::TextRecognitionOptions&)
        -> std::expected<std::vector<platform::RecognizedText>, platform::TextRecognitionError> {
        if (image.width() == 3) return std::unexpected(platform::TextRecognitionError{{}, QStringLiteral("boom")});
        return std::vector<platform::RecognizedText>{{QStringLiteral("jane@example.com"), Rect(0.1, 0.1, 0.5, 0.1), {}}};
    };
    platform::TextRecognizer::setShared(recognizer);
    const auto image = [](int width) {
        QImage pixels(width, 100, QImage::Format_RGBA8888_Premultiplied);
        pixels.fill(Qt::white);
        return makeImageRef(pixels);
    };
    PrivateHandoffScanner scanner;
    std::vector<PrivateHandoffScanner::Result> results;
    scanner.scan(image(200), QStringLiteral("en-US"), {}, [&](auto result) { results.push_back(result); });
    scanner.scan(image(3), QStringLiteral("en-US"), {}, [&](auto result) { results.push_back(result); });
    QElapsedTimer clock;
    clock.start();
    while (results.empty() && clock.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results.front().error().message, QStringLiteral("boom"));

    const auto email = PrivateHandoffScanner::scanSynchronously(*image(200), QStringLiteral("en-US"), {});
    ASSERT_TRUE(email.has_value());
    ASSERT_EQ(email->size(), 1u);
    EXPECT_EQ(email->front().kind, Kind::email);
    platform::TextRecognizer::setShared(nullptr);
}
