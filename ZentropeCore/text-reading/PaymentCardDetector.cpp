/*
 * Walks each grouped line character by character, collecting digits into a run that can cross
 * fragment borders. A character that is neither digit nor separator, a gap between fragments or
 * the end of the line closes the run, and PaymentCardWindows then picks the card numbers out of
 * it. Beside each digit the run keeps its text position and source box, from which a match gets
 * its range and bounds.
 */
#include "PaymentCardDetector.h"

#include "CharacterProperties.h"
#include "Graphemes.h"
#include "FragmentLineGrouping.h"
#include "PaymentCardWindows.h"

#include <algorithm>
#include <cmath>

namespace zentrope::PaymentCardDetector {

namespace {

// One run of digit groups being collected across the fragments of a line: every digit with
// its place in the line's text and the box of the fragment that supplied it.
struct Run {
    // digits, places and boxes grow together, one entry per digit, so a window's indexes fit all
    // three. groupStarts holds indexes into digits.
    QString digits;
    std::vector<platform::Utf16Range> places;
    std::vector<Rect> boxes;
    std::vector<qsizetype> groupStarts;
    bool afterSeparator = false;
};

double characterWidth(const RecognitionTextFragment& fragment) {
    const qsizetype count = platform::graphemeCount(fragment.value);
    return count > 0 ? fragment.bounds.width() / double(count) : 0;
}

// Whether a number may run on from one fragment into the next: close enough horizontally
// and on the same baseline.
bool continues(const RecognitionTextFragment& previous, const RecognitionTextFragment& next) {
    // The wider average character sets the allowance. With 10-unit characters a gap of 20 still
    // continues the number and 21 ends it.
    const double width = std::max(characterWidth(previous), characterWidth(next));
    if (next.bounds.minX() - previous.bounds.maxX() > 2 * width) return false;
    const double smallerHeight = std::min(previous.bounds.height(), next.bounds.height());
    return std::abs(next.bounds.midY() - previous.bounds.midY()) <= 0.5 * smallerHeight;
}

void finish(Run& run, int lineIndex, std::vector<Match>& matches) {
    for (const auto& window : PaymentCardWindows::find(run.digits, run.groupStarts)) {
        // Starts from the null box so that only fragments supplying a digit of this window count,
        // not the whole run.
        Rect bounds = Rect::null();
        for (qsizetype i = window.first; i < window.first + window.count; ++i) bounds = bounds.united(run.boxes[size_t(i)]);
        const platform::Utf16Range& first = run.places[size_t(window.first)];
        const platform::Utf16Range& last = run.places[size_t(window.first + window.count - 1)];
        matches.push_back({window.card, bounds, lineIndex, {first.location, last.end() - first.location}});
    }
    // Also clears afterSeparator, so nothing carries over into the next run.
    run = Run{};
}

void scanLine(const std::vector<RecognitionTextFragment>& line, int lineIndex, std::vector<Match>& matches) {
    Run run;
    qsizetype offset = 0;
    for (size_t f = 0; f < line.size(); ++f) {
        const RecognitionTextFragment& fragment = line[f];
        if (f > 0) {
            // Added even when the run ends here, since the line's text has that space either way.
            offset += 1; // the space that joins fragments in the line's text
            if (!continues(line[f - 1], fragment)) finish(run, lineIndex, matches);
            else run.afterSeparator = true;
        }
        for (const QStringView character : platform::graphemes(fragment.value)) {
            const auto value = platform::wholeNumberValue(character);
            if (value && *value >= 0 && *value <= 9) {
                // A separator can come before the first digit, and the empty check keeps index 0
                // from being recorded as a group start.
                if (run.afterSeparator && !run.digits.isEmpty()) run.groupStarts.push_back(run.digits.size());
                run.afterSeparator = false;
                // Stores the ASCII digit whatever script it was written in, while places keeps the
                // original character's length.
                run.digits += QChar(u'0' + char16_t(*value));
                run.places.push_back({offset, character.size()});
                run.boxes.push_back(fragment.bounds);
            } else if (PaymentCardWindows::isGroupSeparator(character)) {
                run.afterSeparator = true;
            } else {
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
