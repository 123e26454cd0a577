#pragma once

// The one rule for which recognised fragments form a line and in what order lines and their
// fragments are read. Capture recognition, payment-card detection and the sensitive-data
// scan all group with it, so they agree on what a line and its text are.
// RecognitionService::textFragmentLines and ::textLines are the same two functions.

#include "RecognitionTextFragment.h"

#include <QStringList>

#include <vector>

namespace zentrope::FragmentLineGrouping {

// Lines top to bottom, fragments left to right. Fragments with an empty value or an empty
// box belong to no line.
std::vector<std::vector<RecognitionTextFragment>> textFragmentLines(const std::vector<RecognitionTextFragment>& fragments);

// The same lines as text: each line's fragment values joined with one space. Never empty
// strings.
QStringList textLines(const std::vector<RecognitionTextFragment>& fragments);

} // namespace zentrope::FragmentLineGrouping
