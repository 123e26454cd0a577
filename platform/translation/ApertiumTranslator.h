#pragma once

#include "ApertiumModes.h"
#include "Translator.h"

#include <sys/types.h>

#include <optional>

namespace zentrope::platform {

// Translates with the installed Apertium pairs. A mode is a pipeline of several Apertium
// programs, so each batch runs one `apertium -u -f txt <mode>` child (started with an argument
// vector, no shell of ours) in a process group of its own, which cancel() kills as a whole.
// Each request is one input line; output line i answers request i.
class ApertiumTranslator final : public Translator {
public:
    explicit ApertiumTranslator(QString modesFolder = ApertiumModes::defaultFolder,
                                QString program = QStringLiteral("apertium"));
    ~ApertiumTranslator() override;
    ApertiumTranslator(const ApertiumTranslator&) = delete;
    ApertiumTranslator& operator=(const ApertiumTranslator&) = delete;

    void supportedLanguages(std::function<void(QStringList)> completion) override;
    void sourceLanguages(const QString& target, std::function<void(QStringList)> completion) override;
    QString engineLabel() const override { return QStringLiteral("single engine"); }
    void translate(const QString& source, const QString& target, std::vector<TranslationRequest> requests,
                   std::function<void()> onStarted, std::function<void(Result)> completion) override;
    void cancel() override;

    // The process group of the running batch's pipeline; none between batches.
    std::optional<pid_t> runningProcessGroup() const;

    // The input of a batch: one line per request, line breaks inside a text made spaces.
    static QByteArray input(const std::vector<TranslationRequest>& requests);
    // Output line i answers request i; lines beyond the requests are dropped.
    static std::vector<TranslationResponse> responses(const QByteArray& output,
                                                      const std::vector<TranslationRequest>& requests);

private:
    struct Run;
    void start(const std::shared_ptr<Run>& run, const std::vector<ApertiumMode>& modes);
    void finish(const std::shared_ptr<Run>& run, Result result);

    QString modesFolder_;
    QString program_;
    std::shared_ptr<Run> run_;
};

} // namespace zentrope::platform
