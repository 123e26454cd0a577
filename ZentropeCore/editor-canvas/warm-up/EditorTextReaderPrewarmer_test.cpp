/*
 * Runs the prewarmer with a hand-set clock and a counting read, so the interval and the logged
 * duration can be checked exactly without real waiting times.
 */
#include "EditorTextReaderPrewarmer.h"

#include "TestSupport.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

#include <atomic>

namespace zentrope {
namespace {

QStringList logged;

void collect(QtMsgType, const QMessageLogContext& context, const QString& message) {
    if (QString::fromUtf8(context.category).endsWith(".translate")) logged << message;
}

TEST(EditorTextReaderPrewarmer, RunsOncePerIntervalFromTheEndAndLogsItsDuration) {
    QLoggingCategory::setFilterRules(QStringLiteral("*.translate.info=true"));
    const auto previous = qInstallMessageHandler(collect);
    QDateTime now = QDateTime::fromSecsSinceEpoch(1'000'000, Qt::UTC);
    // Raised on the read queue and checked on the test's thread, hence atomic.
    std::atomic<int> reads = 0;
    QString language;
    EditorTextReaderPrewarmer prewarmer(120, [&] { return now; }, [&](const QString& l) {
        language = l;
        ++reads;
    });

    prewarmer.prepare("de-DE");
    prewarmer.prepare("de-DE");
    EXPECT_TRUE(prewarmer.isRunning());
    // The clock moves before the wait lets the main-thread step run, so start and end lie 800 ms
    // apart and the log says 0.8s.
    now = now.addMSecs(800);
    ASSERT_TRUE(testing::waitUntil([&] { return !prewarmer.isRunning(); }));
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(language, "de-DE");
    EXPECT_EQ(logged, QStringList{"text reader warm-up took 0.8s"});

    // At 119 seconds after the end the call is refused; one second more reaches the limit of 120.
    now = now.addSecs(119);
    prewarmer.prepare("en-US");
    EXPECT_FALSE(prewarmer.isRunning());
    now = now.addSecs(1);
    prewarmer.prepare("en-US");
    EXPECT_TRUE(prewarmer.isRunning());
    ASSERT_TRUE(testing::waitUntil([&] { return !prewarmer.isRunning(); }));
    EXPECT_EQ(reads, 2);
    qInstallMessageHandler(previous);
}

} // namespace
} // namespace zentrope
