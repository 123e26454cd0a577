/*
 * Drives the real writer, the trim and the GIF export with generated test patterns, then judges
 * the files they leave by probing, decoding or reading their bytes. Frame `i` is given `i` ×
 * 33'333'333 ns after a start time, so the expected counts, times and durations follow from the
 * frame index. The writer's tests each work in a temporary folder of their own. The trim and GIF
 * tests share one six-second clip, written once before them and only read afterwards, so their
 * order does not matter.
 */
#include "GifEncoding.h"
#include "VideoTestSupport.h"
#include "VideoTrimming.h"
#include "VideoWriter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace zentrope::platform {
namespace {

using namespace std::chrono_literals;
using testing::decodedFrames;
using testing::probe;
using testing::probeDuration;
using testing::testPattern;

// Writes `count` frames 1/30 s apart, as fast as the writer takes them: it waits for room in
// its queue rather than drop one, so every frame is in the file.
QString writeClip(const QString& path, QSize size, int count) {
    auto writer = VideoWriter::make();
    // EXPECT rather than ASSERT, here and below: GoogleTest's fatal assertions work only in
    // functions that return void.
    EXPECT_TRUE(writer->open(path, size));
    // The origin is deliberately not zero: the writer counts from the first frame, so the clip
    // still begins at 0 s.
    const std::chrono::nanoseconds start = 5s;
    for (int i = 0; i < count; ++i) {
        const auto pixels = testPattern(size, i);
        EXPECT_EQ(writer->append(pixels.data(), size.width() * 4, size, start + i * 33'333'333ns),
                  VideoWriter::Appended::appended);
    }
    // One step past the last frame, which sits at `count - 1`, so that it lasts as long as the
    // others: 60 frames give 60 steps, about 2.0 s, and not 59.
    EXPECT_TRUE(writer->finish(start + count * 33'333'333ns));
    return path;
}

// The copy of a file still being written, once `enough` says it has what the test waits for.
QString copyOnceWritten(const QString& path, const QString& copy, const std::function<bool(const QString&)>& enough) {
    // Looks up to 200 times with 50 ms between, so at least ten seconds pass before it gives up.
    // The last copy is returned even when `enough` never agreed, which is why callers check the
    // result again.
    for (int look = 0; look < 200; ++look) {
        // `QFile::copy` does not overwrite, so the copy of the look before has to go first.
        QFile::remove(copy);
        if (QFile::copy(path, copy) && enough(copy)) break;
        std::this_thread::sleep_for(50ms);
    }
    return copy;
}

// A still screen: one frame, then only repeats. Each repeat puts the frame before it into the
// file, which plays although it was never finished.
TEST(VideoWriter, aRepeatedStillFrameReachesTheDiskWithoutALaterFrame) {
    // Declared before the writer and therefore destroyed after it, so the folder outlives the open
    // file.
    QTemporaryDir dir;
    const QString path = dir.filePath("still.mp4");
    auto writer = VideoWriter::make();
    ASSERT_TRUE(writer->open(path, {320, 180}));
    // With no frame appended yet there is nothing to repeat.
    EXPECT_EQ(writer->repeatLast(1s, true), VideoWriter::Appended::dropped);
    const auto pixels = testPattern({320, 180}, 7);
    ASSERT_EQ(writer->append(pixels.data(), 320 * 4, {320, 180}, 1s), VideoWriter::Appended::appended);
    // The same time as the frame itself, so not later than it.
    EXPECT_EQ(writer->repeatLast(1s, true), VideoWriter::Appended::dropped);
    for (const auto time : {2s, 3s}) EXPECT_EQ(writer->repeatLast(time, true), VideoWriter::Appended::appended);
    const QString left = copyOnceWritten(path, dir.filePath("left.mp4"), [](const QString& copy) {
        return probe(copy, "nb_read_frames", true).toInt() >= 2;
    });
    // Three frames were accepted, at 1, 2 and 3 s. The one at 3 s has no later frame to end it, so
    // two can be read: 1 to 2 s and 2 to 3 s, which makes the 2.0 s below.
    EXPECT_EQ(probe(left, "nb_read_frames", true).toInt(), 2);
    EXPECT_NEAR(probeDuration(left), 2.0, 0.05);
    writer->cancel();
}

// Sixty frames of 1/30 s last 2.0 s; the tolerance of 0.04 s is a little more than one frame.
// Without B-frames the packets are stored in the order in which they are shown.
TEST(VideoWriter, writesHighProfileH264WithoutBFramesAtTheGrabPace) {
    QTemporaryDir dir;
    const QString path = writeClip(dir.filePath("clip.mp4"), {320, 180}, 60);
    EXPECT_EQ(probe(path, "codec_name"), "h264");
    EXPECT_EQ(probe(path, "profile"), "High");
    EXPECT_EQ(probe(path, "has_b_frames"), "0");
    EXPECT_EQ(probe(path, "width"), "320");
    EXPECT_EQ(probe(path, "height"), "180");
    EXPECT_EQ(probe(path, "nb_read_frames", true), "60");
    EXPECT_NEAR(probeDuration(path), 2.0, 0.04);
}

// A moment in which nothing on the screen changed is a frame of its own, at its own time.
TEST(VideoWriter, aRepeatIsAFrameOfItsOwnAtItsTime) {
    QTemporaryDir dir;
    const QString path = dir.filePath("slots.mp4");
    auto writer = VideoWriter::make();
    ASSERT_TRUE(writer->open(path, {320, 180}));
    for (int i = 0; i < 12; ++i) {
        const std::chrono::nanoseconds time = 1s + i * 33'333'333ns;
        const auto pixels = testPattern({320, 180}, i);
        // Frames 2, 5, 8 and 11 are repeats, so the clip also ends on one. Frame 0 has to be a
        // real one, as a repeat before it would be dropped.
        EXPECT_EQ(i % 3 == 2 ? writer->repeatLast(time, false) : writer->append(pixels.data(), 320 * 4, {320, 180}, time),
                  VideoWriter::Appended::appended)
            << i;
    }
    ASSERT_TRUE(writer->finish(1s + 12 * 33'333'333ns));
    const auto frames = decodedFrames(path);
    ASSERT_EQ(frames.size(), 12u);
    // 2 ms is far below the 33 ms between frames, so a repeat that took its neighbour's time would
    // fail here.
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(frames[std::size_t(i)].time, i / 30.0, 0.002) << i;
}

TEST(VideoWriter, scalesTheSourceToTheVideoSizeAndRefusesOddSizes) {
    QTemporaryDir dir;
    auto writer = VideoWriter::make();
    EXPECT_EQ(writer->open(dir.filePath("odd.mp4"), {321, 180}).error().kind, VideoError::Kind::formatUnavailable);

    auto scaled = VideoWriter::make();
    ASSERT_TRUE(scaled->open(dir.filePath("scaled.mp4"), {160, 90}));
    // An odd source size is accepted; the rule of even sides holds for the video alone. A row is
    // 333 × 4 = 1332 bytes.
    const auto pixels = testPattern({333, 187}, 0);
    EXPECT_EQ(scaled->append(pixels.data(), 333 * 4, {333, 187}, 1s), VideoWriter::Appended::appended);
    // A frame no later than the last one is not a new frame.
    EXPECT_EQ(scaled->append(pixels.data(), 333 * 4, {333, 187}, 1s), VideoWriter::Appended::dropped);
    // The only frame kept is at 1 s and the end at 2 s, hence a duration of 1.0 s.
    ASSERT_TRUE(scaled->finish(2s));
    EXPECT_EQ(probe(dir.filePath("scaled.mp4"), "width"), "160");
    EXPECT_NEAR(probeDuration(dir.filePath("scaled.mp4")), 1.0, 0.04);
}

TEST(VideoWriter, aFileThatCannotBeCreatedIsAWriteFailure) {
    auto writer = VideoWriter::make();
    const auto opened = writer->open("/nonexistent-folder/clip.mp4", {64, 64});
    // Stops the test here on success, because `error()` may not be read from an `expected` that
    // holds a value.
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().kind, VideoError::Kind::writeFailed);
}

