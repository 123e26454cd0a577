/*
 * Tests ZentropeAnalytics end to end, with real HTTPS requests to a local server, settings in
 * memory and a temporary folder for legacy files. Harness owns these parts and a clock the tests
 * can set, and make builds an instance wired to them. Short report intervals let the timer fire
 * within a test; an interval of one hour leaves sending to explicit calls. Absence is shown by
 * waiting for a while and then checking that nothing more has arrived.
 */
#include "LocalHttpsServer.h"
#include "MemoryUserDefaults.h"
#include "QtHttpTransport.h"
#include "ZentropeAnalytics.h"
#include "ZentropeAnalyticsStorage.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

using namespace zentrope;
using namespace std::chrono_literals;

namespace {

// The key is padded with spaces and a newline on purpose: the batch test expects "phc_key", which
// proves the trimming.
QVariantMap configuredInfo(const QUrl& host) {
    return {{"ZentropePostHogProjectKey", " phc_key \n"},
            {"ZentropePostHogHost", host.toString()},
            {"ZentropePrivacyURL", "https://zentrope.test/privacy"}};
}

// Must outlive each instance it makes, because the clock callback keeps a pointer to it. Tests
// therefore declare the harness first, so that it is destroyed last.
struct Harness {
    zentrope::testing::LocalHttpsServer server;
    QTemporaryDir legacy;
    std::shared_ptr<platform::MemoryUserDefaults> defaults = std::make_shared<platform::MemoryUserDefaults>();
    // Guards clock, since counting is allowed from any thread and the callback may then run beside
    // setClock.
    std::mutex clockLock;
    QDateTime clock = QDateTime(QDate(2025, 3, 14), QTime(12, 0), QTimeZone::utc());

    std::unique_ptr<ZentropeAnalytics> make(std::chrono::milliseconds interval = 200ms,
                                            std::optional<QVariantMap> info = std::nullopt) {
        ZentropeAnalytics::Environment environment;
        environment.defaults = defaults;
        environment.info = info.value_or(configuredInfo(server.url("/ingest")));
        environment.now = [this] {
            std::lock_guard lock(clockLock);
            return clock;
        };
        // Taken here and copied into the callback, which runs later on the analytics queue and so
        // needs nothing from the harness.
        const QSslConfiguration ssl = server.clientConfiguration();
        environment.makeTransport = [ssl] { return std::make_unique<platform::QtHttpTransport>(ssl); };
        // start() deletes legacy files, so it is pointed at the temporary folder and not at the
        // user's own data folder.
        environment.storageDirectory = legacy.path();
        environment.reportInterval = interval;
        return std::make_unique<ZentropeAnalytics>(std::move(environment));
    }

    void setClock(const QDateTime& moment) {
        std::lock_guard lock(clockLock);
        clock = moment;
    }
};

} // namespace

TEST(ZentropeAnalytics, NothingIsCountedOrSentWithoutConsent) {
    Harness h;
    ASSERT_TRUE(h.server.isReady());
    // An invalid QVariant stands for no answer yet, false for a refusal; both must behave alike.
    for (const QVariant consent : {QVariant(), QVariant(false)}) {
        h.defaults->setValue(ZentropeAnalytics::consentKey, consent);
        auto analytics = h.make();
        analytics->start();
        analytics->count("copy_code");
        EXPECT_EQ(analytics->pendingCount(), 0);
        // Long enough for two intervals of 200 ms, so a running timer would have shown itself.
        QTest::qWait(500);
        EXPECT_TRUE(h.server.requests.empty());
    }
    // Consent given but never started: nothing is kept either.
    h.defaults->setValue(ZentropeAnalytics::consentKey, true);
    auto analytics = h.make();
    analytics->count("copy_code");
    EXPECT_EQ(analytics->pendingCount(), 0);
}

