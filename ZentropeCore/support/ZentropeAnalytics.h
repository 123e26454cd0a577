#pragma once

#include "HttpTransport.h"
#include "UsageAnalytics.h"

#include <QDateTime>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace zentrope {

namespace platform {
class SerialQueue;
class UserDefaults;
} // namespace platform

// Counts how often features are used, per feature and UTC month, only after the person agreed,
// and sends the counts hourly as one anonymous batch. Counts live in memory only. All state sits
// behind one lock, so counts may come from any thread; the timer and the network requests live
// on the queue "com.zentrope.analytics".
class ZentropeAnalytics final : public UsageAnalytics {
public:
    static inline const QString consentKey = QStringLiteral("zentrope.analytics.consent-enabled");
    static inline const QString installIdentifierKey = QStringLiteral("zentrope.analytics.install-id");

    struct CountKey {
        QString feature;
        QString month; // "2025-03", in UTC
        // Ordered by month, then feature: the order of the events in a batch.
        friend bool operator<(const CountKey& a, const CountKey& b) {
            return a.month != b.month ? a.month < b.month : a.feature < b.feature;
        }
        friend bool operator==(const CountKey&, const CountKey&) = default;
    };

    struct Environment {
        std::shared_ptr<platform::UserDefaults> defaults;
        QVariantMap info;
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
        // Made on the analytics queue when the first batch is sent.
        std::function<std::unique_ptr<platform::HttpTransport>()> makeTransport;
        // The folder of the legacy analytics files; ~/.local/share/<bundle id> when none.
        std::optional<QString> storageDirectory;
        std::chrono::milliseconds reportInterval{std::chrono::hours(1)};
        // Opens an address (the privacy policy); the desktop's when empty.
        std::function<void(const QUrl&)> openURL;
    };

    // The application's instance: standard settings, the bundle information, HTTPS.
    static std::shared_ptr<ZentropeAnalytics> makeStandard();

    explicit ZentropeAnalytics(Environment environment);
    ~ZentropeAnalytics() override;

    bool isEnabled() const;
    bool isConfigured() const override;
    std::optional<QUrl> privacyPolicyURL() const;
    bool needsDisclosure() const;
    int pendingCount() const;

    void setEnabled(bool enabled);
    void start() override;
    void count(const QString& feature) override;
    void showDisclosureIfNeeded() override;
    void captureHandoffBoardUsed() { count(QStringLiteral("handoff_board")); }
    // Sends the pending counts now; the completion runs on the analytics queue once the request
    // ended or nothing was sent.
    void reportPendingCounts(std::function<void()> completion = {});

    const QVariantMap& info() const { return environment_.info; }

    // The project key, trimmed; none when empty.
    static std::optional<QString> projectKey(const QVariantMap& info);
    // The https ingestion address without user, query or fragment, with "batch" appended.
    static std::optional<QUrl> batchURL(const QVariantMap& info);
    // The batch body for these counts, events sorted by month then feature.
    static QByteArray batchBody(const QString& projectKey, const std::map<CountKey, int>& counts);
    // "%04d-%02d" of the moment in UTC.
    static QString month(const QDateTime& moment);

private:
    bool consentIsTrue() const;
    bool purgeLegacyStorage();
    void stopReporting();
    void sendPending(std::optional<std::uint64_t> expectedGeneration, std::function<void()> completion);

    Environment environment_;
    std::unique_ptr<platform::SerialQueue> queue_;
    // Touched on the queue only.
    std::unique_ptr<platform::HttpTransport> transport_;
    std::unique_ptr<QTimer> timer_;

    mutable std::mutex lock_;
    std::map<CountKey, int> counts_;
    bool sessionActive_ = false;
    std::shared_ptr<platform::HttpCall> reportCall_;
    bool requestInFlight_ = false;
    std::uint64_t generation_ = 0;
};

} // namespace zentrope
