/*
 * Carries out one translation run at a time on the session's image, as a chain of callbacks:
 * source languages, text read, grouping, translation, annotations added to the session. A Run is
 * copied into each step and holds the session, the image and a token taken from generation_. A
 * step whose token no longer matches does nothing, so cancelling is mostly a matter of raising
 * that number. A run ends through finish(), which shows a notice, or through cancel(), which shows
 * none. Beside the chain, a repeating timer compares the time spent in the current stage with its
 * budget and stops a stalled run.
 */
#include "EditorTranslateController.h"

#include "Clipboard.h"
#include "Dispatch.h"
#include "EditSession.h"
#include "EditorTextIndexer.h"
#include "PreviewToast.h"
#include "TranslateCapture.h"
#include "TranslationBlockFilter.h"
#include "TranslationBlockGrouper.h"
#include "ZentropeLocalisation.h"
#include "ZentropePreferencesStore.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace zentrope {

EditorTranslateController::UsageCounter& EditorTranslateController::defaultUsageCounter()
{
    // Empty until someone assigns through the returned reference.
    static UsageCounter counter;
    return counter;
}

// Fills the hooks with their defaults. The second argument of a notice grows with its text: 90
// characters give 5, while 54 or fewer stay at 3.
EditorTranslateController::EditorTranslateController(std::shared_ptr<TextTranslating> translator)
    : indexer([](ImageRef image, const QString& language, IndexCompletion completion) {
          EditorTextIndexer::index(std::move(image), language, std::move(completion));
      }),
      language([] { return ZentropePreferencesStore::standard().ocrLanguage(); }),
      showNotice([](const QString& text) { PreviewToast::show(text, std::max(double(text.size()) / 18.0, 3.0)); }),
      showProgress([](const QString& text) -> std::function<void()> {
          // The progress toast has to outlast the whole run, hence a value far above that of a
          // notice. The returned function keeps the handle, and endProgress() calls it.
          auto handle = PreviewToast::show(text, 600);
          return [handle] { handle->dismiss(); };
      }),
      stallBudget([](TranslateStage stage, int blocks) { return zentrope::stallBudget(stage, blocks); }),
      clock(TranslateRunTrail::systemClock()),
      countUsage([](const QString& feature) {
          // Looked up at each use, so a counter assigned after this controller was built is still
          // called.
          if (const auto& counter = defaultUsageCounter()) counter(feature);
      }),
      translator_(std::move(translator))
{
}

EditorTranslateController::~EditorTranslateController()
{
    *alive_ = false;
    // Done while the members still exist: the generation rises first, so a callback fired from
    // inside the translator's cancel finds its token stale.
    if (isRunning_) cancel();
}

bool EditorTranslateController::hasTranslation() const
{
    if (!session_) return false;
    const auto& annotations = session_->annotations();
    return std::any_of(annotations.begin(), annotations.end(),
                       [](const EditorAnnotation& annotation) { return annotation.is<EditorAnnotation::Translation>(); });
}

void EditorTranslateController::setSession(EditSession* session)
{
    // Comes before the swap and without a test, so even setting the same session again ends a run.
    cancel();
    session_ = session;
}

void EditorTranslateController::sessionDidChange()
{
    // Only another image ends the run; edits to the annotations leave it going. A run that began
    // without an image ends at the first change.
    if (!isRunning_ || !session_) return;
    if (!runImage_ || session_->image() != runImage_) cancel();
}

bool EditorTranslateController::isCurrent(const Run& run) const
{
    // The token rules out cancelled and replaced runs. The session and image are compared as well,
    // because the image can change before sessionDidChange() is called.
    return generation_ == run.token && session_ == run.session && session_ && session_->image() == run.image;
}

