/*
 * Arranges loose text fragments into lines by geometry alone. Fragments are taken from the top
 * down, with y growing upwards, and each joins the first line it overlaps enough in height or
 * starts a new one. The finished lines are then ordered top to bottom and their fragments left to
 * right, whatever order they came in.
 */
#include "FragmentLineGrouping.h"

#include <algorithm>
#include <cmath>

namespace zentrope::FragmentLineGrouping {

namespace {

// A fragment joins a line when they share at least this much of the smaller height.
constexpr double joiningOverlap = 0.45;
// Fragments whose centres differ by no more than this are taken as one row, left to right.
constexpr double rowTolerance = 0.001;

struct Line {
    std::vector<RecognitionTextFragment> fragments;
    Rect bounds;
};

// Measures the shared height against the smaller of the two, so a small fragment can join a tall
// line. A line from 0 to 10 takes a fragment from 5 to 15 (5 / 10 = 0.5) but not one from 6 to 16
// (0.4).
bool joins(const Rect& line, const Rect& fragment)
{
    const double smallerHeight = std::min(line.height(), fragment.height());
    // Guards the division below; a box without height joins nothing.
    if (!(smallerHeight > 0))
        return false;
    const double overlap = std::max(std::min(line.maxY(), fragment.maxY()) - std::max(line.minY(), fragment.minY()), 0.0);
    return overlap / smallerHeight >= joiningOverlap;
}

} // namespace

std::vector<std::vector<RecognitionTextFragment>> textFragmentLines(const std::vector<RecognitionTextFragment>& fragments)
{
    std::vector<RecognitionTextFragment> kept;
    kept.reserve(fragments.size());
    for (const auto& fragment : fragments)
        if (!fragment.value.isEmpty() && !fragment.bounds.isEmpty())
            kept.push_back(fragment);

    std::stable_sort(kept.begin(), kept.end(), [](const RecognitionTextFragment& a, const RecognitionTextFragment& b) {
        const double dy = a.bounds.midY() - b.bounds.midY();
        if (std::abs(dy) > rowTolerance)
            return dy > 0;
        return a.bounds.minX() < b.bounds.minX();
    });

    std::vector<Line> lines;
    for (auto& fragment : kept) {
        auto line = std::find_if(lines.begin(), lines.end(), [&](const Line& l) { return joins(l.bounds, fragment.bounds); });
        if (line == lines.end()) {
            lines.push_back({{}, fragment.bounds});
            // Adding an element can move the vector's storage, so the iterator is taken anew.
            line = lines.end() - 1;
        } else {
            // The line's box grows with every fragment, so later ones are compared with the whole
            // line, not just its first piece.
            line->bounds = line->bounds.united(fragment.bounds);
        }
        line->fragments.push_back(std::move(fragment));
    }

    // Growing boxes can shift a line's centre, so the order in which the lines were started may no
    // longer hold.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Line& a, const Line& b) { return a.bounds.midY() > b.bounds.midY(); });
    std::vector<std::vector<RecognitionTextFragment>> result;
    result.reserve(lines.size());
    for (auto& line : lines) {
        // Fragments arrived by height first, so a slightly raised word on the right could
        // otherwise come before its left neighbour.
        std::stable_sort(line.fragments.begin(), line.fragments.end(),
                         [](const RecognitionTextFragment& a, const RecognitionTextFragment& b) {
                             return a.bounds.minX() < b.bounds.minX();
                         });
        result.push_back(std::move(line.fragments));
    }
    return result;
}

QStringList textLines(const std::vector<RecognitionTextFragment>& fragments)
{
    QStringList texts;
    for (const auto& line : textFragmentLines(fragments)) {
        QStringList values;
        for (const auto& fragment : line)
            values.append(fragment.value);
        texts.append(values.join(QLatin1Char(' ')));
    }
    return texts;
}

} // namespace zentrope::FragmentLineGrouping
