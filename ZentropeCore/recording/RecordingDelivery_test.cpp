/*
 * Checks the review window's helpers and the GIF exporter's arithmetic and refusals. The file
 * tests work in a temporary folder that is removed with its QTemporaryDir, and the small
 * contents() and write() helpers set up and read back real files. No video is decoded: the export
 * cases point at a missing recording, so what they tell apart is the length check and the read
 * error after it.
 */
#include "RecordingDelivery.h"
#include "RecordingGIFExporter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

using RecordingDelivery::KeptRange;

// With a 10 s clip, -1 is raised to 0 and 12 is lowered to 10. Points that cross, 5 and 3,
// collapse to an empty range at 5, and NaN is treated like a missing point.
TEST(RecordingDelivery, keptRangeFollowsTheTrimPointsWithinTheClip) {
    const struct {
        std::optional<double> reverseEnd, forwardEnd;
        KeptRange kept;
    } cases[] = {
        {std::nullopt, std::nullopt, {0, 10}}, {2, 4, {2, 4}},     {-1, 4, {0, 4}},
        {2, 12, {2, 10}},                      {5, 3, {5, 5}},     {std::nan(""), std::nan(""), {0, 10}},
    };
    for (const auto& c : cases) EXPECT_EQ(RecordingDelivery::keptRange(c.reverseEnd, c.forwardEnd, 10), c.kept);
}

// The tolerance applies to each end separately: 0.005 s off both ends is still whole, while 0.02 s
// off either one is a trim.
TEST(RecordingDelivery, aRangeWithinAHundredthOfBothEndsIsNotTrimmed) {
    EXPECT_FALSE(RecordingDelivery::isTrimmed({0, 10}, 10));
    EXPECT_FALSE(RecordingDelivery::isTrimmed({0.005, 9.995}, 10));
    EXPECT_TRUE(RecordingDelivery::isTrimmed({0.02, 10}, 10));
    EXPECT_TRUE(RecordingDelivery::isTrimmed({0, 9.98}, 10));
}

TEST(RecordingDelivery, clipboardItemsOfAVideoAndAGif) {
    QTemporaryDir dir;
    const QString video = dir.filePath("a b.mp4");
    const platform::ClipboardItem item = RecordingDelivery::videoPasteboardItem(video);
    // The space in the name must arrive as %20 in the URL but stay a space in the plain text.
    EXPECT_EQ(item.data(platform::ClipboardType::uriList), "file://" + QFile::encodeName(dir.path()) + "/a%20b.mp4\r\n");
    EXPECT_EQ(item.data(platform::ClipboardType::plainText), video.toUtf8());

    EXPECT_FALSE(RecordingDelivery::gifPasteboardItem(dir.filePath("missing.gif")));
    QFile gif(dir.filePath("x.gif"));
    ASSERT_TRUE(gif.open(QIODevice::WriteOnly));
    gif.write("GIF89a");
    gif.close();
    const auto gifItem = RecordingDelivery::gifPasteboardItem(gif.fileName());
    ASSERT_TRUE(gifItem);
    EXPECT_EQ(gifItem->data(platform::ClipboardType::gif), QByteArray("GIF89a"));
    // A GIF item carries no path as text, unlike a video item.
    EXPECT_FALSE(gifItem->data(platform::ClipboardType::plainText));
}

