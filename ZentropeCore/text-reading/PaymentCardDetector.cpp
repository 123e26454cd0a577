#include "PaymentCardDetector.h"

#include "CharacterProperties.h"
#include "Graphemes.h"
#include "FragmentLineGrouping.h"

#include <algorithm>
#include <cmath>

namespace zentrope::PaymentCardDetector {

namespace {

// One run of digits being collected across the fragments of a line.
struct Run {
    QString digits;
    Rect bounds = Rect::null();
    std::optional<qsizetype> start;
    qsizetype end = 0;
};

bool isSeparator(QStringView character) {
    if (character.size() != 1) return false;
    switch (character.front().unicode()) {
    case u' ': case u'\t': case u'\u00A0': case u'\u202F': case u'-':
        return true;
    default:
        return false;
    }
}

double characterWidth(const RecognitionTextFragment& fragment) {
    const qsizetype count = platform::graphemeCount(fragment.value);
    return count > 0 ? fragment.bounds.width() / double(count) : 0;
}

// Whether a number may run on from one fragment into the next: close enough horizontally
// and on the same baseline.
bool continues(const RecognitionTextFragment& previous, const RecognitionTextFragment& next) {
    const double width = std::max(characterWidth(previous), characterWidth(next));
    if (next.bounds.minX() - previous.bounds.maxX() > 2 * width) return false;
    const double smallerHeight = std::min(previous.bounds.height(), next.bounds.height());
    return std::abs(next.bounds.midY() - previous.bounds.midY()) <= 0.5 * smallerHeight;
}

void finish(Run& run, int lineIndex, std::vector<Match>& matches) {
    if (run.digits.size() >= 12 && run.digits.size() <= 19 && run.start) {
        if (auto card = PaymentCard::make(run.digits)) {
            matches.push_back({*card, run.bounds, lineIndex, {*run.start, run.end - *run.start}});
        }
    }
    run = Run{};
}

void scanLine(const std::vector<RecognitionTextFragment>& line, int lineIndex, std::vector<Match>& matches) {
    Run run;
    qsizetype offset = 0;
    for (size_t f = 0; f < line.size(); ++f) {
        const RecognitionTextFragment& fragment = line[f];
        if (f > 0) {
            offset += 1; // the space that joins fragments in the line's text
            if (!continues(line[f - 1], fragment)) finish(run, lineIndex, matches);
        }
        for (const QStringView character : platform::graphemes(fragment.value)) {
            const auto value = platform::wholeNumberValue(character);
            if (value && *value >= 0 && *value <= 9) {
                if (run.digits.size() <= 19) {
                    run.digits += QChar(u'0' + char16_t(*value));
                    if (!run.start) run.start = offset;
                    run.bounds = run.bounds.united(fragment.bounds);
                    run.end = offset + character.size();
                }
            } else if (!isSeparator(character)) {
                finish(run, lineIndex, matches);
            }
            offset += character.size();
        }
    }
    finish(run, lineIndex, matches);
}

} // namespace

std::vector<Match> detect(const std::vector<RecognitionTextFragment>& fragments) {
    std::vector<Match> matches;
    const auto lines = FragmentLineGrouping::textFragmentLines(fragments);
    for (size_t i = 0; i < lines.size(); ++i) scanLine(lines[i], int(i), matches);
    return matches;
}

} // namespace zentrope::PaymentCardDetector