TEST(ZentropeAnalytics, WithConsentOneSortedAnonymousBatchGoesOutPerInterval) {
    Harness h;
    ASSERT_TRUE(h.server.isReady());
    h.defaults->setValue(ZentropeAnalytics::consentKey, true);
    auto analytics = h.make(300ms);
    analytics->start();
    analytics->start(); // a second start makes no second timer
    // 00:30 on 1 April at UTC+2 is still March in UTC.
    h.setClock(QDateTime(QDate(2025, 4, 1), QTime(0, 30), QTimeZone(7200)));
    // 00:30 at UTC+2 (7200 seconds) is 22:30 on 31 March in UTC, so these two counts belong to
    // "2025-03".
    analytics->count("compare");
    analytics->count("auto_redact");
    // The clock goes back, so the earlier month is counted last and "compare" before
    // "auto_redact". Insertion order would then fail the check on the batch.
    h.setClock(QDateTime(QDate(2025, 2, 10), QTime(8, 0), QTimeZone::utc()));
    analytics->count("compare");
    analytics->count("auto_redact");
    analytics->count("auto_redact");
    // Uses are summed, not keys: two in March and three in February make 5, though they form only
    // four events. This must be reached before the first fire at 300 ms.
    EXPECT_EQ(analytics->pendingCount(), 5);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !h.server.requests.empty(); }, 10'000));
    EXPECT_EQ(analytics->pendingCount(), 0); // emptied as the request started
    // Covers two more intervals of 300 ms.
    QTest::qWait(700);
    ASSERT_EQ(h.server.requests.size(), 1u); // later fires found nothing to send
    const auto& request = h.server.requests[0];
    EXPECT_EQ(request.path, "/ingest/batch");
    EXPECT_EQ(request.headers.at("user-agent"), "Zentrope-Feature-Counts");
    EXPECT_EQ(request.headers.at("content-type"), "application/json");
    EXPECT_EQ(request.headers.count("cookie"), 0u);
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    EXPECT_EQ(body["api_key"].toString(), "phc_key");
    const QJsonArray batch = body["batch"].toArray();
    // An assertion and not an expectation, as the loop below indexes four events.
    ASSERT_EQ(batch.size(), 4);
    const QStringList expected{"2025-02 auto_redact 2", "2025-02 compare 1", "2025-03 auto_redact 1",
                               "2025-03 compare 1"};
    for (int i = 0; i < 4; ++i) {
        const QJsonObject event = batch[i].toObject();
        EXPECT_EQ(event["event"].toString(), "zentrope_feature_count");
        const QJsonObject p = event["properties"].toObject();
        EXPECT_EQ(QStringLiteral("%1 %2 %3").arg(p["month"].toString(), p["feature"].toString()).arg(p["count"].toInt()),
                  expected[i]);
        EXPECT_EQ(p["distinct_id"].toString(), "zentrope-feature-counts-v1");
        EXPECT_EQ(p["$process_person_profile"], QJsonValue(false));
        EXPECT_EQ(p["$geoip_disable"], QJsonValue(true));
        // A missing key would be undefined, which is not null in Qt's JSON, so this also proves
        // that the key is sent.
        EXPECT_TRUE(p["$ip"].isNull());
        // Month, feature, count and the four properties checked above make seven; any extra
        // property sent along would fail here.
        EXPECT_EQ(p.size(), 7);
    }
}

TEST(ZentropeAnalytics, TurningConsentOffDiscardsCountsAndCancelsTheRequestInFlight) {
    Harness h;
    ASSERT_TRUE(h.server.isReady());
    h.server.answers = false; // the first request hangs
    h.defaults->setValue(ZentropeAnalytics::consentKey, true);
    // With an hourly timer only reportPendingCounts sends during this test.
    auto analytics = h.make(1h);
    analytics->start();
    analytics->count("scrolling");
    std::atomic<bool> ended = false;
    analytics->reportPendingCounts([&] { ended = true; });
    // Waiting for the request to reach the server makes sure the first count has left the pending
    // ones, so the next count gives 1 and not 2.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !h.server.requests.empty(); }, 10'000));
    analytics->count("scrolling"); // waits for the next send while one is in flight
    EXPECT_EQ(analytics->pendingCount(), 1);

    // Has to drop the waiting count and stop the hanging request, and store the refusal.
    analytics->setEnabled(false);
    EXPECT_EQ(h.defaults->value(ZentropeAnalytics::consentKey), QVariant(false));
    EXPECT_EQ(analytics->pendingCount(), 0);
    analytics->count("scrolling");
    EXPECT_EQ(analytics->pendingCount(), 0);
    QTest::qWait(300);
    EXPECT_FALSE(ended); // the cancelled request never completes

    // Switching it on again starts afresh without sending at once.
    h.server.answers = true;
    // No second start() is needed: counting resumes as soon as consent returns.
    analytics->setEnabled(true);
    analytics->count("scrolling");
    EXPECT_EQ(analytics->pendingCount(), 1);
    QTest::qWait(200);
    // The one request is the hanging one from before.
    EXPECT_EQ(h.server.requests.size(), 1u);
}

