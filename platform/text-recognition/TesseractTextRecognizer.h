#pragma once

#include "RecognitionImage.h"
#include "TextRecognizer.h"

#include <QMutex>
#include <QSize>

#include <functional>

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace tesseract {
class TessBaseAPI;
}

namespace zentrope::platform {

// Tesseract 5's LSTM engine. Engines are costly to start, so started ones are kept in a small
// pool per language and correction setting; every concurrent read takes its own. A read goes
// through the image in bands of bounded size, cut between lines, so that a cancelled read stops
// within one band's layout; each band is cut again into blocks of text (columns, lines set
// apart), and each block is enlarged only when its own text is small. The engine runs
// single-threaded; the blocks of one read run in parallel, one engine each, when the caller
// hands in a way to run them (TextRecognitionOptions::performAtOnce).
class TesseractTextRecognizer final : public TextRecognizer {
public:
    // `enlargement` 0 lets each read choose how much to enlarge the image (RecognitionImage);
    // 1 to 3 forces it, for measurements. `onEngineCall`, when set, hears the size of the
    // pixels of every engine call before it starts (a read makes one per block of the image),
    // on the thread that reads the block.
    explicit TesseractTextRecognizer(int enlargement = 0, std::function<void(QSize)> onEngineCall = {});
    ~TesseractTextRecognizer() override;

    // The most pixels one engine call is given (save for images so wide that 96 rows hold
    // more). Finding the layout cannot be interrupted, so this bounds how long a cancelled read
    // runs on.
    static constexpr qint64 maximumCallPixels = 1'200'000;

    std::expected<std::vector<RecognizedText>, TextRecognitionError>
    recognise(const QImage& image, const TextRecognitionOptions& options, const CancellationFlag& cancellation) override;

    // The Tesseract data name for a language tag ("en-US" → "eng"); none when no installed
    // data reads that language. An empty tag gives English. Tags joined by "+" give the names
    // of those with data joined the same way ("es+fr" → "spa+fra").
    static std::optional<QString> dataName(const QString& language);

private:
    struct EngineDeleter {
        void operator()(tesseract::TessBaseAPI* engine) const;
    };
    using Engine = std::unique_ptr<tesseract::TessBaseAPI, EngineDeleter>;
    using PoolKey = std::pair<QString, bool>;

    std::expected<Engine, TextRecognitionError> takeEngine(const QString& dataName, bool usesLanguageCorrection);
    void returnEngine(const PoolKey& key, Engine engine);
    // One block of the prepared image, read with an engine taken from the pool for it.
    std::expected<std::vector<RecognizedText>, TextRecognitionError>
    readBlock(const PoolKey& key, const RecognitionImage& prepared, RecognitionImage::Block block,
              const TextRecognitionOptions& options, const CancellationFlag& cancellation);
    std::expected<std::vector<RecognizedText>, TextRecognitionError>
    readBlock(tesseract::TessBaseAPI& engine, const RecognitionImage& prepared, RecognitionImage::Block block,
              const TextRecognitionOptions& options, const CancellationFlag& cancellation) const;

    int enlargement_;
    std::function<void(QSize)> onEngineCall_;
    QMutex mutex_;
    std::map<PoolKey, std::vector<Engine>> idle_;
};

} // namespace zentrope::platform
