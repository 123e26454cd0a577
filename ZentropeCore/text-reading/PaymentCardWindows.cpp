#include "PaymentCardWindows.h"

#include <algorithm>

namespace zentrope::PaymentCardWindows {

namespace {

constexpr qsizetype shortest = 12;
constexpr qsizetype longest = 19;
constexpr qsizetype maximumPlainGroup = 4;

// Lengths the networks issue for their prefixes.
bool isBrandLength(const PaymentCard& card) {
    const qsizetype length = card.number().size();
    switch (card.brand()) {
    case PaymentCardBrand::visa: return length == 13 || length == 16 || length == 19;
    case PaymentCardBrand::mastercard: return length == 16;
    case PaymentCardBrand::amex: return length == 15;
    case PaymentCardBrand::unknown: return false;
    }
    return false;
}

class Finder {
public:
    explicit Finder(QStringView digits) : digits_(digits), taken_(size_t(digits.size()), false) {}

    bool tryWindow(qsizetype first, qsizetype count, bool wholeRun) {
        if (count < shortest || count > longest || first < 0 || first + count > digits_.size()) return false;
        if (std::any_of(taken_.begin() + first, taken_.begin() + first + count, [](bool t) { return t; })) return false;
        auto card = PaymentCard::make(digits_.mid(first, count));
        if (!card || (!wholeRun && !isBrandLength(*card))) return false;
        std::fill(taken_.begin() + first, taken_.begin() + first + count, true);
        windows_.push_back({first, count, std::move(*card)});
        return true;
    }

    std::vector<Window> windows() {
        std::sort(windows_.begin(), windows_.end(), [](const Window& a, const Window& b) { return a.first < b.first; });
        return std::move(windows_);
    }

private:
    QStringView digits_;
    std::vector<bool> taken_;
    std::vector<Window> windows_;
};

} // namespace

bool isGroupSeparator(QStringView character) {
    if (character.size() != 1) return false;
    switch (character.front().unicode()) {
    case u' ': case u'\t': case u'\u00A0': case u'\u202F': case u'-':
        return true;
    default:
        return false;
    }
}

std::vector<Window> find(QStringView digits, std::span<const qsizetype> groupStarts) {
    const qsizetype n = digits.size();
    Finder finder(digits);
    if (n < shortest) return {};
    if (finder.tryWindow(0, n, true) || n <= shortest) return finder.windows();

    std::vector<qsizetype> bounds{0};
    for (const qsizetype start : groupStarts)
        if (start > 0 && start < n) bounds.push_back(start);
    bounds.push_back(n);
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());

    // Whole groups first, the longest stretch from each group on.
    for (size_t s = 0; s + 1 < bounds.size(); ++s)
        for (size_t e = bounds.size() - 1; e > s; --e)
            if (finder.tryWindow(bounds[s], bounds[e] - bounds[s], false)) break;
    // Then stretches that cut a group, so that a number glued to other digits is found too;
    // only a group longer than a card's usual group of four is cut, so that a list of years
    // or of short codes never yields a number made of their pieces.
    const auto mayCutAt = [&](qsizetype edge) {
        const auto next = std::upper_bound(bounds.begin(), bounds.end(), edge);
        return *(next - 1) == edge || *next - *(next - 1) > maximumPlainGroup;
    };
    for (qsizetype first = 0; first + shortest <= n; ++first) {
        if (!mayCutAt(first)) continue;
        for (qsizetype count = std::min(longest, n - first); count >= shortest; --count)
            if (mayCutAt(first + count) && finder.tryWindow(first, count, false)) break;
    }
    return finder.windows();
}

} // namespace zentrope::PaymentCardWindows
