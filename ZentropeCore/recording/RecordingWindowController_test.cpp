/*
 * Drives the recording window's controller from outside and checks what a person would notice:
 * files on disk, clipboard contents, toasts and button states. The suite encodes one short clip
 * that its tests share, while each fixture test gets a new controller, clipboard, settings store
 * and captures folder. These are installed globally before the controller is built and taken away
 * after it is destroyed. Exports report back through the event loop, so the tests start an action,
 * wait on a toast, a callback or the exporting flag, and only then look at the results.
 */
#include "RecordingWindowController.h"

#include "FakeScreenStream.h"
#include "MemoryClipboard.h"
#include "MemoryUserDefaults.h"
#include "RecordingDragHandle.h"
#include "RecordingWindow.h"
#include "RefusingClipboard.h"
#include "TemporaryCaptureStore.h"
#include "TestSupport.h"
#include "VideoTestSupport.h"
#include "VideoWriter.h"

#include <QDir>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>


namespace zentrope {
namespace {

using namespace std::chrono_literals;
using zentrope::testing::waitUntil;

TEST(RecordingWindowSize, fitsTheClipIntoTheWindowBounds) {
    // At scale 2, 1920 × 1080 pixels are 960 × 540 points, and the 880 limit on width shrinks them
    // to 880 × 495. A clip of 400 × 300 points grows to 560 × 420, keeping its shape, while a tall
    // or square one is held at 520 high and simply gets the minimum width. Scale 0.5 gives the
    // same size as scale 1 would: 800 × 600 points would have come out wider than 560. An empty
    // clip still yields a usable area.
    const struct {
        int width, height;
        double scale;
        QSizeF size;
    } cases[] = {{1920, 1080, 2, {880, 495}}, {800, 600, 2, {560, 420}}, {400, 1600, 1, {560, 520}},
                 {1000, 1000, 2, {560, 520}}, {400, 300, 0.5, {560, 420}}, {0, 0, 1, {560, 520}}};
    for (const auto& c : cases)
        EXPECT_EQ(RecordingWindowController::contentSize(c.width, c.height, c.scale), c.size) << c.width << "×" << c.height;
}

// A six-second recording of moving colour, made once for the suite.
class RecordingWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        directory = new QTemporaryDir;
        const QString path = directory->filePath("six.mp4");
        auto writer = platform::VideoWriter::make();
        ASSERT_TRUE(writer->open(path, {320, 180}));
        // 180 frames a thirtieth of a second apart, the first stamped at one second and the last
        // at about 6.97. Finishing at seven gives the last frame its full length, so the clip
        // lasts 7 − 1 = 6 seconds although its timestamps do not begin at zero.
        for (int i = 0; i < 180; ++i) {
            const auto pixels = platform::testing::testPattern({320, 180}, i);
            ASSERT_EQ(writer->append(pixels.data(), 320 * 4, {320, 180}, 1s + i * 33'333'333ns),
                      platform::VideoWriter::Appended::appended);
        }
        ASSERT_TRUE(writer->finish(7s));
        // The last two values are the frame count and the number of late frames; the late note is
        // worded from them.
        recording = ScreenRecorder::Output{path, 320, 180, 6.0, 180, 0};
    }
    static void TearDownTestSuite() { delete directory; }

    void SetUp() override {
        platform::Clipboard::setGeneral(clipboard);
        platform::UserDefaults::setStandard(defaults);
        TemporaryCaptureStore::setFolder(captures.filePath("captures"));
        window = std::make_unique<RecordingWindowController>(recording);
        // Toasts are collected instead of shown, in order, for the whole test.
        window->showToast = [this](const QString& text, double duration) { toasts.emplace_back(text, duration); };
    }
    void TearDown() override {
        // The controller must go first: its toast callback writes into this fixture, and the
        // member order alone would destroy the toast list before it. The short spin then lets
        // queued work run while the fakes and the temporary folder are still in place.
        window.reset();
        zentrope::testing::spinEventLoop(20ms);
        TemporaryCaptureStore::setFolder(std::nullopt);
        platform::Clipboard::setGeneral(nullptr);
        platform::UserDefaults::setStandard(nullptr);
    }

    // Answers at once, inside the call that asks, so an export has already begun when saveGIF
    // returns.
    void answerSaveSheet(const QString& path) {
        window->chooseSaveDestination = [path](const QString&, const QString&, std::function<void(const QString&)> done) {
            done(path);
        };
    }
    bool toasted(const QString& text) const {
        return std::any_of(toasts.begin(), toasts.end(), [&](const auto& toast) { return toast.first == text; });
    }

