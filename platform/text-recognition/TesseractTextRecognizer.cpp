#include "TesseractTextRecognizer.h"

#include "RecognitionImage.h"
#include "RecognitionLanguages.h"
#include "ZentropeLogging.h"

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <QImage>
#include <QThread>

#include <dlfcn.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>

ZENTROPE_LOGGING_CATEGORY(lcTextRecognition, "text-recognition")

namespace zentrope::platform {

namespace {

using Code = TextRecognitionError::Code;

TextRecognitionError failure(Code code, const char* description)
{
    return {code, QString::fromLatin1(description)};
}

// Without correction the engine reads what it sees: no word lists steer its choices.
std::vector<std::string> dictionaryVariables()
{
    return {"load_system_dawg", "load_freq_dawg", "load_punc_dawg", "load_number_dawg", "load_unambig_dawg",
            "load_bigram_dawg"};
}

// Settings of the engine's libraries, made once per process. Tiles are read in parallel, one
// engine each; the engine's own OpenMP threads on top of that spin against each other and slow
// a loaded machine down by an order of magnitude, so nested parallel regions run on the
// calling thread. The image library's messages about boxes it clips would only fill the log.
// Both are looked up at run time: a build without them has nothing to switch off.
void configureEngineLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] {
        using SetInt = int (*)(int);
        using SetLevels = void (*)(int);
        if (auto set = reinterpret_cast<SetLevels>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels")))
            set(0);
        constexpr int silent = 6; // Leptonica's L_SEVERITY_NONE
        if (auto set = reinterpret_cast<SetInt>(dlsym(RTLD_DEFAULT, "setMsgSeverity")))
            set(silent);
    });
}

void setImage(tesseract::TessBaseAPI& engine, const RecognitionImage& image)
{
    const QImage& pixels = image.pixels();
    engine.SetImage(pixels.constBits(), pixels.width(), pixels.height(), 1, int(pixels.bytesPerLine()));
    engine.SetSourceResolution(image.resolution());
}

// Text lines lower than this (in pixels, ascenders and descenders included) are read from an
// image enlarged twice: below it recognition misses letters, above it enlarging only costs.
constexpr int smallLineHeight = 16;

// Finds the lines of the image set on the engine, without reading them, and tells from their
// typical height how much to enlarge it. The layout found is kept for the reading at 1×.
int enlargementFor(tesseract::TessBaseAPI& engine)
{
    std::unique_ptr<tesseract::PageIterator> layout(engine.AnalyseLayout());
    if (!layout || layout->Empty(tesseract::RIL_TEXTLINE))
        return 1;
    std::vector<int> heights;
    do {
        int left = 0, top = 0, right = 0, bottom = 0;
        if (layout->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom))
            heights.push_back(bottom - top);
    } while (layout->Next(tesseract::RIL_TEXTLINE));
    if (heights.empty())
        return 1;
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    return heights[heights.size() / 2] < smallLineHeight ? 2 : 1;
}

bool cancelRequested(void* flag, int)
{
    return static_cast<const CancellationFlag*>(flag)->isCancelled();
}

QString utf8Text(tesseract::ResultIterator& iterator, tesseract::PageIteratorLevel level)
{
    std::unique_ptr<char[]> text(iterator.GetUTF8Text(level));
    return text ? QString::fromUtf8(text.get()) : QString();
}

// Collects the lines of one page: the text of each line is its words joined by single
// spaces, and every recognised symbol keeps its box against its place in that text.
class PageReader {
public:
    PageReader(QSize imageSize, bool keepsCharacterBoxes) : size_(imageSize), keepsBoxes_(keepsCharacterBoxes) {}

    std::vector<RecognizedText> read(tesseract::ResultIterator& iterator)
    {
        if (iterator.Empty(tesseract::RIL_SYMBOL))
            return {};
        do {
            if (iterator.IsAtBeginningOf(tesseract::RIL_TEXTLINE))
                startLine(iterator);
            if (iterator.IsAtBeginningOf(tesseract::RIL_WORD) && !current_.text.isEmpty())
                current_.text += QLatin1Char(' ');
            addSymbol(iterator);
        } while (iterator.Next(tesseract::RIL_SYMBOL));
        finishLine();
        return std::move(lines_);
    }

private:
    Rect normalised(int left, int top, int right, int bottom) const
    {
        const double w = size_.width();
        const double h = size_.height();
        return {left / w, (h - bottom) / h, (right - left) / w, (bottom - top) / h};
    }

    void startLine(tesseract::ResultIterator& iterator)
    {
        finishLine();
        int left = 0, top = 0, right = 0, bottom = 0;
        iterator.BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom);
        current_.boundingBox = normalised(left, top, right, bottom);
    }

    void addSymbol(tesseract::ResultIterator& iterator)
    {
        const QString symbol = utf8Text(iterator, tesseract::RIL_SYMBOL);
        if (symbol.isEmpty())
            return;
        const qsizetype location = current_.text.size();
        current_.text += symbol;
        int left = 0, top = 0, right = 0, bottom = 0;
        if (keepsBoxes_ && iterator.BoundingBox(tesseract::RIL_SYMBOL, &left, &top, &right, &bottom))
            current_.characterBoxes.push_back({{location, symbol.size()}, normalised(left, top, right, bottom)});
    }

    void finishLine()
    {
        if (!current_.text.trimmed().isEmpty())
            lines_.push_back(std::move(current_));
        current_ = {};
    }

    QSize size_;
    bool keepsBoxes_;
    RecognizedText current_;
    std::vector<RecognizedText> lines_;
};

} // namespace