TEST(ZentropeAnalytics, UnusableConfigurationsAreNotConfigured) {
    Harness h;
    const QUrl host("https://ingest.zentrope.test");
    // Returns the usable configuration with one key replaced or, for an invalid value, removed.
    // Each case thus has a single fault, and a failure points to it.
    const auto with = [&](const QString& key, const QVariant& value) {
        QVariantMap info = configuredInfo(host);
        if (value.isValid()) info[key] = value;
        else info.remove(key);
        return info;
    };
    const QVariantMap unusable[] = {
        with("ZentropePostHogProjectKey", "   "),
        with("ZentropePostHogProjectKey", QVariant()),
        with("ZentropePostHogHost", "http://ingest.zentrope.test"),
        with("ZentropePostHogHost", "https://ingest.zentrope.test?x=1"),
        with("ZentropePostHogHost", "https://ingest.zentrope.test#f"),
        with("ZentropePostHogHost", "https://user@ingest.zentrope.test"),
        with("ZentropePostHogHost", QVariant()),
        with("ZentropePrivacyURL", "https:///privacy"),
        with("ZentropePrivacyURL", QVariant()),
    };
    for (const QVariantMap& info : unusable) {
        auto analytics = h.make(1h, info);
        EXPECT_FALSE(analytics->isConfigured()) << QJsonDocument::fromVariant(info).toJson().toStdString();
        EXPECT_FALSE(analytics->needsDisclosure());
    }
    auto configured = h.make(1h, configuredInfo(host));
    EXPECT_TRUE(configured->isConfigured());
    // The settings are as empty as in the loop, so the false results there come from the
    // configuration and not from a stored answer.
    EXPECT_TRUE(configured->needsDisclosure());
    EXPECT_EQ(ZentropeAnalytics::batchURL(configuredInfo(QUrl("https://h.test/ingest"))), QUrl("https://h.test/ingest/batch"));
}

TEST(ZentropeAnalytics, StartPurgesLegacyKeysAndFilesAndAFailedPurgeKeepsItStopped) {
    Harness h;
    ASSERT_TRUE(h.server.isReady());
    h.defaults->setValue(ZentropeAnalytics::consentKey, true);
    h.defaults->setValue(ZentropeAnalytics::installIdentifierKey, "abc");
    h.defaults->setValue("zentrope.analytics.limit-prompt.x", 1);
    h.defaults->setValue("zentrope.other", 1);
    QDir folder(h.legacy.path());
    // Two names carry the prefix, one in the folder and one in the project's subfolder; the other
    // two must survive beside them.
    for (const char* name : {"posthog.queue", "agent.sock", "phc_key/posthog.state", "phc_key/keep"}) {
        folder.mkpath(QFileInfo(folder.filePath(name)).path());
        QFile file(folder.filePath(name));
        file.open(QIODevice::WriteOnly);
    }
    // A directory with content, which goes only if the removal is recursive.
    folder.mkpath("posthog.cache/inner");
    auto analytics = h.make(1h);
    analytics->start();
    EXPECT_FALSE(h.defaults->value(ZentropeAnalytics::installIdentifierKey).isValid());
    EXPECT_FALSE(h.defaults->value("zentrope.analytics.limit-prompt.x").isValid());
    EXPECT_TRUE(h.defaults->value("zentrope.other").isValid());
    EXPECT_FALSE(folder.exists("posthog.queue"));
    EXPECT_FALSE(folder.exists("posthog.cache"));
    EXPECT_FALSE(folder.exists("phc_key/posthog.state"));
    EXPECT_TRUE(folder.exists("agent.sock"));
    EXPECT_TRUE(folder.exists("phc_key/keep"));
    // Shows that a purge that succeeded lets counting begin.
    analytics->count("compare");
    EXPECT_EQ(analytics->pendingCount(), 1);

    // A linked folder is never followed: the purge fails and nothing starts.
    QTemporaryDir elsewhere;
    QFile::link(elsewhere.path(), h.legacy.filePath("linked"));
    // The file behind the link is what would vanish if the link were followed.
    QFile(elsewhere.filePath("posthog.x")).open(QIODevice::WriteOnly);
    EXPECT_FALSE(ZentropeAnalyticsStorage::purge(h.legacy.filePath("linked"), std::nullopt));
    EXPECT_TRUE(QFile::exists(elsewhere.filePath("posthog.x")));
    // A key with a separator is refused as a folder name.
    EXPECT_FALSE(ZentropeAnalyticsStorage::purge(h.legacy.path(), QString("a/b")));
    // Without a project key, real subfolders are purged and linked ones left alone.
    EXPECT_TRUE(ZentropeAnalyticsStorage::purge(h.legacy.path(), std::nullopt));
    EXPECT_TRUE(QFile::exists(elsewhere.filePath("posthog.x")));

    // Built by hand so that the storage folder can be the link. No transport is given, since one
    // is made only when a batch is sent.
    ZentropeAnalytics::Environment environment;
    environment.defaults = h.defaults;
    environment.info = configuredInfo(h.server.url());
    environment.storageDirectory = h.legacy.filePath("linked");
    ZentropeAnalytics refused(environment);
    refused.start();
    refused.count("compare");
    // Consent is still stored as true, so only the failed purge explains the zero.
    EXPECT_EQ(refused.pendingCount(), 0);
}