    static inline QTemporaryDir* directory = nullptr;
    static inline ScreenRecorder::Output recording;
    QTemporaryDir captures;
    std::shared_ptr<platform::MemoryClipboard> clipboard = std::make_shared<platform::MemoryClipboard>();
    std::shared_ptr<platform::MemoryUserDefaults> defaults = std::make_shared<platform::MemoryUserDefaults>();
    std::unique_ptr<RecordingWindowController> window;
    std::vector<std::pair<QString, double>> toasts;
};

TEST_F(RecordingWindowTest, copyHandsOnTheRecordingUntilTrimmedThenOneTrimmedCopy) {
    window->copyVideo();
    ASSERT_TRUE(waitUntil([&] { return toasted("Video copied. Paste the file or its path."); }));
    ASSERT_EQ(clipboard->items().size(), 1u);
    EXPECT_EQ(clipboard->items().front().data(platform::ClipboardType::uriList),
              QUrl::fromLocalFile(recording.url).toEncoded() + "\r\n");
    EXPECT_EQ(window->draggableFileURL(), recording.url);

    window->setTrimPoints(2.0, 4.0);
    // A drag needs a finished file, so there is none to offer between setting the trim points and
    // the first export.
    EXPECT_FALSE(window->draggableFileURL());
    std::vector<QString> copies;
    for (int i = 0; i < 2; ++i) {
        // The outer optional tells whether the callback has run, the inner expected whether the
        // export succeeded.
        std::optional<std::expected<QString, QString>> file;
        window->deliverableVideo([&file](std::expected<QString, QString> result) { file = result; });
        ASSERT_TRUE(waitUntil([&] { return file.has_value(); }));
        ASSERT_TRUE(*file);
        copies.push_back(**file);
    }
    // The second request for an unchanged range gets the first copy's path back.
    EXPECT_EQ(copies[0], copies[1]);
    EXPECT_NE(copies[0], recording.url);
    EXPECT_EQ(window->draggableFileURL(), copies[0]);
    // From 2 to 4 seconds leaves two seconds, give or take one frame at 30 per second.
    EXPECT_NEAR(platform::testing::probeDuration(copies[0]), 2.0, 1.0 / 30);
}

TEST_F(RecordingWindowTest, gifOfTheKeptRangeIsSavedAndAFailedSaveKeepsTheExistingFile) {
    const QString destination = captures.filePath("clip.gif");
    QFile existing(destination);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("the person's GIF");
    existing.close();

    // Too long to be a GIF: refused, and the file that was there stays.
    window->setTrimPoints(std::nullopt, std::nullopt);
    // Claims 61 seconds for the six-second file, so the limit is tested on the stated duration
    // without encoding a long clip.
    const ScreenRecorder::Output longer{recording.url, 320, 180, 61};
    RecordingWindowController tooLong(longer);
    tooLong.showToast = window->showToast;
    // The completion runs on success only, so reaching it fails the test.
    tooLong.exportGIF(destination, [](const QString&) { FAIL(); });
    ASSERT_TRUE(waitUntil([&] { return !tooLong.isExportingGIF(); }));
    EXPECT_TRUE(toasted("Could not create the GIF: A GIF can be at most 60 seconds. Trim the recording first."));
    QFile kept(destination);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "the person's GIF");
    kept.close();

    window->setTrimPoints(2.0, 4.0);
    answerSaveSheet(destination);
    window->saveGIF();
    EXPECT_FALSE(window->saveGIFButton()->isEnabled());
    window->copyGIF(); // refused while one runs
    ASSERT_TRUE(waitUntil([&] { return toasted("GIF saved"); }, 60s));
    EXPECT_TRUE(window->saveGIFButton()->isEnabled());
    // Still empty, which shows that the refused copy was dropped and not queued behind the save.
    EXPECT_TRUE(clipboard->items().empty());
    EXPECT_EQ(platform::testing::probe(destination, "codec_name"), "gif");
    // Two seconds at 15 frames per second, half the recording's rate.
    EXPECT_EQ(platform::testing::probe(destination, "nb_read_frames", true), "30");
    EXPECT_EQ(platform::testing::probe(destination, "width"), "320");
    // A successful save remembers the folder of the chosen file.
    EXPECT_EQ(defaults->value("zentrope.savedOutputFolder").toString(), captures.path());
}

TEST_F(RecordingWindowTest, closingMidExportLeavesNoGifAndCallsNothing) {
    const QString destination = captures.filePath("cancelled.gif");
    bool called = false;
    int closes = 0;
    window->onClose = [&closes] { ++closes; };
    window->show();
    window->exportGIF(destination, [&called](const QString&) { called = true; });
    // No event loop turn lies between the start and the close, so the export cannot have reported
    // back yet.
    window->close();
    EXPECT_EQ(closes, 1);
    // Nothing signals that a callback will not come, so this allows time for a leftover export to
    // show itself.
    zentrope::testing::spinEventLoop(1500ms);
    EXPECT_FALSE(called);
    EXPECT_FALSE(QFile::exists(destination));
    EXPECT_FALSE(toasted("GIF saved"));
}