void TesseractTextRecognizer::EngineDeleter::operator()(tesseract::TessBaseAPI* engine) const
{
    if (engine)
        engine->End();
    delete engine;
}

TesseractTextRecognizer::TesseractTextRecognizer(int enlargement) : enlargement_(enlargement)
{
    configureEngineLibraries();
}
TesseractTextRecognizer::~TesseractTextRecognizer() = default;

std::optional<QString> TesseractTextRecognizer::dataName(const QString& language)
{
    static const QStringList installed = RecognitionLanguages::installedDataNames();
    const QString wanted = language.isEmpty() ? QStringLiteral("en-US") : language;
    const QString wantedLanguage = wanted.section(QLatin1Char('-'), 0, 0).toLower();
    std::optional<QString> sameLanguage;
    for (const QString& name : installed) {
        const auto tag = RecognitionLanguages::tag(name);
        if (!tag)
            continue;
        if (tag->compare(wanted, Qt::CaseInsensitive) == 0)
            return name;
        if (!sameLanguage && tag->section(QLatin1Char('-'), 0, 0).toLower() == wantedLanguage)
            sameLanguage = name;
    }
    return sameLanguage;
}

std::expected<TesseractTextRecognizer::Engine, TextRecognitionError>
TesseractTextRecognizer::takeEngine(const QString& dataName, bool usesLanguageCorrection)
{
    {
        QMutexLocker lock(&mutex_);
        auto& idle = idle_[{dataName, usesLanguageCorrection}];
        if (!idle.empty()) {
            Engine engine = std::move(idle.back());
            idle.pop_back();
            return engine;
        }
    }
    std::vector<std::string> names{"debug_file"};
    std::vector<std::string> values{"/dev/null"};
    if (!usesLanguageCorrection) {
        for (auto& name : dictionaryVariables()) {
            names.push_back(std::move(name));
            values.emplace_back("0");
        }
    }
    Engine engine(new tesseract::TessBaseAPI);
    const QByteArray language = dataName.toUtf8();
    if (engine->Init(nullptr, language.constData(), tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values, false) != 0) {
        qCWarning(lcTextRecognition).noquote() << "Text recognition could not start for" << dataName;
        return std::unexpected(failure(Code::operationFailed, "The text recognition engine could not start."));
    }
    engine->SetPageSegMode(tesseract::PSM_AUTO);
    return engine;
}

void TesseractTextRecognizer::returnEngine(const PoolKey& key, Engine engine)
{
    QMutexLocker lock(&mutex_);
    auto& idle = idle_[key];
    // Enough engines stay ready for the tiles read at once; the rest are freed.
    if (qsizetype(idle.size()) < std::max(QThread::idealThreadCount(), 1))
        idle.push_back(std::move(engine));
}

std::expected<std::vector<RecognizedText>, TextRecognitionError>
TesseractTextRecognizer::recognise(const QImage& image, const TextRecognitionOptions& options,
                                   const CancellationFlag& cancellation)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return std::vector<RecognizedText>{};
    if (cancellation.isCancelled())
        return std::unexpected(failure(Code::requestCancelled, "The text recognition was cancelled."));
    const auto name = dataName(options.language);
    if (!name)
        return std::unexpected(failure(Code::unsupportedLanguage, "The recognition language is not installed."));
    auto engine = takeEngine(*name, options.usesLanguageCorrection);
    if (!engine)
        return std::unexpected(engine.error());

    auto result = read(**engine, image, options, cancellation);
    (*engine)->Clear();
    returnEngine({*name, options.usesLanguageCorrection}, std::move(*engine));
    return result;
}

std::expected<std::vector<RecognizedText>, TextRecognitionError>
TesseractTextRecognizer::read(tesseract::TessBaseAPI& engine, const QImage& image, const TextRecognitionOptions& options,
                              const CancellationFlag& cancellation) const
{
    RecognitionImage prepared = RecognitionImage::prepare(image);
    setImage(engine, prepared);
    const int enlargement = enlargement_ > 0 ? enlargement_ : enlargementFor(engine);
    if (enlargement > 1) {
        prepared = prepared.enlarged(enlargement);
        setImage(engine, prepared);
    }
    // Finding the layout cannot be interrupted; a read cancelled meanwhile stops here, and
    // the engine checks the flag again after every word.
    tesseract::ETEXT_DESC monitor;
    monitor.cancel = &cancelRequested;
    monitor.cancel_this = const_cast<CancellationFlag*>(&cancellation);
    const int status = cancellation.isCancelled() ? -1 : engine.Recognize(&monitor);
    if (cancellation.isCancelled())
        return std::unexpected(failure(Code::requestCancelled, "The text recognition was cancelled."));
    if (status != 0)
        return std::unexpected(failure(Code::operationFailed, "The text recognition failed."));
    std::unique_ptr<tesseract::ResultIterator> iterator(engine.GetIterator());
    if (!iterator)
        return std::vector<RecognizedText>{};
    return PageReader(prepared.pixels().size(), options.includesCharacterBoxes).read(*iterator);
}

} // namespace zentrope::platform