// A recording whose process is killed never finishes its file: what is on the disk by then plays.
TEST(VideoWriter, aFileNeverFinishedPlaysUpToItsLastKeyFrame) {
    QTemporaryDir dir;
    const QString path = dir.filePath("killed.mp4");
    auto writer = VideoWriter::make();
    ASSERT_TRUE(writer->open(path, {320, 180}));
    // 150 frames are 5 s of video, and the look below waits for the first 120 of them, 4 s.
    for (int i = 0; i < 150; ++i) {
        const auto pixels = testPattern({320, 180}, i);
        ASSERT_EQ(writer->append(pixels.data(), 320 * 4, {320, 180}, 1s + i * 33'333'333ns), VideoWriter::Appended::appended);
    }
    // A fragment at least each second (and at each key frame): every whole second is there once
    // the encoder has caught up, each frame with its time.
    const QString left = copyOnceWritten(path, dir.filePath("left.mp4"), [](const QString& copy) {
        return probe(copy, "nb_read_frames", true).toInt() >= 120;
    });
    const int frames = probe(left, "nb_read_frames", true).toInt();
    EXPECT_GE(frames, 120);
    // Some frames must still be missing, as `finish` has not run: this shows that the copy was
    // taken from an unfinished file.
    EXPECT_LT(frames, 150);
    // The length has to agree with the frames found, whatever their number: 120 frames should last
    // 4.0 s.
    EXPECT_NEAR(probeDuration(left), frames / 30.0, 0.1);
    writer->cancel();
}

// Holds the clip the editing tests read, 180 frames or six seconds. Tests put their output in the
// same folder, each under its own file name.
class VideoEditing : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        directory = new QTemporaryDir;
        source = writeClip(directory->filePath("six.mp4"), {320, 180}, 180);
    }
    // Deleting the `QTemporaryDir` removes the folder from the disk with the clip and whatever the
    // tests wrote.
    static void TearDownTestSuite() { delete directory; }
    static inline QTemporaryDir* directory = nullptr;
    static inline QString source;
};