// The details follow the kept part; the drag handle starts out enabled and looks it.
TEST_F(RecordingWindowTest, detailsShowTheTrimmedLengthAndTheDragHandleIsEnabled) {
    EXPECT_TRUE(window->details()->text().contains(QStringLiteral("0:06"))) << window->details()->text().toStdString();
    EXPECT_TRUE(window->dragHandle()->isEnabledForDrag());
    EXPECT_EQ(static_cast<QGraphicsOpacityEffect*>(window->dragHandle()->graphicsEffect())->opacity(), 1.0);
    window->setTrimPoints(2.0, 4.0);
    EXPECT_TRUE(window->details()->text().contains(QStringLiteral("0:02"))) << window->details()->text().toStdString();
    window->setTrimPoints(std::nullopt, std::nullopt);
    EXPECT_TRUE(window->details()->text().contains(QStringLiteral("0:06"))) << window->details()->text().toStdString();
}

// A recording that could not keep up with the screen says so, with how many of its frames came
// late; one that kept up says nothing of it.
TEST_F(RecordingWindowTest, aRecordingWithLateFramesSaysItCouldNotKeepUp) {
    // A child of an unshown window never counts as visible, so the check means something only
    // after showing.
    window->show();
    EXPECT_FALSE(window->lateNote()->isVisible());

    ScreenRecorder::Output late = recording;
    late.lateFrameCount = 4;
    RecordingWindowController behind(late);
    behind.show();
    EXPECT_TRUE(behind.lateNote()->isVisible());
    EXPECT_EQ(behind.lateNote()->text(), QStringLiteral("The recording could not keep up with the screen: 4 of 180 "
                                                        "frames were taken late, so motion may stutter."));
    behind.close();
}

// A clipboard that does not take the video or the GIF (another program keeps it) is a failure
// the person is told of, never "copied"; what they had on the clipboard stays.
TEST_F(RecordingWindowTest, aCopyTheClipboardRefusesIsReportedAsFailed) {
    auto refusing = std::make_shared<platform::RefusingClipboard>();
    // Replaces the fixture's clipboard after the controller was built, so the copy has to look up
    // the general clipboard when it runs.
    platform::Clipboard::setGeneral(refusing);
    window->copyVideo();
    ASSERT_TRUE(waitUntil([&] { return !toasts.empty(); }));
    EXPECT_EQ(toasts.back().first, QStringLiteral("Could not copy the video: The clipboard did not take it."));
    window->copyGIF();
    // The video's toast is still the last one at first; waiting for the word GIF keeps it from
    // being taken for the answer.
    ASSERT_TRUE(waitUntil([&] { return !window->isExportingGIF() && toasts.back().first.contains("GIF"); }, 60s));
    EXPECT_EQ(toasts.back().first, QStringLiteral("Could not copy the GIF"));
    EXPECT_FALSE(toasted("GIF copied"));
    // One write for the video and one for the GIF, with no second try.
    EXPECT_EQ(refusing->refusedWrites, 2);
}

// A GIF that cannot be written leaves no file behind: neither in the captures folder (the staged
// copy) nor beside the person's destination.
TEST_F(RecordingWindowTest, aFailedGifLeavesNoFile) {
    const QString destination = captures.filePath("saved/clip.gif");
    ASSERT_TRUE(QDir().mkpath(captures.filePath("saved")));
    {
        // The disk counts as full only within this block, which covers both exports to their end.
        zentrope::testing::FullDisk full;
        window->copyGIF();
        ASSERT_TRUE(waitUntil([&] { return !window->isExportingGIF(); }, 60s));
        answerSaveSheet(destination);
        window->saveGIF();
        ASSERT_TRUE(waitUntil([&] { return !window->isExportingGIF(); }, 60s));
    }
    EXPECT_EQ(std::count_if(toasts.begin(), toasts.end(),
                            [](const auto& toast) { return toast.first.startsWith("Could not create the GIF"); }),
              2);
    // Hidden files are listed too, so a leftover under a dotted name would be found.
    EXPECT_TRUE(QDir(captures.filePath("captures")).entryList({"*.gif", "*.part"}, QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(QDir(captures.filePath("saved")).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(RecordingWindowTest, escapeClosesUnlessTrimmingWhileCtrlWAlwaysCloses) {
    window->show();
    // Trimming waits until the player has reported the clip's length.
    ASSERT_TRUE(waitUntil([&] { return window->videoDuration() > 5; }));
    window->trim();
    ASSERT_TRUE(window->isTrimming());
    QTest::keyClick(window->window(), Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
    QTest::keyClick(window->window(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(window->isVisible());

    window->show();
    // With Shift held, Escape is not the closing key.
    QTest::keyClick(window->window(), Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_TRUE(window->isVisible());
}

} // namespace
} // namespace zentrope
