/*
 * Counts how often features are used, per month and in memory, and posts the totals at intervals
 * while consent is stored as true. start() opens a session, count() adds to counts_, and a timer
 * on the serial queue calls sendPending(), which moves the counts into one request. lock_ guards
 * the counts, the session flags and generation_, while timer_ and transport_ are touched on the
 * queue alone. Starting and stopping both raise generation_, so a task, timer tick or answer from
 * an earlier session can tell that it is out of date.
 */
#include "ZentropeAnalytics.h"

#include "Dispatch.h"
#include "QtHttpTransport.h"
#include "UserDefaults.h"
#include "Workspace.h"
#include "ZentropeAnalyticsDisclosure.h"
#include "ZentropeAnalyticsStorage.h"
#include "ZentropeConfiguration.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>


namespace zentrope {

namespace {

// This key and the prefix below serve purgeLegacyStorage(), which deletes what is stored under
// them.
const QString storageConsentVersionKey = QStringLiteral("zentrope.analytics.storage-consent-version");
const QString limitPromptPrefix = QStringLiteral("zentrope.analytics.limit-prompt.");

} // namespace

// openURL is left unset here; the constructor fills it in.
std::shared_ptr<ZentropeAnalytics> ZentropeAnalytics::makeStandard() {
    Environment environment;
    environment.defaults = platform::UserDefaults::standard();
    environment.info = ZentropeConfiguration::info();
    environment.makeTransport = [] { return std::make_unique<platform::QtHttpTransport>(); };
    return std::make_shared<ZentropeAnalytics>(std::move(environment));
}

// Environment may be partly filled: missing defaults, transport factory or open action are
// replaced by the real ones, so later code uses them without checking.
ZentropeAnalytics::ZentropeAnalytics(Environment environment)
    : environment_(std::move(environment)),
      queue_(std::make_unique<platform::SerialQueue>(QStringLiteral("com.zentrope.analytics"))) {
    if (!environment_.defaults) environment_.defaults = platform::UserDefaults::standard();
    if (!environment_.makeTransport)
        environment_.makeTransport = [] { return std::make_unique<platform::QtHttpTransport>(); };
    if (!environment_.openURL)
        environment_.openURL = [](const QUrl& url) { platform::Workspace::shared()->openURL(url); };
}

ZentropeAnalytics::~ZentropeAnalytics() {
    {
        // The lock is released before the sync below. A queued sendPending() takes lock_ too, so
        // waiting for the queue while holding it would deadlock.
        std::lock_guard lock(lock_);
        stopReporting();
    }
    // The timer, the request and the transport belong to the queue's thread: end them there.
    queue_->sync([this] {
        timer_.reset();
        transport_.reset();
    });
    queue_.reset();
}

// The type is checked because QVariant would also convert the text "true" or the number 1 to true.
// A value of another type does not count as consent.
bool ZentropeAnalytics::consentIsTrue() const {
    const QVariant consent = environment_.defaults->value(consentKey);
    return consent.typeId() == QMetaType::Bool && consent.toBool();
}

// Reports the stored choice, not whether a session is running; an unconfigured build can return
// true here and still count nothing.
bool ZentropeAnalytics::isEnabled() const { return consentIsTrue(); }

// Returns the key without surrounding spaces; a blank one counts as missing.
std::optional<QString> ZentropeAnalytics::projectKey(const QVariantMap& info) {
    const QVariant value = info.value(ZentropeConfiguration::postHogProjectKeyInfoKey);
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    const QString key = value.toString().trimmed();
    if (key.isEmpty()) return std::nullopt;
    return key;
}

std::optional<QUrl> ZentropeAnalytics::batchURL(const QVariantMap& info) {
    // Without a configured ingestion address this build does not count; no address is built in.
    const QVariant value = info.value(ZentropeConfiguration::postHogHostInfoKey);
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    QUrl url(value.toString(), QUrl::StrictMode);
    // Refuses anything but a plain HTTPS address. A query or fragment would end up behind the
    // appended path, and a user name or password is not accepted.
    if (!url.isValid() || url.scheme() != u"https" || url.host().isEmpty() || !url.userInfo().isEmpty() ||
        url.hasQuery() || url.hasFragment())
        return std::nullopt;
    QString path = url.path();
    if (!path.endsWith(u'/')) path += u'/';
    url.setPath(path + QStringLiteral("batch"));
    return url;
}

// The privacy address is required as well: without one that can be shown, nothing is counted.
bool ZentropeAnalytics::isConfigured() const {
    return projectKey(environment_.info) && batchURL(environment_.info) && privacyPolicyURL();
}

std::optional<QUrl> ZentropeAnalytics::privacyPolicyURL() const {
    return ZentropeConfiguration::httpsURL(ZentropeConfiguration::privacyURLInfoKey, environment_.info);
}

// Asks whether a choice was ever stored, not what it was. A stored false is an answer, so the
// question does not come up again.
bool ZentropeAnalytics::needsDisclosure() const {
    return isConfigured() && !environment_.defaults->value(consentKey).isValid();
}

// Adds up all months and features. Counts already handed to a request are no longer included.
int ZentropeAnalytics::pendingCount() const {
    std::lock_guard lock(lock_);
    int total = 0;
    for (const auto& [key, value] : counts_) total += value;
    return total;
}

// Uses UTC, so the month does not depend on the local time zone: half past midnight on 1 March at
// UTC+2 still belongs to February.
QString ZentropeAnalytics::month(const QDateTime& moment) {
    const QDate date = moment.toUTC().date();
    return QString::asprintf("%04d-%02d", date.year(), date.month());
}

QByteArray ZentropeAnalytics::batchBody(const QString& key, const std::map<CountKey, int>& counts) {
    QJsonArray events;
    for (const auto& [countKey, value] : counts) { // the map's order: month, then feature
        // One event per month and feature, with the total inside: three uses give one event with a
        // count of 3. The distinct_id is the same constant everywhere, so it does not tell one
        // installation from another.
        const QJsonObject properties{{"distinct_id", "zentrope-feature-counts-v1"},
                                     {"feature", countKey.feature},
                                     {"count", value},
                                     {"month", countKey.month},
                                     {"$process_person_profile", false},
                                     {"$geoip_disable", true},
                                     {"$ip", QJsonValue::Null}};
        events.append(QJsonObject{{"event", "zentrope_feature_count"}, {"properties", properties}});
    }
    return QJsonDocument(QJsonObject{{"api_key", key}, {"batch", events}}).toJson(QJsonDocument::Compact);
}

// Removes identifiers and stored data left in the settings and on disk. The result reflects the
// folder purge alone, and start() relies on it.
bool ZentropeAnalytics::purgeLegacyStorage() {
    platform::UserDefaults& defaults = *environment_.defaults;
    defaults.removeValue(installIdentifierKey);
    defaults.removeValue(storageConsentVersionKey);
    // These keys end in varying text, so they have to be found by their prefix.
    for (const QString& key : defaults.keys())
        if (key.startsWith(limitPromptPrefix)) defaults.removeValue(key);
    const QString folder = environment_.storageDirectory.value_or(
        QDir::homePath() + QStringLiteral("/.local/share/") + ZentropeConfiguration::runningBundleIdentifier());
    return ZentropeAnalyticsStorage::purge(folder, projectKey(environment_.info)).has_value();
}

void ZentropeAnalytics::start() {
    std::lock_guard lock(lock_);
    if (sessionActive_) return;
    // If the old data cannot be removed, no session begins and nothing is counted.
    if (!purgeLegacyStorage()) return;
    if (!isConfigured() || !consentIsTrue()) return;
    sessionActive_ = true;
    const std::uint64_t generation = ++generation_;
    queue_->async([this, generation] {
        {
            std::lock_guard lock(lock_);
            // The session may have been stopped between queuing this task and running it; without
            // this check a timer would be left running for a session that has ended.
            if (generation != generation_) return;
        }
        // Created here because a QTimer belongs to the thread that makes it and needs to fire on
        // the queue.
        timer_ = std::make_unique<QTimer>();
        timer_->setTimerType(Qt::PreciseTimer);
        timer_->setInterval(environment_.reportInterval);
        QObject::connect(timer_.get(), &QTimer::timeout, [this, generation] { sendPending(generation, {}); });
        timer_->start();
    });
}

// Call with lock_ held. Drops the unsent counts at once and leaves the rest to the queue. Tasks
// there run in order, so if start() follows immediately, the old timer is gone before the new one
// is made.
void ZentropeAnalytics::stopReporting() {
    ++generation_;
    counts_.clear();
    sessionActive_ = false;
    requestInFlight_ = false;
    // Moved out under the lock, and kept alive by the task until it has been cancelled on the
    // queue.
    std::shared_ptr<platform::HttpCall> call = std::move(reportCall_);
    queue_->async([this, call] {
        if (call) call->cancel();
        timer_.reset();
    });
}

void ZentropeAnalytics::count(const QString& feature) {
    std::lock_guard lock(lock_);
    // Consent is read again on each use, so a choice withdrawn directly in the settings also ends
    // the session and discards its counts.
    if (!consentIsTrue()) {
        stopReporting();
        return;
    }
    // Uses before start(), or in a build that is not configured, are not kept for later.
    if (!sessionActive_) return;
    ++counts_[CountKey{feature, month(environment_.now())}];
}

void ZentropeAnalytics::setEnabled(bool enabled) {
    {
        // The inner block ends before start() is called, because start() takes the same lock.
        std::lock_guard lock(lock_);
        environment_.defaults->setValue(consentKey, enabled);
        if (!enabled) {
            stopReporting();
            purgeLegacyStorage();
            return;
        }
    }
    start();
}

void ZentropeAnalytics::showDisclosureIfNeeded() {
    ZentropeAnalyticsDisclosure::showIfNeeded(*this, environment_.openURL);
}

// Passes no generation, so it reports for whichever session is current. The completion is called
// even when there was nothing to send.
void ZentropeAnalytics::reportPendingCounts(std::function<void()> completion) {
    queue_->async([this, completion = std::move(completion)] { sendPending(std::nullopt, completion); });
}

// Runs on the analytics queue.
void ZentropeAnalytics::sendPending(std::optional<std::uint64_t> expectedGeneration, std::function<void()> completion) {
    const auto finish = [&completion] {
        if (completion) completion();
    };
    std::unique_lock lock(lock_);
    if (expectedGeneration && *expectedGeneration != generation_) {
        // Unlocked first, here and below, so that the completion may call back into this object.
        lock.unlock();
        return finish();
    }
    if (!consentIsTrue()) {
        stopReporting();
        lock.unlock();
        return finish();
    }
    const std::optional<QString> key = projectKey(environment_.info);
    const std::optional<QUrl> url = batchURL(environment_.info);
    // While a request is under way the new counts stay in counts_ and go out with a later report,
    // so at most one request of a session runs at a time.
    if (!sessionActive_ || requestInFlight_ || counts_.empty() || !key || !url) {
        lock.unlock();
        return finish();
    }
    platform::HttpRequest request{*url,
                                  batchBody(*key, counts_),
                                  {{"Content-Type", "application/json"}, {"User-Agent", "Zentrope-Feature-Counts"}}};
    if (!transport_) transport_ = environment_.makeTransport();
    const std::uint64_t generation = generation_;
    counts_.clear(); // they travel in the request now; a failed request loses them
    requestInFlight_ = true;
    // The handler has to run after post() has returned: it takes lock_, which is held here, and
    // clears reportCall_, which is assigned from that return value.
    reportCall_ = transport_->post(request, [this, generation, completion](platform::HttpResult) {
        {
            std::lock_guard lock(lock_);
            // An answer to a stopped session must not clear the flag or the call of the session
            // that followed it.
            if (generation == generation_) {
                requestInFlight_ = false;
                reportCall_.reset();
            }
        }
        if (completion) completion();
    });
}

} // namespace zentrope
