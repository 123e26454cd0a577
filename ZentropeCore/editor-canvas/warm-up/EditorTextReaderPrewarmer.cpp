/*
 * Runs one throwaway text read on the editor's read queue and records on the main thread when it
 * ended. The running flag is set before the work is queued and cleared in the main-thread step, so
 * calls in between return at once.
 */
#include "EditorTextReaderPrewarmer.h"

#include "AutoRedactPrewarmer.h"
#include "Dispatch.h"
#include "EditorTextIndexer.h"
#include "ZentropeLogging.h"
#include "TiledTextRecognition.h"

#include <QPointer>

namespace zentrope {

namespace {
ZENTROPE_LOGGING_CATEGORY(lcTranslate, "translate")
} // namespace

EditorTextReaderPrewarmer::EditorTextReaderPrewarmer(double minimumInterval, std::function<QDateTime()> clock,
                                                     std::function<void(const QString&)> read)
    : minimumInterval_(minimumInterval), clock_(std::move(clock)), read_(std::move(read)) {}

// Allocated once and not deleted, so it stays valid while other statics are torn down at exit.
EditorTextReaderPrewarmer& EditorTextReaderPrewarmer::shared() {
    static auto* instance = new EditorTextReaderPrewarmer;
    return *instance;
}

void EditorTextReaderPrewarmer::prepare(const QString& language) {
    if (isRunning_) return;
    // Exactly the interval is enough: with 120 seconds, 119000 ms returns here and 120000 ms goes
    // on.
    if (lastFinished_ && lastFinished_->msecsTo(clock_()) < qint64(minimumInterval_ * 1000)) return;
    isRunning_ = true;
    const QDateTime start = clock_();
    QPointer<EditorTextReaderPrewarmer> weak(this);
    // Copied so that the queued work can call it without reaching into the prewarmer from another
    // thread.
    const auto read = read_;
    EditorTextIndexer::readQueue().async([weak, read, language, start] {
        // The prewarmer may be gone by now; the read itself then has no one to report to.
        if (!weak) return;
        read(language);
        platform::mainAsync([weak, start] {
            if (!weak) return;
            weak->lastFinished_ = weak->clock_();
            weak->isRunning_ = false;
            const double seconds = start.msecsTo(*weak->lastFinished_) / 1000.0;
            qCInfo(lcTranslate).noquote() << QStringLiteral("text reader warm-up took %1s").arg(seconds, 0, 'f', 1);
        });
    });
}

void EditorTextReaderPrewarmer::readGeneratedText(const QString& language) {
    const QImage synthetic = AutoRedactPrewarmer::syntheticTextImage();
    if (synthetic.isNull()) return;
    const ImageRef image = makeImageRef(synthetic);
    TiledTextRecognition::Options options;
    // Indexing the result as well exercises that step too, not just the recognition.
    options.usesLanguageCorrection = true;
    options.includesWords = true;
    options.detectsQR = false;
    const auto reading = TiledTextRecognition::read(*image, language, options);
    if (!reading) return;
    (void)EditorTextIndexer::index(*reading, Size{double(image->width()), double(image->height())});
}

} // namespace zentrope