TEST_F(VideoEditing, passthroughTrimKeepsExactlyTheFramesOfTheRange) {
    const QString trimmed = directory->filePath("trimmed.mp4");
    ASSERT_TRUE(trimPassthrough(source, 2.0, 4.0, trimmed));
    EXPECT_NEAR(probeDuration(trimmed), 2.0, 1.0 / 30);
    for (const char* entry : {"codec_name", "profile", "width", "height", "pix_fmt"})
        EXPECT_EQ(probe(trimmed, entry), probe(source, entry)) << entry;

    std::vector<QByteArray> expected;
    // The margin of 1 ms absorbs the rounded frame step: frame 60 was given at 1.99999998 s and
    // frame 120 at 3.99999996 s. Compared with 2.0 and 4.0 exactly, such times would lose the
    // first and let in the second.
    for (const auto& frame : decodedFrames(source))
        if (frame.time >= 2.0 - 1e-3 && frame.time < 4.0 - 1e-3) expected.push_back(frame.hash);
    std::vector<QByteArray> actual;
    for (const auto& frame : decodedFrames(trimmed)) actual.push_back(frame.hash);
    EXPECT_EQ(actual.size(), 60u);
    // Comparing the hashes in order shows that the right frames were kept, in sequence and with
    // their decoded pixels unchanged.
    EXPECT_EQ(actual, expected);
}

TEST_F(VideoEditing, trimOfAnUnreadableSourceFailsAndLeavesNoFile) {
    const QString destination = directory->filePath("none.mp4");
    const auto trimmed = trimPassthrough(directory->filePath("missing.mp4"), 0, 1, destination);
    ASSERT_FALSE(trimmed);
    EXPECT_EQ(trimmed.error().kind, VideoError::Kind::unreadable);
    EXPECT_FALSE(QFile::exists(destination));
}

// The delays of a GIF's frames and its loop count, read from the file's own blocks.
struct GifFacts {
    // In hundredths of a second, the unit GIF stores.
    std::vector<int> delays;
    // Stays -1 when the file has no loop block; a stored 0 means to loop forever.
    int loopCount = -1;
    int width = 0;
};
GifFacts readGif(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray data = file.readAll();
    GifFacts facts;
    if (data.size() < 10) return facts;
    // The width follows the six-byte signature, low byte first: 320 is stored as 0x40 0x01.
    facts.width = quint8(data[6]) | (quint8(data[7]) << 8);
    // These three bytes open a graphic control extension. A byte of flags follows at offset 3,
    // then the delay at offsets 4 and 5, low byte first.
    for (qsizetype i = data.indexOf("\x21\xF9\x04", 0); i >= 0; i = data.indexOf("\x21\xF9\x04", i + 1))
        facts.delays.push_back(quint8(data[i + 4]) | (quint8(data[i + 5]) << 8));
    const qsizetype netscape = data.indexOf("NETSCAPE2.0");
    // The name takes 11 bytes, then come a block size and a block number, so the loop count starts
    // at offset 13.
    if (netscape >= 0) facts.loopCount = quint8(data[netscape + 13]) | (quint8(data[netscape + 14]) << 8);
    return facts;
}

// Thirty frames at 15 a second, from 2.0 s on. A frame lasts 6.67 hundredths, which a GIF cannot
// store, so the delays go 7, 6, 7: 20 hundredths for three frames and exactly 200 for all thirty.
GifRequest twoSeconds(const QString& source, const QString& destination) {
    GifRequest request{source, {}, {}, {320, 180}, destination};
    for (int i = 0; i < 30; ++i) {
        request.frameTimes.push_back(2.0 + i / 15.0);
        request.delays.push_back(i % 3 == 1 ? 6 : 7);
    }
    return request;
}

TEST_F(VideoEditing, gifHasItsFramesDelaysAndLoopsForever) {
    const QString gif = directory->filePath("clip.gif");
    std::vector<double> progress;
    std::atomic<bool> cancelled = false;
    ASSERT_TRUE(writeGif(twoSeconds(source, gif), [&progress](double value) { progress.push_back(value); }, cancelled));
    const GifFacts facts = readGif(gif);
    EXPECT_EQ(facts.width, 320);
    EXPECT_EQ(facts.loopCount, 0);
    ASSERT_EQ(facts.delays.size(), 30u);
    EXPECT_EQ(std::vector<int>(facts.delays.begin(), facts.delays.begin() + 6), (std::vector<int>{7, 6, 7, 7, 6, 7}));
    EXPECT_EQ(probe(gif, "codec_name"), "gif");
    ASSERT_FALSE(progress.empty());
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
}

TEST_F(VideoEditing, cancellingAGifRemovesThePartialFile) {
    const QString gif = directory->filePath("cancelled.gif");
    std::atomic<bool> cancelled = false;
    const auto written = writeGif(
        twoSeconds(source, gif),
        [&cancelled](double value) {
            // Cancels part of the way through, not before the start, so the export is stopped with
            // work already reported.
            if (value > 0.7) cancelled = true;
        },
        cancelled);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().kind, VideoError::Kind::cancelled);
    EXPECT_FALSE(QFile::exists(gif));
}

} // namespace
} // namespace zentrope::platform
