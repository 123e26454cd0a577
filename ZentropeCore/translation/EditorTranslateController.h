#pragma once

// Translate Capture in the editor: reads the text of the open capture, groups it into blocks,
// keeps those not already in the target language, names their language, has them translated
// and places each translation over its source as one undo step, with a notice for every
// outcome. Every run leaves a trail (the latest one goes into bug reports) and is watched stage
// by stage, so a run that hangs is stopped with a message. A run only acts while it is current:
// every start and cancel adds to a generation counter, and results for another generation,
// document or base image are dropped silently. Main thread only.

#include "EditorTextIndex.h"
#include "ImageRef.h"
#include "LanguageTag.h"
#include "TextTranslating.h"
#include "TranslateRunTrail.h"
#include "TranslationBlock.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace zentrope {

class EditSession;

namespace platform {
class Clipboard;
}

class EditorTranslateController {
public:
    using IndexCompletion = std::function<void(std::optional<EditorTextIndex>)>;
    using Indexer = std::function<void(ImageRef, const QString&, IndexCompletion)>;
    using UsageCounter = std::function<void(const QString&)>;

    explicit EditorTranslateController(std::shared_ptr<TextTranslating> translator);
    ~EditorTranslateController();
    EditorTranslateController(const EditorTranslateController&) = delete;
    EditorTranslateController& operator=(const EditorTranslateController&) = delete;

    // Called after translated annotations were added, so the owner refreshes its views.
    std::function<void()> onAnnotationsAdded;
    // Reads the text of an image; the completion runs on the main queue.
    Indexer indexer;
    // The recognition language, read at every run: the user's setting, "en-US" without one.
    // Text is read in the languages the installed pairs translate from; this one only when
    // the translator cannot name them.
    std::function<QString()> language;
    // The most languages text is read in at once (each makes reading slower).
    static constexpr int maximumReadingLanguages = 3;
    // The languages a run reads text in: the sources, up to the maximum, joined by "+"; the
    // fallback when there are none.
    static QString readingLanguages(const QStringList& sources, const QString& fallback);
    std::function<void(const QString&)> showNotice;
    // Where copyTranslation() writes; the general clipboard when unset.
    platform::Clipboard* pasteboard = nullptr;
    // Shows the progress notice of a run and answers how to take it down.
    std::function<std::function<void()>(const QString&)> showProgress;
    std::function<std::optional<double>(TranslateStage, int)> stallBudget;
    // Seconds between two watchdog checks.
    double watchdogInterval = 1.0;
    // The clock of each run's trail.
    TranslateRunTrail::Clock clock;
    // Counts a successful run as a use of "translate"; the application sets the default.
    UsageCounter countUsage;
    static UsageCounter& defaultUsageCounter();

    TextTranslating& translator() const { return *translator_; }
    EditSession* session() const { return session_; }
    const ImageRef& runImage() const { return runImage_; }
    bool isRunning() const { return isRunning_; }
    const std::shared_ptr<TranslateRunTrail>& trail() const { return trail_; }
    // The document holds at least one translation annotation.
    bool hasTranslation() const;

    // Cancels any run and works on the document from now on.
    void setSession(EditSession* session);
    // Cancels the run when the document's base image is no longer the one it started on.
    void sessionDidChange();
    // Starts a run into the language with that identifier, cancelling a running one.
    void translate(const QString& identifier);
    void copyTranslation();
    // Stops the current run silently; the trail keeps what it had.
    void cancel();

private:
    struct Run {
        std::int64_t token = 0;
        EditSession* session = nullptr;
        ImageRef image;
        platform::LanguageTag target{QString()};
        // What installed pairs translate from into the target; empty when unknown.
        QStringList sources;
    };

    bool isCurrent(const Run& run) const;
    void readText(const Run& run);
    void textRead(const Run& run, const std::optional<EditorTextIndex>& index);
    void translateBlocks(const Run& run, const std::vector<TranslationBlock>& blocks, const platform::LanguageTag& source);
    void translated(const Run& run, const std::vector<TranslationBlock>& blocks, const platform::LanguageTag& source,
                    const TextTranslating::Result& result);
    void finish(const QString& message, const QString& outcome);
    void endProgress();
    void startWatchdog(std::int64_t token);
    void checkWatchdog(std::int64_t token);

    std::shared_ptr<TextTranslating> translator_;
    EditSession* session_ = nullptr;
    ImageRef runImage_;
    std::int64_t generation_ = 0;
    bool isRunning_ = false;
    int runBlocks_ = 0;
    std::function<void()> dismissProgress_;
    std::unique_ptr<QTimer> watchdog_;
    std::shared_ptr<TranslateRunTrail> trail_;
    // Callbacks of the indexer, the translator and the main queue hold it weakly.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace zentrope
