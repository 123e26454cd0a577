#include "ReadingScope.h"
#include "TiledTextRecognition.h"

#include <gtest/gtest.h>

#include <QImage>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

using namespace zentrope;

namespace {

// A recogniser that reads until its read is cancelled, as a long read inside the engine does,
// and finds nothing after five seconds.
class EndlessRecognizer final : public platform::TextRecognizer {
public:
    std::expected<std::vector<platform::RecognizedText>, platform::TextRecognitionError>
    recognise(const QImage&, const platform::TextRecognitionOptions&, const platform::CancellationFlag& cancellation) override
    {
        ++calls;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!cancellation.isCancelled())
            if (std::chrono::steady_clock::now() > deadline)
                return std::vector<platform::RecognizedText>{};
            else
                std::this_thread::yield();
        return std::unexpected(platform::TextRecognitionError{platform::TextRecognitionError::Code::requestCancelled, {}});
    }
    std::atomic<int> calls{0};
};

bool cancelledRead(const std::expected<TiledTextReading, platform::TextRecognitionError>& read)
{
    return !read && read.error().code == platform::TextRecognitionError::Code::requestCancelled;
}

// Ending reading lasts for the rest of the process: it is tried in a process of its own, which
// exits with the number of the first check that failed.
int endReadingDuringARead()
{
    const auto recognizer = std::make_shared<EndlessRecognizer>();
    platform::TextRecognizer::setShared(recognizer);
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    TiledTextRecognition::Options options;
    options.runsInBackground = true;
    std::expected<TiledTextReading, platform::TextRecognitionError> running;
    std::thread reading([&] { running = TiledTextRecognition::read(image, {}, options); });
    while (recognizer->calls == 0)
        std::this_thread::yield();
    if (!ReadingScope::endReading(std::chrono::seconds(10)))
        return 1; // the read in flight was not cancelled
    reading.join();
    if (!cancelledRead(running) || !options.cancellation.isCancelled())
        return 2;
    if (!cancelledRead(TiledTextRecognition::read(image, {}, {})))
        return 3; // a read asked for afterwards runs
    if (recognizer->calls != 1)
        return 4; // and reaches the recogniser
    return 0;
}

} // namespace

TEST(ReadingScope, EndingReadingCancelsAndAwaitsTheReadsInFlightAndRefusesLaterOnes)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(endReadingDuringARead()), ::testing::ExitedWithCode(0), "");
}
