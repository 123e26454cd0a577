#include "TesseractTextRecognizer.h"

#include "GlyphMemory.h"
#include "RecognitionImage.h"
#include "RecognitionLanguages.h"
#include "TesseractDataNames.h"
#include "ZentropeLogging.h"

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <QImage>
#include <QThread>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <memory>
#include <mutex>
#include <numeric>
#include <string>

ZENTROPE_LOGGING_CATEGORY(lcTextRecognition, "text-recognition")

namespace zentrope::platform {

namespace {

using Code = TextRecognitionError::Code;

TextRecognitionError failure(Code code, const char* description)
{
    return {code, QString::fromLatin1(description)};
}

TextRecognitionError cancelledFailure()
{
    return failure(Code::requestCancelled, "The text recognition was cancelled.");
}

// Without correction the engine reads what it sees: no word lists steer its choices.
std::vector<std::string> dictionaryVariables()
{
    return {"load_system_dawg", "load_freq_dawg", "load_punc_dawg", "load_number_dawg", "load_unambig_dawg",
            "load_bigram_dawg"};
}

// Settings of the engine's libraries, made once per process. The image library's messages
// about boxes it clips would only fill the log. Looked up at run time: a build without it has
// nothing to switch off.
void configureEngineLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] {
        using SetInt = int (*)(int);
        constexpr int silent = 6; // Leptonica's L_SEVERITY_NONE
        if (auto set = reinterpret_cast<SetInt>(dlsym(RTLD_DEFAULT, "setMsgSeverity")))
            set(silent);
    });
}

// Reads run in parallel already, one engine each; the engine's own OpenMP teams on top of that
// spin against each other and slow a loaded machine down several times. OpenMP keeps these
// limits per thread, so every thread that reads sets them once, before its first read.
void limitEngineThreadsOnThisThread()
{
    thread_local bool limited = false;
    if (limited)
        return;
    limited = true;
    using SetInt = void (*)(int);
    if (auto set = reinterpret_cast<SetInt>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels")))
        set(0);
    if (auto set = reinterpret_cast<SetInt>(dlsym(RTLD_DEFAULT, "omp_set_num_threads")))
        set(1);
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
// Ink runs taller than this (in pixels) are no line of text that a screen shows as such.
constexpr int pictureLineHeight = 3 * smallLineHeight;
// Lines of large type (headings, slides) are reduced to this height before they are read: their
// x-height is then about 20 pixels, the size the engine's line model reads best, and the block
// is read as lines of text like any other.
constexpr int largeLineHeight = 40;

constexpr qint64 minimumBandRows = 96;

// Blank pixels around each block the engine reads.
constexpr int blockMargin = 10;

bool cancelRequested(void* flag, int)
{
    return static_cast<const CancellationFlag*>(flag)->isCancelled();
}

QString utf8Text(tesseract::ResultIterator& iterator, tesseract::PageIteratorLevel level)
{
    std::unique_ptr<char[]> text(iterator.GetUTF8Text(level));
    return text ? QString::fromUtf8(text.get()) : QString();
}

// Collects the lines of one block: the text of each line is its words joined by single
// spaces, and every recognised symbol keeps its box against its place in that text.
class PageReader {
public:
    // The engine read `block` of a `whole` image enlarged `scale` times.
    PageReader(RecognitionImage::Block block, double scale, QSize whole, bool keepsCharacterBoxes)
        : block_(block), scale_(scale), whole_(whole), keepsBoxes_(keepsCharacterBoxes)
    {
    }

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
    // Engine pixels (origin at the top left of the block) to the whole image, normalised.
    Rect normalised(int left, int top, int right, int bottom) const
    {
        const double w = whole_.width();
        const double h = whole_.height();
        return {(block_.left + left / scale_) / w, (h - block_.top - bottom / scale_) / h, (right - left) / scale_ / w,
                (bottom - top) / scale_ / h};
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

    RecognitionImage::Block block_;
    double scale_;
    QSize whole_;
    bool keepsBoxes_;
    RecognizedText current_;
    std::vector<RecognizedText> lines_;
};

// The blocks of a band that the engine reads one by one. Its own layout analysis, given
// several lines of terminal or code text, takes the gaps that line up between words for
// columns and loses the narrow ones (a column of short options, "-t", "-x"); cut here where
// text lies side by side or above each other, each block is read as one uniform block. The
// gaps are measured in the band's lines: a column gap is wider than two line heights, far
// wider than a word gap or the spaces of aligned terminal text; a gap between lines is a
// third of one, more than the gap between a letter's dot and its stem.
std::vector<RecognitionImage::Block> textBlocks(const RecognitionImage& prepared, RecognitionImage::Band band)
{
    const int lineHeight = prepared.rows(band).typicalLineHeight();
    const int line = lineHeight > 0 ? lineHeight : smallLineHeight;
    return prepared.blocks(band, std::max(2 * line, 12), std::max(line / 3, 2));
}

// The words with a dot inside them of the blocks' lines, each a block of its own.
std::vector<RecognitionImage::Block> dottedWords(const RecognitionImage& prepared,
                                                 const std::vector<RecognitionImage::Block>& blocks)
{
    std::vector<RecognitionImage::Block> kept;
    for (const RecognitionImage::Block& block : blocks)
        for (const RecognitionImage::Block& line : prepared.lines(block))
            for (const RecognitionImage::Block& word : prepared.dottedWords(line))
                kept.push_back(word);
    return kept;
}

// The order to read the blocks in: the largest first. Read at once, the workers then end
// together on small blocks, instead of one reading the last large block (a terminal, a page of
// code) alone while the others wait.
std::vector<size_t> largestFirst(const std::vector<RecognitionImage::Block>& blocks)
{
    std::vector<size_t> order(blocks.size());
    std::iota(order.begin(), order.end(), size_t(0));
    const auto area = [&](size_t i) {
        const RecognitionImage::Block& block = blocks[i];
        return qint64(block.right - block.left) * (block.bottom - block.top);
    };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return area(a) > area(b); });
    return order;
}

} // namespace

