/*
 * Records the stages of a run as entries stamped with the seconds since construction, and turns
 * them into log lines, a summary and a report. Times come from one injected clock, so the entries,
 * the time in the stage and the total share a scale. The text forms are built from the same line
 * function, which keeps them alike.
 */
#include "TranslateRunTrail.h"

#include "Graphemes.h"
#include "ZentropeLogging.h"

#include <QUuid>

#include <chrono>

ZENTROPE_LOGGING_CATEGORY(lcTranslate, "translate")

namespace zentrope {

namespace {

// One digit after a point in every locale (QString::number ignores the locale).
QString oneDecimal(double seconds)
{
    return QString::number(seconds, 'f', 1);
}

} // namespace

// Returned by reference so that the caller can replace the trail; the pointer is null until
// something is stored.
std::shared_ptr<TranslateRunTrail>& TranslateRunTrail::latest()
{
    static std::shared_ptr<TranslateRunTrail> trail;
    return trail;
}

TranslateRunTrail::Clock TranslateRunTrail::systemClock()
{
    return [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
}

// The members are initialised in the order of their declaration, so clock_ must stay declared
// before started_, which calls it. An empty clock falls back to the system one. The id is only a
// short label: four digits allow 65536 values, so two runs can share one.
TranslateRunTrail::TranslateRunTrail(Clock clock)
    : clock_(clock ? std::move(clock) : systemClock()),
      started_(clock_()),
      id_(QUuid::createUuid().toString(QUuid::WithoutBraces).left(4).toUpper())
{
}

void TranslateRunTrail::mark(TranslateStage stage, const QString& detail)
{
    const double at = clock_() - started_;
    // The time is read once, so the entry and its log line agree.
    entries_.push_back({stage, detail, at});
    // All four values go into one arg call, which fills them in a single pass; chained calls would
    // replace a "%1" that happens to occur in an earlier value.
    qCInfo(lcTranslate).noquote() << QStringLiteral("run %1 +%2s %3 %4").arg(id_, oneDecimal(at), rawValue(stage), detail);
}

TranslateStage TranslateRunTrail::stage() const
{
    return entries_.empty() ? TranslateStage::readingText : entries_.back().stage;
}

double TranslateRunTrail::secondsInStage() const
{
    return total() - (entries_.empty() ? 0 : entries_.back().at);
}

double TranslateRunTrail::total() const
{
    return clock_() - started_;
}

QString TranslateRunTrail::line(const Entry& entry)
{
    QString text = rawValue(entry.stage) + QLatin1Char(' ') + oneDecimal(entry.at) + QLatin1Char('s');
    if (!entry.detail.isEmpty()) text += QStringLiteral(" (") + entry.detail + QLatin1Char(')');
    return text;
}

QStringList TranslateRunTrail::lines() const
{
    QStringList result;
    for (const auto& entry : entries_) result.append(line(entry));
    return result;
}

QString TranslateRunTrail::summary() const
{
    return lines().join(QStringLiteral(" > "));
}

QString TranslateRunTrail::reportText() const
{
    const QString text = (QStringList{QStringLiteral("Latest Translate run:")} + lines()).join(QLatin1Char('\n'));
    const platform::GraphemeIndex characters(text);
    if (characters.count() <= reportTextLimit) return text;
    // The limit counts graphemes while left() counts UTF-16 units, so the index converts it.
    // Cutting at 2000 units could split an emoji.
    return text.left(characters.utf16Offset(reportTextLimit));
}

} // namespace zentrope
