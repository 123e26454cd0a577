#pragma once

// ICU regular expressions (look-behind included) over QString, with UTF-16 ranges.

#include "Utf16Range.h"

#include <QString>
#include <QStringView>

#include <chrono>
#include <expected>
#include <memory>
#include <optional>
#include <vector>

namespace zentrope::platform {

class RegularExpression {
public:
    struct Options {
        bool caseInsensitive = false;
        // The pattern is plain text, matched literally.
        bool literal = false;
        // Steps of ICU's match engine a search may take (roughly milliseconds); 0 is unbounded.
        // Patterns that come from users carry one, so a runaway search ends instead of hanging.
        int timeLimit = 0;
    };

    // A search that took more than the time limit; what it found so far is dropped.
    struct TimedOut {
        friend bool operator==(const TimedOut&, const TimedOut&) = default;
    };

    // One match: the whole match first, then one range per capture group (notFound location
    // for a group that did not take part).
    struct Match {
        std::vector<Utf16Range> ranges;
        Utf16Range range() const { return ranges.front(); }
        friend bool operator==(const Match&, const Match&) = default;
    };

    // A pattern that does not compile gives ICU's error text.
    static std::expected<RegularExpression, QString> make(const QString& pattern, Options options);
    static std::expected<RegularExpression, QString> make(const QString& pattern) { return make(pattern, Options{}); }

    RegularExpression(const RegularExpression&);
    RegularExpression& operator=(const RegularExpression&);
    RegularExpression(RegularExpression&&) noexcept;
    RegularExpression& operator=(RegularExpression&&) noexcept;
    ~RegularExpression();

    // Every non-overlapping match, left to right. Safe to call from several threads at once.
    std::vector<Match> matches(QStringView text) const;
    // A moment after which a search ends as timed out: one budget shared by many searches.
    using Deadline = std::chrono::steady_clock::time_point;

    // The same, reporting a search that ran out of time instead of its partial result. With a
    // deadline the search also ends once it has passed, whatever the pattern's own limit.
    std::expected<std::vector<Match>, TimedOut> boundedMatches(QStringView text,
                                                               std::optional<Deadline> deadline = std::nullopt) const;
    std::optional<Match> firstMatch(QStringView text) const;
    const QString& pattern() const { return pattern_; }

private:
    struct Compiled;
    RegularExpression(QString pattern, std::shared_ptr<const Compiled> compiled);
    std::expected<std::vector<Match>, TimedOut> run(QStringView text, size_t limit,
                                                    std::optional<Deadline> deadline = std::nullopt) const;

    QString pattern_;
    std::shared_ptr<const Compiled> compiled_;
};

} // namespace zentrope::platform