QByteArray contents(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The ASSERT leaves just this helper, so a calling test goes on after a failed open. The data
// reaches the disk when the QFile is destroyed and closes.
void write(const QString& path, const QByteArray& data) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

TEST(RecordingDelivery, savingReplacesTheDestinationOnlyOnSuccess) {
    QTemporaryDir dir;
    const QString source = dir.filePath("recording.mp4");
    const QString destination = dir.filePath("kept.mp4");
    write(source, "new video");
    write(destination, "the person's file");

    // A source that cannot be read leaves the existing file as it was, and nothing beside it.
    EXPECT_FALSE(RecordingDelivery::copyReplacing(dir.filePath("gone.mp4"), destination));
    EXPECT_EQ(contents(destination), "the person's file");

    ASSERT_TRUE(RecordingDelivery::copyReplacing(source, destination));
    EXPECT_EQ(contents(destination), "new video");

    // Saving the recording onto itself keeps it.
    ASSERT_TRUE(RecordingDelivery::copyReplacing(source, source));
    EXPECT_EQ(contents(source), "new video");
    // Staged files have names starting with a dot, so without QDir::Hidden a leftover one would
    // not be counted. The two expected files are the recording and the kept copy.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(RecordingGIFExporter, framesSizesAndDelays) {
    // At 15 frames a second 2.5 s holds 37.5 frames, cut to 37. Zero, negative and very short
    // durations still give one frame.
    const std::pair<double, std::size_t> counts[] = {{2.5, 37}, {0, 1}, {0.05, 1}, {60, 900}, {-1, 1}};
    for (const auto& [duration, count] : counts)
        EXPECT_EQ(RecordingGIFExporter::frameTimes(3, duration).size(), count) << duration;
    const std::vector<double> times = RecordingGIFExporter::frameTimes(1, 2.5);
    EXPECT_DOUBLE_EQ(times.front(), 1);
    // The 37th frame has index 36, so it lies 2.4 s after the start at 1.
    EXPECT_DOUBLE_EQ(times.back(), 1 + 36.0 / 15);

    // Widths up to 960 stay as they are. 1366 by 768 scales to a height of 539.7, rounded to 540,
    // and 3840 by 2 to 0.5, rounded up to 1. A size without width falls back to 1 by 1.
    const struct {
        QSize video, gif;
    } sizes[] = {{{1920, 1080}, {960, 540}}, {{1366, 768}, {960, 540}}, {{961, 1000}, {960, 999}},
                 {{800, 600}, {800, 600}},   {{960, 2000}, {960, 2000}}, {{1000, 1}, {960, 1}},
                 {{3840, 2}, {960, 1}},      {{0, 10}, {1, 1}}};
    for (const auto& s : sizes)
        EXPECT_EQ(RecordingGIFExporter::outputSize(s.video.width(), s.video.height()), s.gif) << s.video.width();

    std::vector<int> delays;
    int total = 0;
    for (int i = 0; i < 15; ++i) {
        delays.push_back(RecordingGIFExporter::delayCentiseconds(i));
        total += delays.back();
    }
    // Frames last 6 or 7 hundredths because 100/15 is not whole; fifteen of them must add up to
    // exactly one second.
    EXPECT_EQ(std::vector<int>(delays.begin(), delays.begin() + 6), (std::vector<int>{7, 6, 7, 7, 6, 7}));
    EXPECT_EQ(total, 100);
    EXPECT_DOUBLE_EQ(RecordingGIFExporter::delay(1), 0.06);
}

// The limit has a slack of 0.001 s, so 60.002 is refused and 60.0005 passes. The source is missing
// in both cases, which shows that the length is checked before the file is opened.
TEST(RecordingGIFExporter, refusesRangesOverSixtySecondsAndNamesTheLimit) {
    QTemporaryDir dir;
    std::atomic<bool> cancelled = false;
    const QString destination = dir.filePath("x.gif");
    const auto tooLong = RecordingGIFExporter::exportGIF(dir.filePath("none.mp4"), {100, 100}, {0, 60.002}, destination,
                                                         {}, cancelled);
    ASSERT_FALSE(tooLong);
    EXPECT_EQ(tooLong.error().kind(), RecordingGIFExporter::ExportError::Kind::tooLong);
    EXPECT_TRUE(tooLong.error().localizedDescription().contains("60"));
    // Just within the limit the range is taken; the missing file is what fails then.
    const auto accepted = RecordingGIFExporter::exportGIF(dir.filePath("none.mp4"), {100, 100}, {0, 60.0005},
                                                          destination, {}, cancelled);
    ASSERT_FALSE(accepted);
    EXPECT_EQ(accepted.error().kind(), RecordingGIFExporter::ExportError::Kind::unreadable);
    EXPECT_FALSE(QFile::exists(destination));
}

} // namespace
} // namespace zentrope
