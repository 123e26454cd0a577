#pragma once

#include "RecordingDelivery.h"
#include "ScreenRecorder.h"

#include <QObject>
#include <QPointer>
#include <QSizeF>

#include <atomic>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class QToolButton;
class QFileDialog;

namespace zentrope {

namespace platform {
class VideoPlayer;
}

class RecordingDragHandle;
class RecordingTrimBar;
class RecordingWindow;

// The "Screen Recording" window of one finished recording: it plays the clip, trims it with its
// own two-handle bar, and copies or saves the video, copies or saves a GIF of the kept part,
// and lets the file be dragged into other applications. Main thread only; the trimmed copy, the
// saved copy and the GIF are written off it.
class RecordingWindowController final : public QObject {
public:
    static constexpr double toolbarHeight = 56;
    // The row of playback controls under the video.
    static constexpr double controlsHeight = 32;

    // The video area in points: the clip's point size made to fit 880 × 520, widened to 560.
    static QSizeF contentSize(int pixelWidth, int pixelHeight, double scale);

    explicit RecordingWindowController(ScreenRecorder::Output output);
    ~RecordingWindowController() override;

    void show();
    void close();
    bool isVisible() const;
    const ScreenRecorder::Output& output() const { return output_; }
    // Called when the window is about to close.
    std::function<void()> onClose;

    // Button actions.
    void trim();
    void copyVideo();
    void saveVideo();
    void saveGIF();
    void copyGIF();

    // The kept part of the clip, from the trim points.
    RecordingDelivery::KeptRange keptRange() const;
    // The file a drag carries: the recording while untrimmed, the trimmed copy once made.
    std::optional<QString> draggableFileURL() const;
    // The file to hand on, exporting the trimmed copy when the kept part needs one; the error
    // is the text the person sees.
    void deliverableVideo(std::function<void(std::expected<QString, QString>)> completion);
    // Writes the GIF of the kept part to the destination (through a staged file in the captures
    // folder) and calls the completion with it on success. One export at a time.
    void exportGIF(const QString& destination, std::function<void(const QString&)> completion);

    // The trim points (seconds; none for an end left whole), as the trim bar's OK sets them.
    void setTrimPoints(std::optional<double> reverseEnd, std::optional<double> forwardEnd);
    bool isTrimming() const { return isTrimming_; }
    bool isExportingGIF() const { return gifTask_ != nullptr; }
    double videoDuration() const { return videoDuration_; }

    // Asks where to save: the filter, the suggested name and the callback for the chosen path.
    // A save sheet on the window unless set (tests answer it).
    std::function<void(const QString&, const QString&, std::function<void(const QString&)>)> chooseSaveDestination;
    // A toast; PreviewToast unless set.
    std::function<void(const QString&, double)> showToast;

    RecordingWindow* window() const { return window_.get(); }
    RecordingDragHandle* dragHandle() const { return dragHandle_; }
    QPushButton* saveGIFButton() const { return saveGIFButton_; }
    QPushButton* copyGIFButton() const { return copyGIFButton_; }
    platform::VideoPlayer* player() const { return player_.get(); }
    QLabel* details() const { return details_; }
    // Says that the recording could not keep up with the screen; hidden when it could.
    QLabel* lateNote() const { return lateNote_; }

private:
    struct GifTask {
        std::atomic<bool> cancelled = false;
    };
    struct TrimmedCopy {
        RecordingDelivery::KeptRange range;
        QString url;
    };

    QWidget* makeContent();
    QWidget* makeToolbar();
    QPushButton* makeButton(const QString& title, const QString& symbol, const QKeySequence& key, const QString& keyText,
                            void (RecordingWindowController::*action)());
    // Writes the GIF into `staged`, then over the destination when there is one. The caller
    // makes sure that no export runs.
    void runGIFExport(const QString& staged, const std::optional<QString>& destination,
                      std::function<void(const QString&)> completion);
    void beginSavePanel(const QString& filter, const QString& name, std::function<void(const QString&)> completion);
    void finishTrim(bool ok, double start, double end);
    void windowWillClose();
    void toast(const QString& text, double duration);
    QString detailsText() const;

    ScreenRecorder::Output output_;
    std::unique_ptr<RecordingWindow> window_;
    // After the window: it goes before the widget it draws into.
    std::unique_ptr<platform::VideoPlayer> player_;
    QToolButton* playButton_ = nullptr;
    QSlider* positionSlider_ = nullptr;
    RecordingTrimBar* trimBar_ = nullptr;
    QLabel* details_ = nullptr;
    QLabel* lateNote_ = nullptr;
    QProgressBar* progress_ = nullptr;
    RecordingDragHandle* dragHandle_ = nullptr;
    QWidget* toolbar_ = nullptr;
    QPushButton* trimButton_ = nullptr;
    QPushButton* copyButton_ = nullptr;
    QPushButton* saveVideoButton_ = nullptr;
    QPushButton* saveGIFButton_ = nullptr;
    QPushButton* copyGIFButton_ = nullptr;
    QPointer<QFileDialog> sheet_;
    double videoDuration_ = 0;
    std::optional<double> reverseEnd_;
    std::optional<double> forwardEnd_;
    std::optional<TrimmedCopy> trimmedCopy_;
    std::shared_ptr<GifTask> gifTask_;
    bool isTrimming_ = false;
    bool closed_ = false;
};

} // namespace zentrope
