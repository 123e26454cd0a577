#pragma once

// The stages of one Translate Capture run, each with the time it may take before the run's
// watchdog gives up and the message shown when it does. The raw values appear in log lines,
// trail lines and watchdog details, and are never localised.

#include "RawValue.h"

#include <QString>

#include <optional>

namespace zentrope {

enum class TranslateStage {
    readingText,
    groupingText,
    choosingModels,
    startingSession,
    translating,
    waitingForDownload,
    finished,
};

QString rawValue(TranslateStage stage);
template <>
std::span<const TranslateStage> allCases<TranslateStage>();
template <>
std::optional<TranslateStage> fromRawValue<TranslateStage>(const QString& raw);

// Seconds a run may stay in the stage; only translating depends on the number of blocks (45 plus
// one per block). None for waiting for a download and finished: those are never stopped.
std::optional<double> stallBudget(TranslateStage stage, int blocks);

// The localised message shown when a run stalls in the stage.
QString stalledMessage(TranslateStage stage);

} // namespace zentrope