void TesseractTextRecognizer::EngineDeleter::operator()(tesseract::TessBaseAPI* engine) const
{
    if (engine)
        engine->End();
    delete engine;
}

TesseractTextRecognizer::TesseractTextRecognizer(int enlargement, std::function<void(QSize)> onEngineCall)
    : enlargement_(enlargement), onEngineCall_(std::move(onEngineCall))
{
    configureEngineLibraries();
}
TesseractTextRecognizer::~TesseractTextRecognizer() = default;

std::optional<QString> TesseractTextRecognizer::dataName(const QString& language)
{
    if (language.contains(QLatin1Char('+'))) {
        // Several languages read together ("spa+fra"); those without data are left out.
        QStringList names;
        for (const QString& part : language.split(QLatin1Char('+'), Qt::SkipEmptyParts))
            if (const auto name = dataName(part); name && !names.contains(*name)) names.append(*name);
        if (names.isEmpty()) return std::nullopt;
        return names.join(QLatin1Char('+'));
    }
    static const QStringList installed = installedTesseractDataNames();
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
        return std::unexpected(cancelledFailure());
    const auto name = dataName(options.language);
    if (!name)
        return std::unexpected(failure(Code::unsupportedLanguage, "The recognition language is not installed."));
    const PoolKey key{*name, options.usesLanguageCorrection};
    const RecognitionImage prepared = RecognitionImage::prepare(image);
    // Rows per band at the largest enlargement, blocks' margins included, so that no call
    // outgrows the bound; but never so few that a band cannot hold a line of large text
    // between two cuts.
    const int largest = enlargement_ > 0 ? enlargement_ : 2;
    const qint64 widest = qint64(prepared.pixels().width() + 2 * blockMargin) * largest;
    const int bandRows = int(std::max<qint64>(minimumBandRows, maximumCallPixels / widest / largest - 2 * blockMargin));
    std::vector<RecognitionImage::Block> blocks;
    for (const RecognitionImage::Band band : prepared.bands(bandRows)) {
        const auto found = textBlocks(prepared, band);
        blocks.insert(blocks.end(), found.begin(), found.end());
    }
    if (options.readsDottedWordsOnly)
        blocks = dottedWords(prepared, blocks);

    // Dotted words are read one by one, many of them in a terminal's cells: most are spelled
    // from the glyphs of those read before.
    std::optional<GlyphMemory> memory;
    TextRecognitionOptions engineOptions = options;
    if (options.readsDottedWordsOnly) {
        memory.emplace(image, prepared);
        engineOptions.includesCharacterBoxes = true;
    }

    std::vector<std::expected<std::vector<RecognizedText>, TextRecognitionError>> reads(blocks.size());
    std::atomic<bool> failed{false};
    const std::vector<size_t> order = largestFirst(blocks);
    const auto readOne = [&](int k) {
        // After a failure or a cancellation no further block is started.
        if (failed || cancellation.isCancelled())
            return;
        const size_t i = order[size_t(k)];
        const auto part = memory ? memory->look(blocks[i]) : std::nullopt;
        if (part) {
            if (auto recalled = memory->recall(*part, options.includesCharacterBoxes)) {
                reads[i] = std::move(*recalled);
                return;
            }
        }
        reads[i] = readBlock(key, prepared, blocks[i], engineOptions, cancellation);
        if (!reads[i]) {
            failed = true;
            return;
        }
        if (memory) {
            if (part)
                memory->learn(*part, *reads[i]);
            if (!options.includesCharacterBoxes)
                for (RecognizedText& line : *reads[i])
                    line.characterBoxes.clear();
        }
    };
    if (options.performAtOnce && blocks.size() > 1)
        options.performAtOnce(int(blocks.size()), readOne);
    else
        for (int i = 0; i < int(blocks.size()); ++i)
            readOne(i);
    if (cancellation.isCancelled())
        return std::unexpected(cancelledFailure());
    std::vector<RecognizedText> lines;
    for (auto& read : reads) {
        if (!read)
            return std::unexpected(read.error());
        std::move(read->begin(), read->end(), std::back_inserter(lines));
    }
    return lines;
}