void EditorTranslateController::translate(const QString& identifier)
{
    if (!session_) return;
    if (isRunning_) cancel();
    Run run;
    run.session = session_;
    run.image = session_->image();
    run.target = platform::LanguageTag(identifier);
    run.token = ++generation_;
    runImage_ = run.image;
    isRunning_ = true;

    trail_ = std::make_shared<TranslateRunTrail>(clock);
    TranslateRunTrail::latest() = trail_;
    // Without an image the trail reads "-1x-1 px", the size of a default QSize.
    const QSize pixels = run.image ? run.image->size() : QSize();
    trail_->mark(TranslateStage::readingText,
                 QStringLiteral("%1x%2 px").arg(pixels.width()).arg(pixels.height()));
    dismissProgress_ = showProgress ? showProgress(L(QStringLiteral("Translating\u2026"))) : nullptr;
    // Stages before the grouping is done get their stall budget for 0 blocks.
    runBlocks_ = 0;
    // Needs the trail made above, as the check stops the timer when there is none. It starts
    // before the first request so that a callback arriving at once can already end it.
    startWatchdog(run.token);
    translator_->sourceLanguages(run.target, [this, alive = std::weak_ptr(alive_), run](QStringList sources) mutable {
        if (alive.expired() || !isCurrent(run)) return;
        run.sources = std::move(sources);
        readText(run);
    });
}

QString EditorTranslateController::readingLanguages(const QStringList& sources, const QString& fallback)
{
    // The order of the sources decides which survive the limit. With a limit of at least two, "de"
    // and "fr" become "de+fr".
    if (sources.isEmpty()) return fallback;
    return sources.mid(0, maximumReadingLanguages).join(QLatin1Char('+'));
}

void EditorTranslateController::readText(const Run& run)
{
    // Asked for on every run, so a changed setting applies to the next one.
    const QString fallback = language ? language() : ZentropePreferencesStore::defaultOCRLanguage;
    indexer(run.image, readingLanguages(run.sources, fallback),
            [this, alive = std::weak_ptr(alive_), run](std::optional<EditorTextIndex> index) {
                if (!alive.expired()) textRead(run, index);
            });
}

void EditorTranslateController::textRead(const Run& run, const std::optional<EditorTextIndex>& index)
{
    if (!isCurrent(run)) return;
    if (!index) {
        finish(L(QStringLiteral("Zentrope could not read the text in this capture.")), QStringLiteral("text read failed"));
        return;
    }
    if (trail_) trail_->mark(TranslateStage::groupingText, QString::number(index->lines().size()) + QStringLiteral(" lines"));
    const auto blocks = TranslationBlockFilter::translatable(TranslationBlockGrouper::blocks(*index), run.target);
    const auto source = TranslationBlockFilter::sourceLanguage(blocks, run.target, run.sources);
    // No source has two causes, told apart by whether any block passed the filter.
    if (!source) {
        if (blocks.empty())
            finish(L(QStringLiteral("There is no text to translate in this capture.")), QStringLiteral("no translatable text"));
        else
            finish(L(QStringLiteral("Zentrope could not tell which language the text is written in.")),
                   QStringLiteral("language not identified"));
        return;
    }
    // Only short texts were left, and they read as the target itself.
    if (source->languageCode() == run.target.languageCode()) {
        finish(L(QStringLiteral("There is no text to translate in this capture.")), QStringLiteral("already in target"));
        return;
    }
    runBlocks_ = int(blocks.size());
    // The translator starts on a later turn of the main queue, so the blocks and the source are
    // captured by value.
    platform::mainAsync([this, alive = std::weak_ptr(alive_), run, blocks, source = *source] {
        if (!alive.expired()) translateBlocks(run, blocks, source);
    });
}

void EditorTranslateController::translateBlocks(const Run& run, const std::vector<TranslationBlock>& blocks,
                                                const platform::LanguageTag& source)
{
    // A run cancelled between the two turns must not start the translator again.
    if (generation_ != run.token) return;
    QStringList texts;
    for (const auto& block : blocks) texts.append(block.text);
    const std::weak_ptr<bool> alive = alive_;
    translator_->translate(
        texts, source, run.target,
        [this, alive, token = run.token](TranslateStage stage, const QString& detail) {
            // Without the token test a late report would write its stage into the trail of the run
            // that replaced it, and the watchdog would apply the wrong budget.
            if (!alive.expired() && generation_ == token && trail_) trail_->mark(stage, detail);
        },
        [this, alive, run, blocks, source](TextTranslating::Result result) {
            if (!alive.expired()) translated(run, blocks, source, result);
        });
}

