#pragma once

// The timed record of one Translate Capture run: the stages it entered, with a detail and the
// seconds since the run started. Every mark is logged to "com.zentrope.app.translate" as it
// happens; the latest run's trail stays in memory so that a bug report can carry its report
// text. Main thread only.

#include "TranslateStage.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace zentrope {

class TranslateRunTrail {
public:
    // Seconds on any fixed scale; only differences are read.
    using Clock = std::function<double()>;

    struct Entry {
        TranslateStage stage = TranslateStage::readingText;
        QString detail;
        double at = 0;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    static constexpr qsizetype reportTextLimit = 2000;

    // The trail of the most recent run; none before the first run of the process.
    static std::shared_ptr<TranslateRunTrail>& latest();
    // The system's monotonic clock.
    static Clock systemClock();

    explicit TranslateRunTrail(Clock clock = systemClock());

    // Four upper-case hexadecimal digits, the same in every log line of the run.
    const QString& id() const { return id_; }
    double started() const { return started_; }
    const std::vector<Entry>& entries() const { return entries_; }

    void mark(TranslateStage stage, const QString& detail = {});

    // The stage of the last entry; reading text before any.
    TranslateStage stage() const;
    // Seconds since the last entry (since the start before any).
    double secondsInStage() const;
    double total() const;
    // The lines joined with " > ".
    QString summary() const;
    // "Latest Translate run:" and one line per entry, cut to reportTextLimit characters.
    QString reportText() const;

    // "translating 12.4s (7 blocks)": the detail in parentheses only when there is one, and the
    // seconds with a point whatever the locale.
    static QString line(const Entry& entry);

private:
    QStringList lines() const;

    Clock clock_;
    double started_ = 0;
    QString id_;
    std::vector<Entry> entries_;
};

} // namespace zentrope