std::expected<std::vector<RecognizedText>, TextRecognitionError>
TesseractTextRecognizer::readBlock(const PoolKey& key, const RecognitionImage& prepared, RecognitionImage::Block block,
                                   const TextRecognitionOptions& options, const CancellationFlag& cancellation)
{
    limitEngineThreadsOnThisThread();
    auto engine = takeEngine(key.first, key.second);
    if (!engine)
        return std::unexpected(engine.error());
    auto result = readBlock(**engine, prepared, block, options, cancellation);
    (*engine)->Clear();
    returnEngine(key, std::move(*engine));
    return result;
}

std::expected<std::vector<RecognizedText>, TextRecognitionError>
TesseractTextRecognizer::readBlock(tesseract::TessBaseAPI& engine, const RecognitionImage& prepared,
                                   RecognitionImage::Block block, const TextRecognitionOptions& options,
                                   const CancellationFlag& cancellation) const
{
    // The engine finds text that touches the edge of its image badly: each block gets a
    // blank margin, as a page has.
    const int margin = blockMargin;
    RecognitionImage pixels = prepared.block(block, margin).withoutRules();
    const RecognitionImage::LineHeights heights = pixels.lineHeights();
    const int lineHeight = heights.typical;
    // Small text is enlarged where it makes a quarter of the block's lines, not only most of them:
    // a window's small text under its title bar, icon and buttons, which are taller, would
    // otherwise be read at its size, where the engine may find none of it. The block's typical
    // lines, enlarged, stay below the height of large type.
    const bool small = heights.lowerQuartile > 0 && heights.lowerQuartile < smallLineHeight
                       && 2 * lineHeight <= pictureLineHeight;
    const int enlargement = enlargement_ > 0 ? enlargement_ : (small ? 2 : 1);
    if (enlargement > 1)
        pixels = pixels.enlarged(enlargement);
    else if (enlargement_ == 0 && lineHeight > pictureLineHeight)
        pixels = pixels.reduced(double(largeLineHeight) / double(lineHeight));
    if (onEngineCall_)
        onEngineCall_(pixels.pixels().size());
    // A block of text lines is read as one, without the engine's own layout; large type too,
    // once reduced: the layout took headings of 160 pixels and more for pictures and set them
    // aside.
    engine.SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
    setImage(engine, pixels);
    tesseract::ETEXT_DESC monitor;
    monitor.cancel = &cancelRequested;
    monitor.cancel_this = const_cast<CancellationFlag*>(&cancellation);
    // The engine checks the flag after every word; the layout before that runs whole.
    const int status = engine.Recognize(&monitor);
    if (cancellation.isCancelled())
        return std::unexpected(cancelledFailure());
    if (status != 0)
        return std::unexpected(failure(Code::operationFailed, "The text recognition failed."));
    std::unique_ptr<tesseract::ResultIterator> iterator(engine.GetIterator());
    if (!iterator)
        return std::vector<RecognizedText>{};
    const double scale = double(pixels.pixels().height()) / double(block.bottom - block.top + 2 * margin);
    const RecognitionImage::Block placed{block.left - margin, block.top - margin, block.right + margin,
                                         block.bottom + margin};
    return PageReader(placed, scale, prepared.pixels().size(), options.includesCharacterBoxes).read(*iterator);
}

} // namespace zentrope::platform
