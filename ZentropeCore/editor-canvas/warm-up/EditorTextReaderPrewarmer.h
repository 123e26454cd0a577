#pragma once

// Reads a small generated text image once in the background, so that the editor's first real
// text read for a language does not start cold. At most one warm-up at a time, and at most one
// per interval counted from the end of the last. The read runs on the editor's text-read queue,
// behind and before every other editor reading. Main thread only, except the read itself.

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace zentrope {

class EditorTextReaderPrewarmer : public QObject {
    Q_OBJECT
public:
    static constexpr double defaultMinimumInterval = 120;

    explicit EditorTextReaderPrewarmer(double minimumInterval = defaultMinimumInterval,
                                       std::function<QDateTime()> clock = &QDateTime::currentDateTimeUtc,
                                       std::function<void(const QString&)> read = &readGeneratedText);

    // The instance the editor uses, made on first use with the defaults.
    static EditorTextReaderPrewarmer& shared();

    void prepare(const QString& language);
    bool isRunning() const { return isRunning_; }
    const std::optional<QDateTime>& lastFinished() const { return lastFinished_; }

    // Reads the generated image with the text index's settings and drops the result; on the
    // calling thread.
    static void readGeneratedText(const QString& language);

private:
    double minimumInterval_;
    std::function<QDateTime()> clock_;
    std::function<void(const QString&)> read_;
    bool isRunning_ = false;
    std::optional<QDateTime> lastFinished_;
};

} // namespace zentrope
