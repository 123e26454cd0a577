/*
 * Compiles ICU patterns and runs them over QString text. Compilation yields an immutable object
 * that copies share, and every search goes through one routine that creates its own matcher,
 * applies the time limits and collects the ranges. The public searches differ in how many matches
 * they ask for and in whether they report a timeout or turn it into an empty result.
 */
#include "RegularExpression.h"

#include "IcuText.h"

#include <unicode/regex.h>

namespace zentrope::platform {

// Holds what copies of an expression share; it is not changed after make() has filled it.
struct RegularExpression::Compiled {
    std::unique_ptr<icu::RegexPattern> pattern;
    int timeLimit = 0;
};

std::expected<RegularExpression, QString> RegularExpression::make(const QString& pattern, Options options)
{
    uint32_t flags = 0;
    if (options.caseInsensitive)
        flags |= UREGEX_CASE_INSENSITIVE;
    if (options.literal)
        flags |= UREGEX_LITERAL;
    UParseError parseError{};
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(icutext::alias(pattern), flags, parseError, status));
    if (U_FAILURE(status) || !compiled)
        return std::unexpected(QString::fromLatin1(u_errorName(status)));
    auto holder = std::make_shared<Compiled>();
    holder->pattern = std::move(compiled);
    // A negative limit becomes 0, which means unbounded.
    holder->timeLimit = std::max(options.timeLimit, 0);
    return RegularExpression(pattern, std::move(holder));
}

RegularExpression::RegularExpression(QString pattern, std::shared_ptr<const Compiled> compiled)
    : pattern_(std::move(pattern)), compiled_(std::move(compiled))
{
}

// A copy shares the compiled pattern. A moved-from expression has none left and must not be
// searched until it is assigned again.
RegularExpression::RegularExpression(const RegularExpression&) = default;
RegularExpression& RegularExpression::operator=(const RegularExpression&) = default;
RegularExpression::RegularExpression(RegularExpression&&) noexcept = default;
RegularExpression& RegularExpression::operator=(RegularExpression&&) noexcept = default;
RegularExpression::~RegularExpression() = default;

namespace {

// ICU asks between slices of a search (a few thousand steps) whether to go on.
UBool beforeDeadline(const void* context, int32_t)
{
    return std::chrono::steady_clock::now() < *static_cast<const RegularExpression::Deadline*>(context);
}

} // namespace

// Runs the pattern over the text; `limit` stops after that many matches (0: no limit).
std::expected<std::vector<RegularExpression::Match>, RegularExpression::TimedOut>
RegularExpression::run(QStringView text, size_t limit, std::optional<Deadline> deadline) const
{
    std::vector<Match> result;
    // A quick search could finish before ICU first asks the callback, so a deadline that has
    // already passed is checked here.
    if (deadline && std::chrono::steady_clock::now() >= *deadline)
        return std::unexpected(TimedOut{});
    UErrorCode status = U_ZERO_ERROR;
    // A matcher per call: the compiled pattern is shared between threads, matchers are not.
    std::unique_ptr<icu::RegexMatcher> matcher(compiled_->pattern->matcher(status));
    if (U_FAILURE(status))
        return result;
    if (compiled_->timeLimit > 0)
        matcher->setTimeLimit(compiled_->timeLimit, status);
    if (deadline) {
        // ICU counts steps, and asks the callback, only while a time limit is set.
        if (compiled_->timeLimit <= 0)
            matcher->setTimeLimit(INT32_MAX, status);
        // The callback keeps a pointer to this call's own deadline parameter, which outlives the
        // matcher.
        matcher->setMatchCallback(&beforeDeadline, &*deadline, status);
    }
    // The matcher refers to this string without copying it, so it must stay a named variable until
    // the search ends.
    const icu::UnicodeString input = icutext::alias(text);
    matcher->reset(input);
    const int32_t groups = matcher->groupCount();
    while (matcher->find(status) && U_SUCCESS(status)) {
        Match match;
        for (int32_t g = 0; g <= groups; ++g) {
            const int32_t start = matcher->start(g, status);
            const int32_t end = matcher->end(g, status);
            // ICU reports -1 for a group that took no part. Its entry is still added, so that
            // index g stays group g.
            match.ranges.push_back(start < 0 ? Utf16Range{Utf16Range::notFound, 0} : Utf16Range{start, end - start});
        }
        result.push_back(std::move(match));
        if (limit && result.size() >= limit)
            break;
    }
    // Running out of backtracking stack is reported like a timeout, as another sign of a runaway
    // pattern. Matches already collected are discarded.
    if (status == U_REGEX_TIME_OUT || status == U_REGEX_STACK_OVERFLOW || status == U_REGEX_STOPPED_BY_CALLER)
        return std::unexpected(TimedOut{});
    return result;
}

std::vector<RegularExpression::Match> RegularExpression::matches(QStringView text) const
{
    // A timeout looks the same as no match here; callers that must tell them apart use
    // boundedMatches().
    return run(text, 0).value_or(std::vector<Match>{});
}

std::expected<std::vector<RegularExpression::Match>, RegularExpression::TimedOut>
RegularExpression::boundedMatches(QStringView text, std::optional<Deadline> deadline) const
{
    return run(text, 0, deadline);
}

std::optional<RegularExpression::Match> RegularExpression::firstMatch(QStringView text) const
{
    // A limit of 1 ends the search after the first match instead of scanning the rest of the text.
    auto found = run(text, 1).value_or(std::vector<Match>{});
    if (found.empty())
        return std::nullopt;
    return std::move(found.front());
}

} // namespace zentrope::platform
