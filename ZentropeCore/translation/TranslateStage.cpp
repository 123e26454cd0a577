/*
 * Maps each stage to its raw name, its time limit and its stall message. The functions are plain
 * lookups without shared state. The switches have no default, so a compiler that warns about
 * unhandled enumerators points out a new stage; the array of stages has no such help and must be
 * extended by hand.
 */
#include "TranslateStage.h"

#include "ZentropeLocalisation.h"

#include <array>

namespace zentrope {

namespace {

// Kept in the order of the enumeration. The array has static storage, so the span that allCases
// returns stays valid for the whole program.
constexpr std::array stages{
    TranslateStage::readingText,     TranslateStage::groupingText, TranslateStage::choosingModels,
    TranslateStage::startingSession, TranslateStage::translating,  TranslateStage::waitingForDownload,
    TranslateStage::finished,
};

} // namespace

// These strings are also what fromRawValue accepts, so changing one changes both directions, and
// no two stages may share one.
QString rawValue(TranslateStage stage)
{
    switch (stage) {
    case TranslateStage::readingText: return QStringLiteral("reading text");
    case TranslateStage::groupingText: return QStringLiteral("grouping text");
    case TranslateStage::choosingModels: return QStringLiteral("choosing models");
    case TranslateStage::startingSession: return QStringLiteral("starting session");
    case TranslateStage::translating: return QStringLiteral("translating");
    case TranslateStage::waitingForDownload: return QStringLiteral("waiting for download");
    case TranslateStage::finished: return QStringLiteral("finished");
    }
    // Reached only by a value outside the enumeration, which gives an empty string.
    return {};
}

template <>
std::span<const TranslateStage> allCases<TranslateStage>()
{
    return stages;
}

template <>
std::optional<TranslateStage> fromRawValue<TranslateStage>(const QString& raw)
{
    return caseWithRawValue<TranslateStage>(raw);
}

std::optional<double> stallBudget(TranslateStage stage, int blocks)
{
    switch (stage) {
    case TranslateStage::readingText: return 180.0;
    case TranslateStage::groupingText: return 10.0;
    case TranslateStage::choosingModels: return 30.0;
    case TranslateStage::startingSession: return 20.0;
    // The limit grows with the work: 12 blocks give 57 seconds, and no blocks still leave 45.
    case TranslateStage::translating: return double(blocks) + 45.0;
    case TranslateStage::waitingForDownload:
    case TranslateStage::finished: return std::nullopt;
    }
    return std::nullopt;
}

QString stalledMessage(TranslateStage stage)
{
    switch (stage) {
    case TranslateStage::readingText:
        return L(QStringLiteral("Translation stopped: reading the text took too long. Try again."));
    case TranslateStage::groupingText:
    case TranslateStage::choosingModels:
    case TranslateStage::startingSession:
        return L(QStringLiteral("Translation stopped: macOS did not start translating. Try again."));
    // These stages leave the switch and share the message below it, which also serves a value
    // outside the enumeration.
    case TranslateStage::translating:
    case TranslateStage::waitingForDownload:
    case TranslateStage::finished: break;
    }
    return L(QStringLiteral("Translation stopped: macOS did not return a translation. Try again."));
}

} // namespace zentrope