void EditorTranslateController::translated(const Run& run, const std::vector<TranslationBlock>& blocks,
                                           const platform::LanguageTag& source, const TextTranslating::Result& result)
{
    if (!isCurrent(run)) return;
    if (!result) {
        finish(TranslateCapture::failureMessage(result.error(), source, run.target),
               QStringLiteral("failed with ") + result.error().description());
        return;
    }
    const auto annotations = TranslateCapture::annotations(blocks, *result, *run.image, session_->annotations());
    if (annotations.empty()) {
        finish(L(QStringLiteral("There is no text to translate in this capture.")), QStringLiteral("nothing to place"));
        return;
    }
    // The usage is counted after this succeeds, so failed and empty runs don't count.
    if (!session_->add(annotations)) {
        finish(L(QStringLiteral("Zentrope could not add the translation to this capture.")), QStringLiteral("could not add"));
        return;
    }
    if (countUsage) countUsage(QStringLiteral("translate"));
    // The run still counts as running here; a sessionDidChange() from this hook leaves it alone
    // while the image is the same.
    if (onAnnotationsAdded) onAnnotationsAdded();
    finish(TranslateCapture::successMessage(qsizetype(annotations.size()), source, run.target),
           QStringLiteral("translated %1 blocks").arg(annotations.size()));
}

void EditorTranslateController::copyTranslation()
{
    if (!session_) return;
    const QString text = TranslateCapture::plainText(session_->annotations());
    if (text.isEmpty()) {
        if (showNotice) showNotice(L(QStringLiteral("Translate this capture first, then copy the translation.")));
        return;
    }
    platform::Clipboard& clipboard = pasteboard ? *pasteboard : platform::Clipboard::general();
    const bool copied = clipboard.writeText(text);
    if (showNotice)
        showNotice(copied ? L(QStringLiteral("Translation copied")) : L(QStringLiteral("Could not copy the translation")));
}

void EditorTranslateController::finish(const QString& message, const QString& outcome)
{
    if (trail_) trail_->mark(TranslateStage::finished, outcome.isEmpty() ? QStringLiteral("notice shown") : outcome);
    isRunning_ = false;
    runImage_.reset();
    // The progress toast goes before the notice appears.
    endProgress();
    if (showNotice) showNotice(message);
}

void EditorTranslateController::endProgress()
{
    // The member is emptied before the call, so the toast is dismissed once even if the call leads
    // back here.
    if (auto dismiss = std::exchange(dismissProgress_, nullptr)) dismiss();
    if (watchdog_) {
        watchdog_->stop();
        // checkWatchdog() gets here from the timer's own timeout signal, where deleting the timer
        // directly would destroy the sender in mid-signal.
        watchdog_.release()->deleteLater();
    }
}

void EditorTranslateController::cancel()
{
    // Raised before the translator is told to stop, so whatever it reports in response is already
    // stale.
    ++generation_;
    runImage_.reset();
    isRunning_ = false;
    endProgress();
    translator_->cancel();
}

void EditorTranslateController::startWatchdog(std::int64_t token)
{
    if (watchdog_) {
        watchdog_->stop();
        watchdog_.release()->deleteLater();
    }
    // NaN, infinite and negative intervals become 1 second. Zero is kept and fires whenever the
    // event loop is idle.
    const double interval = std::isfinite(watchdogInterval) && watchdogInterval >= 0 ? watchdogInterval : 1.0;
    watchdog_ = std::make_unique<QTimer>();
    watchdog_->setInterval(int(std::lround(interval * 1000)));
    QObject::connect(watchdog_.get(), &QTimer::timeout, watchdog_.get(), [this, token] { checkWatchdog(token); });
    watchdog_->start();
}

void EditorTranslateController::checkWatchdog(std::int64_t token)
{
    // Only the current run's timer is alive, so stopping it ends this watch alone.
    if (!isRunning_ || generation_ != token || !trail_) {
        if (watchdog_) watchdog_->stop();
        return;
    }
    // Copied before the trail is marked finished, since the outcome and the notice both name the
    // stage that stalled.
    const TranslateStage stage = trail_->stage();
    const auto budget = stallBudget ? stallBudget(stage, runBlocks_) : std::nullopt;
    if (!budget) return;
    const double seconds = trail_->secondsInStage();
    // Reaching the budget exactly is allowed: with 20 seconds, 20.0 goes on, while 20.4 stops and
    // is recorded as 20.
    if (seconds <= *budget) return;
    trail_->mark(TranslateStage::finished, QStringLiteral("stopped after %1 s in %2")
                                               .arg(qint64(std::trunc(seconds)))
                                               .arg(rawValue(stage)));
    cancel();
    if (showNotice) showNotice(stalledMessage(stage));
}

} // namespace zentrope
