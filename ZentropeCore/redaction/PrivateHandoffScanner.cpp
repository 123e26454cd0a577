/*
 * Turns a capture into a numbered list of areas to redact. A scan runs in the background: it reads
 * text, QR codes and, if wanted, faces, then hands them to suggestions, which groups the text into
 * lines, runs the line finders and gathers candidates. Candidates keep normalised boxes until
 * numbered converts them to padded pixel rectangles and drops duplicates. The result returns to
 * the main thread, where a generation count shared through State discards it if a newer scan or a
 * cancel has come since.
 */
#include "PrivateHandoffScanner.h"

#include "Dispatch.h"
#include "FaceDetector.h"
#include "FragmentLineGrouping.h"
#include "PaymentCardDetector.h"
#include "PrivateHandoffGeometry.h"
#include "PrivateHandoffLineCandidates.h"
#include "PrivateHandoffLineLayout.h"
#include "TiledTextRecognition.h"
#include "ZentropeLocalisation.h"

#include <QLoggingCategory>

#include <algorithm>
#include <chrono>

namespace zentrope {

namespace {

Q_LOGGING_CATEGORY(scanLog, "com.zentrope.app.private-handoff")

using Kind = PrivateHandoffSuggestion::Kind;
using Candidates = std::vector<PrivateHandoffCandidate>;
namespace Lines = PrivateHandoffLineCandidates;

// The digits of a card number can also be read as a phone number. All cards are collected before
// anything is erased, so a phone listed ahead of its card is caught too. This has to run before
// numbered, which compares candidates of the same kind only and would keep both.
void removePhonesInsideCards(Candidates& candidates) {
    std::vector<Rect> cards;
    for (const PrivateHandoffCandidate& candidate : candidates)
        if (candidate.kind == Kind::paymentCard) cards.push_back(candidate.normalizedBounds);
    if (cards.empty()) return;
    std::erase_if(candidates, [&](const PrivateHandoffCandidate& candidate) {
        return candidate.kind == Kind::phone && std::any_of(cards.begin(), cards.end(), [&](const Rect& card) {
                   return PrivateHandoffGeometry::overlapRatio(candidate.normalizedBounds, card) >= 0.5;
               });
    });
}

// The margin around a finding in text: a quarter of its height, so that small text keeps the
// word before it readable, at most the usual 8 pixels. QR codes keep the 8.
double padding(const PrivateHandoffCandidate& candidate, QSize imageSize) {
    if (candidate.kind == Kind::qr) return PrivateHandoffGeometry::defaultPadding;
    const double height = PrivateHandoffGeometry::pixelRect(candidate.normalizedBounds, imageSize).height();
    // A finding 20 pixels high gets a margin of 5, one of 6 pixels has its 1.5 raised to 2, and
    // one of 60 stops at the default.
    return std::clamp(height / 4, 2.0, PrivateHandoffGeometry::defaultPadding);
}

// Of two overlapping finds of one kind the earlier stays, so the order in which suggestions
// gathers candidates decides whose value and label are kept. Overlap is measured on the final
// pixel rectangles, after padding.
std::vector<PrivateHandoffSuggestion> numbered(const Candidates& candidates, QSize imageSize) {
    std::vector<PrivateHandoffSuggestion> kept;
    for (const PrivateHandoffCandidate& candidate : candidates) {
        const Rect rect =
            candidate.kind == Kind::face
                ? PrivateHandoffGeometry::faceRedactionRect(candidate.normalizedBounds, imageSize)
                : PrivateHandoffGeometry::paddedPixelRect(candidate.normalizedBounds, imageSize, padding(candidate, imageSize));
        if (rect.isEmpty()) continue;
        const bool duplicate = std::any_of(kept.begin(), kept.end(), [&](const PrivateHandoffSuggestion& other) {
            return other.kind == candidate.kind && PrivateHandoffGeometry::overlapRatio(other.bounds, rect) >= 0.8;
        });
        if (duplicate) continue;
        // The number is the count kept so far, so the list runs 0, 1, 2 without gaps even when
        // candidates are dropped. Decisions are looked up by it.
        kept.push_back(PrivateHandoffSuggestion::withValue(int(kept.size()), candidate.kind, rect, candidate.value,
                                                           candidate.label));
    }
    return kept;
}

// The layouts of the lines the fragments group into. The grouping hands back copies of the
// fragments; each copy is matched to its recognised line (and so its words) by text and box.
std::vector<PrivateHandoffLineLayout> lineLayouts(const std::vector<RecognisedTextLine>& recognised,
                                                  const std::vector<RecognitionTextFragment>& fragments) {
    // Marks fragments already claimed, so that two with the same text and box each get their own
    // recognised line. The two lists must have the same length and order, since one index serves
    // both.
    std::vector<bool> used(fragments.size());
    std::vector<PrivateHandoffLineLayout> layouts;
    for (const Lines::Line& line : FragmentLineGrouping::textFragmentLines(fragments)) {
        std::vector<RecognisedTextLine> own;
        for (const RecognitionTextFragment& fragment : line) {
            size_t index = 0;
            while (index < fragments.size() && (used[index] || fragments[index] != fragment)) ++index;
            if (index == fragments.size()) continue;
            used[index] = true;
            own.push_back(recognised[index]);
        }
        // Added even when no fragment was matched, so that the position of a layout stays the
        // position of its grouped line.
        layouts.emplace_back(own);
    }
    return layouts;
}

// When the shared budget ran out, the rule named is merely the one being searched at that moment,
// and earlier rules may have used most of the time. Otherwise the rule met its own limit.
PrivateHandoffScanError ruleTimedOut(const Lines::RuleTimeout& timeout) {
    if (timeout.exhaustedScanBudget)
        return {LF(QStringLiteral("The custom rules took too long to search this capture. The last one searched was “%1$@”."),
                   timeout.rule)};
    return {LF(QStringLiteral("The custom rule “%1$@” took too long to search this capture."), timeout.rule)};
}

// Faces are looked for on the whole image once the text is read. A detector that cannot run
// leaves the text findings standing: it is logged, and the review's warning already says that
// detection is not exhaustive.
TiledTextRecognition::AdditionalRequest faceRequest(std::vector<PrivateHandoffFaceRegion>& faces,
                                                    const platform::CancellationFlag& cancellation) {
    // The request writes into the caller's list by reference, so that list must outlive it;
    // scanSynchronously keeps it as a local across the read. Cancellation is checked before the
    // detector starts and is reported as an error, unlike a detector failure.
    return [&faces, cancellation](const QImage& whole) -> std::optional<platform::TextRecognitionError> {
        if (cancellation.isCancelled())
            return platform::TextRecognitionError{platform::TextRecognitionError::Code::requestCancelled,
                                                  QStringLiteral("The text recognition was cancelled.")};
        auto found = platform::FaceDetector::shared()->detect(whole);
        if (!found) {
            qCWarning(scanLog).noquote() << "Face detection failed: " + found.error();
            return std::nullopt;
        }
        for (const platform::DetectedFace& face : *found) faces.push_back({face.bounds, face.confidence});
        return std::nullopt;
    };
}

} // namespace

QString PrivateHandoffScanError::errorDescription() const {
    return LF(QStringLiteral("Zentrope could not scan this capture: %1$@"), message);
}

// Plain fragments take the same path as recognised lines. They bring no character or word boxes,
// so a finding is boxed by the whole fragments it touches.
std::expected<PrivateHandoffScanner::Suggestions, PrivateHandoffScanError>
PrivateHandoffScanner::suggestions(const std::vector<RecognitionTextFragment>& fragments,
                                   const std::vector<PrivateHandoffQRRegion>& qrRegions,
                                   const std::vector<PrivateHandoffFaceRegion>& faceRegions, QSize imageSize,
                                   const PrivateHandoffDetection& detection, const QString& language) {
    std::vector<RecognisedTextLine> recognised;
    for (const RecognitionTextFragment& fragment : fragments) recognised.push_back({fragment.value, fragment.bounds});
    return suggestions(recognised, qrRegions, faceRegions, imageSize, detection, language);
}

// Layouts, lines and reference indices all count the same grouped lines, so one index serves for
// all three. Candidates are gathered line by line, then from finders that need the whole text,
// then from QR codes and faces.
std::expected<PrivateHandoffScanner::Suggestions, PrivateHandoffScanError>
PrivateHandoffScanner::suggestions(const std::vector<RecognisedTextLine>& recognised,
                                   const std::vector<PrivateHandoffQRRegion>& qrRegions,
                                   const std::vector<PrivateHandoffFaceRegion>& faceRegions, QSize imageSize,
                                   const PrivateHandoffDetection& detection, const QString& language) {
    std::vector<RecognitionTextFragment> fragments;
    for (const RecognisedTextLine& line : recognised) fragments.push_back({line.text, line.bounds});
    const std::vector<PrivateHandoffLineLayout> layouts = lineLayouts(recognised, fragments);
    std::vector<Lines::Line> lines;
    for (const PrivateHandoffLineLayout& layout : layouts) lines.push_back(layout.pieces());
    const std::set<int> references = Lines::nonSecretReferenceLineIndices(lines);
    const std::vector<Lines::RuleMatcher> matchers = Lines::ruleMatchers(detection);
    // One deadline for all lines, set before the loop. It is a point in time, so the detector and
    // card searches between the rules use it up as well.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(PrivateHandoffRule::scanTimeBudget);
    Candidates candidates;
    for (size_t index = 0; index < lines.size(); ++index) {
        Candidates found = Lines::textCandidates(lines[index], language);
        std::ranges::move(Lines::maskedPaymentCardCandidates(lines[index]), std::back_inserter(found));
        auto rules = Lines::ruleCandidates(lines[index], matchers, references.contains(int(index)), deadline);
        // A timeout fails the whole scan and drops what was found so far, so no list is returned
        // that a custom rule had only partly searched.
        if (!rules) return std::unexpected(ruleTimedOut(rules.error()));
        std::ranges::move(*rules, std::back_inserter(found));
        for (PrivateHandoffCandidate& candidate : found) {
            // The line finders box whole pieces between spaces. In "key:abc" a find of "abc" is
            // narrowed here to its three characters, which needs the layout of the line it came
            // from.
            candidate.normalizedBounds = layouts[index].characterBounds(candidate);
            candidates.push_back(std::move(candidate));
        }
    }
    // A key block spans lines, so this waits until all are known. These finds cover whole lines
    // and are not narrowed.
    if (detection.detectsSecrets)
        std::ranges::move(Lines::multilineSecretCandidates(lines), std::back_inserter(candidates));
    for (const PaymentCardDetector::Match& card : PaymentCardDetector::detect(fragments)) {
        // The detector's line number is used directly as an index into the layouts, so it must
        // group the same fragments into the same lines as lineLayouts does. Without a character
        // box for the range, the detector's own box is used.
        const Rect box = layouts[size_t(card.lineIndex)].bounds(card.textRange).value_or(card.bounds);
        candidates.push_back({Kind::paymentCard, card.card.number(), box, std::nullopt});
    }
    // Runs after both the masked and the full card numbers have been added, since either can
    // contain a false phone number.
    removePhonesInsideCards(candidates);
    // Checked here as well as in scanSynchronously, because this function can be called directly
    // with unfiltered regions. The candidate carries an empty value, not the payload.
    for (const PrivateHandoffQRRegion& region : qrRegions)
        if (region.confidence >= qrMinimumConfidence && region.hasPayload)
            candidates.push_back({Kind::qr, QString(), region.bounds, std::nullopt});
    if (detection.detectsFaces)
        for (const PrivateHandoffFaceRegion& face : faceRegions)
            if (face.confidence >= PrivateHandoffFaceRegion::minimumConfidence)
                candidates.push_back({Kind::face, QString(), face.bounds, std::nullopt});
    return numbered(candidates, imageSize);
}

// Blocks its thread until recognition and all searches are done; scan calls it from background
// work.
PrivateHandoffScanner::Result PrivateHandoffScanner::scanSynchronously(const QImage& image, const QString& language,
                                                                       const PrivateHandoffDetection& detection,
                                                                       const platform::CancellationFlag& cancellation) {
    TiledTextRecognition::Options options;
    options.usesLanguageCorrection = true;
    // Character boxes place each finding on its own characters.
    options.includesCharacters = true;
    options.detectsQR = true;
    options.cancellation = cancellation;
    std::vector<PrivateHandoffFaceRegion> faces;
    // The face list is filled while read runs, so it is complete only once that call has returned.
    if (detection.detectsFaces) options.additionalRequests.push_back(faceRequest(faces, cancellation));
    const auto reading = TiledTextRecognition::read(image, language, options);
    // A failed recognition ends the scan with its description, before any finder has run.
    if (!reading) return std::unexpected(PrivateHandoffScanError{reading.error().description});
    std::vector<RecognisedTextLine> lines;
    for (const RecognisedTextLine& line : reading->lines)
        if (!line.text.trimmed().isEmpty()) lines.push_back(line);
    std::vector<PrivateHandoffQRRegion> qrRegions;
    // Codes without readable content are left out, and for the others just the fact that there is
    // a payload is passed on.
    for (const RecognisedBarcode& barcode : reading->barcodes)
        if (barcode.confidence >= qrMinimumConfidence && barcode.payload && !barcode.payload->isEmpty())
            qrRegions.push_back({barcode.bounds, barcode.confidence, true});
    return suggestions(lines, qrRegions, faces, image.size(), detection, language);
}

// What the background work shares with the scanner: the generation, read and written on the
// main thread only, and the running scan's cancellation flag, which a new scan or cancel() raises
// so that a superseded recognition stops at its next tile instead of running to the end.
struct PrivateHandoffScanner::State {
    int generation = 0;
    platform::CancellationFlag cancellation;
};

// The state is shared so that background work can hold it weakly and notice when the scanner is
// gone.
PrivateHandoffScanner::PrivateHandoffScanner() : state_(std::make_shared<State>()) {}

// Raises the flag so that running work can stop early. A result already queued finds the state
// gone and does not call its completion.
PrivateHandoffScanner::~PrivateHandoffScanner() { cancel(); }

// Both steps are needed: the flag stops work still in the background, and the new generation
// rejects a result already waiting for the main thread.
void PrivateHandoffScanner::cancel() {
    ++state_->generation;
    state_->cancellation.cancel();
}

// The completion runs on the main thread, at most once, and not at all for a scan that was
// cancelled or replaced, so a caller must not wait for it after cancelling.
void PrivateHandoffScanner::scan(const ImageRef& image, const QString& language, const PrivateHandoffDetection& detection,
                                 std::function<void(Result)> completion) {
    // The old flag must be raised before it is replaced; the other way round, the new scan would
    // be cancelled and the old one would run on. Each scan needs a fresh flag, as a raised one
    // would end it at the first check.
    cancel();
    const int generation = ++state_->generation;
    state_->cancellation = platform::CancellationFlag();
    const platform::CancellationFlag cancellation = state_->cancellation;
    std::weak_ptr<State> weakState = state_;
    platform::globalAsync(
        [image, language, detection, completion = std::move(completion), generation, cancellation, weakState]() mutable {
            // The work may have waited in the queue long enough to be replaced before it started.
            // The second check, after the scan, saves queueing a result nobody wants.
            if (cancellation.isCancelled()) return;
            Result result = image ? scanSynchronously(*image, language, detection, cancellation)
                                  : Result(std::unexpected(PrivateHandoffScanError{QStringLiteral("No image.")}));
            if (cancellation.isCancelled()) return;
            platform::mainAsync([result = std::move(result), completion = std::move(completion), generation, weakState] {
                const std::shared_ptr<State> state = weakState.lock();
                // If a first scan got generation 2 and a second one 4, the first result arrives
                // with 2 and is dropped. The comparison happens on the main thread, where the
                // generation changes, so no lock is needed.
                if (state && state->generation == generation) completion(result);
            });
        },
        platform::QualityOfService::userInitiated);
}

} // namespace zentrope
