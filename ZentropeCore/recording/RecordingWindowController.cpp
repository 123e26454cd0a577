/*
 * Runs the window in which a finished recording is played, trimmed and handed on as a video or
 * GIF. The trim points give the kept range, and the video actions ask for a file of that range:
 * the recording itself or a trimmed copy made when needed. Long work runs on a background queue
 * and returns to the main queue, where a guarded pointer tells whether the controller still
 * exists. A GIF export shares a cancel flag with its worker, which closing the window sets.
 */
#include "RecordingWindowController.h"

#include "Dispatch.h"
#include "PreviewToast.h"
#include "RecordingDragHandle.h"
#include "RecordingElapsedFormat.h"
#include "RecordingGIFExporter.h"
#include "RecordingTrimBar.h"
#include "RecordingWindow.h"
#include "SavedOutputPreferences.h"
#include "ScreenRecordingError.h"
#include "ShortcutText.h"
#include "SymbolImage.h"
#include "TemporaryCaptureStore.h"
#include "VideoPlayer.h"
#include "ZentropeLocalisation.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zentrope {

namespace {

constexpr int progressSteps = 1000;

// Pixels per point of the primary screen, or 2 when there is none, so that a window size can still
// be worked out.
double mainScreenScale() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 2;
}

// Draws the symbol at single and double density to keep it sharp on both kinds of screen. An
// unknown symbol gives an empty icon, and the button then shows its title alone.
QIcon buttonIcon(const QString& symbol, const QString& description, const QColor& tint) {
    const std::optional<SymbolImage> image = SymbolImage::named(symbol, description);
    if (!image) return {};
    QIcon icon;
    for (qreal ratio : {1.0, 2.0}) icon.addPixmap(image->pixmap(14, tint, ratio));
    return icon;
}

} // namespace

// The picture's size in points: pixels over scale, shrunk to fit 880 × 520. A result narrower than
// 560 is widened to that, its height growing in proportion up to 520. At scale 2, 1600 × 900 gives
// 800 × 450. At scale 1, 280 × 100 gives 560 × 200, while 400 × 800 shrinks to 260 × 520 and ends
// as 560 × 520.
QSizeF RecordingWindowController::contentSize(int pixelWidth, int pixelHeight, double scale) {
    const double s = scale < 1 ? 1 : scale;
    // A side of zero counts as one pixel, which keeps the divisions below valid.
    const double w = std::max(1, pixelWidth) / s;
    const double h = std::max(1, pixelHeight) / s;
    const double f = std::min({880 / w, 1.0, 520 / h});
    double width = w * f;
    double height = h * f;
    if (width < 560) {
        height = std::min(height * 560 / width, 520.0);
        width = 560;
    }
    return {width, height};
}

RecordingWindowController::RecordingWindowController(ScreenRecorder::Output output)
    : output_(std::move(output)), window_(std::make_unique<RecordingWindow>()), videoDuration_(output_.duration) {
    // The player has to exist before makeContent(), which places its view in the layout and sets
    // its callbacks.
    player_ = platform::VideoPlayer::make(output_.url);

    const QSizeF video = contentSize(output_.pixelWidth, output_.pixelHeight, mainScreenScale());
    window_->resize(int(std::round(video.width())), int(std::round(video.height() + controlsHeight + toolbarHeight)));
    window_->setWindowTitle(L("Screen Recording"));
    window_->setMinimumSize(560, 280);
    window_->setObjectName(QStringLiteral("RecordingWindow"));
    // The window's callbacks hold a guarded pointer. Once the controller is gone they report no
    // sheet, allow Escape and skip the closing work.
    QPointer<RecordingWindowController> self(this);
    window_->canDismissWithEscape = [self] { return !self || !self->isTrimming_; };
    window_->hasSheet = [self] { return self && self->sheet_ && self->sheet_->isVisible(); };
    window_->onClose = [self] {
        if (self) self->windowWillClose();
    };
    auto* layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeContent());
    // The buttons keep their full titles: the window is at least as wide as the toolbar needs,
    // which longer translations can make more than 560.
    const int toolbarWidth = toolbar_->sizeHint().width();
    window_->setMinimumWidth(std::max(560, toolbarWidth));
    if (window_->width() < toolbarWidth) window_->resize(toolbarWidth, window_->height());
}

RecordingWindowController::~RecordingWindowController() {
    // The worker holds its own share of the task, so the flag outlives the controller. It ends the
    // export and silences the worker's reply.
    if (gifTask_) gifTask_->cancelled = true;
    // The player goes before the widget it draws into.
    player_.reset();
}

QWidget* RecordingWindowController::makeContent() {
    auto* container = new QWidget;
    auto* column = new QVBoxLayout(container);
    column->setContentsMargins(0, 0, 0, 10);
    column->setSpacing(0);

    QWidget* playerView = player_->view();
    playerView->setParent(container);
    playerView->setAccessibleName(L("Screen Recording"));
    playerView->setMinimumHeight(120);
    column->addWidget(playerView, 1);

    // Inline playback controls: play or pause, and the position.
    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(8, 4, 12, 0);
    playButton_ = new QToolButton(container);
    playButton_->setIcon(container->style()->standardIcon(QStyle::SP_MediaPlay));
    playButton_->setAutoRaise(true);
    connect(playButton_, &QToolButton::clicked, this, [this] {
        if (player_->isPlaying()) {
            player_->pause();
            return;
        }
        const RecordingDelivery::KeptRange kept = keptRange();
        const double position = double(player_->position()) / 1000;
        // Starts over when the position is outside the kept part or within 0.02 s of its end. With
        // 2 to 5 s kept, a position of 4.99 s goes back to 2000 ms; without this, playback would
        // pause again almost at once.
        if (position < kept.start || position >= kept.end - 0.02) player_->setPosition(qint64(kept.start * 1000));
        player_->play();
    });
    // The icon follows what the player reports, not the click, so it is also right when playback
    // pauses at the trim end.
    player_->onPlayingChanged = [this](bool playing) {
        playButton_->setIcon(window_->style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    };
    positionSlider_ = new QSlider(Qt::Horizontal, container);
    player_->onDurationChanged = [this](qint64 ms) {
        // The recorder's duration stands until the player reports one above zero. Trimming is
        // measured against this value, so a report of zero must not replace it.
        if (ms > 0) videoDuration_ = double(ms) / 1000;
        positionSlider_->setRange(0, int(ms));
    };
    player_->onPositionChanged = [this](qint64 ms) {
        // While the person holds the slider, playback must not pull it out of their hand.
        if (!positionSlider_->isSliderDown()) positionSlider_->setValue(int(ms));
        // Playback keeps to the trimmed part.
        if (forwardEnd_ && player_->isPlaying() && double(ms) / 1000 >= *forwardEnd_) player_->pause();
    };
    // sliderMoved comes from dragging only, not from setValue(), so the player's own position
    // updates do not turn into seeks.
    connect(positionSlider_, &QSlider::sliderMoved, this, [this](int ms) { player_->setPosition(ms); });
    controls->addWidget(playButton_);
    controls->addWidget(positionSlider_, 1);
    column->addLayout(controls);

    trimBar_ = new RecordingTrimBar(container);
    trimBar_->hide();
    trimBar_->onFinish = [this](bool ok, double start, double end) { finishTrim(ok, start, end); };
    // The picture follows the dragged handle; the bar speaks in seconds and the player in
    // milliseconds.
    trimBar_->onScrub = [this](double time) { player_->setPosition(qint64(time * 1000)); };
    column->addWidget(trimBar_);

    auto* detailsRow = new QHBoxLayout;
    detailsRow->setContentsMargins(12, 8, 12, 0);
    details_ = new QLabel(detailsText(), container);
    QFont small = details_->font();
    small.setPixelSize(11);
    details_->setFont(small);
    details_->setForegroundRole(QPalette::PlaceholderText);
    progress_ = new QProgressBar(container);
    progress_->setRange(0, progressSteps);
    progress_->setTextVisible(false);
    progress_->setFixedWidth(90);
    progress_->hide();
    detailsRow->addWidget(details_);
    detailsRow->addStretch(1);
    detailsRow->addWidget(progress_);
    column->addLayout(detailsRow);
    lateNote_ = new QLabel(LF("The recording could not keep up with the screen: %1$ld of %2$ld frames were taken late, "
                              "so motion may stutter.",
                              qlonglong(output_.lateFrameCount), qlonglong(output_.frameCount)),
                           container);
    lateNote_->setFont(small);
    lateNote_->setTextFormat(Qt::PlainText);
    lateNote_->setWordWrap(true);
    lateNote_->setContentsMargins(12, 4, 12, 0);
    lateNote_->setVisible(output_.lateFrameCount > 0);
    column->addWidget(lateNote_);
    column->addSpacing(6);
    toolbar_ = makeToolbar();
    column->addWidget(toolbar_);
    return container;
}

// The button is made without a parent and gets one from the toolbar's row. The shortcut belongs to
// the window, so it works wherever the focus is within it. It goes through click(), so key and
// mouse run the same action.
QPushButton* RecordingWindowController::makeButton(const QString& title, const QString& symbol, const QKeySequence& key,
                                                   const QString& keyText, void (RecordingWindowController::*action)()) {
    auto* button = new QPushButton(title);
    button->setIcon(buttonIcon(symbol, title, window_->palette().color(QPalette::ButtonText)));
    button->setToolTip(LF("%1$@ (%2$@)", title, keyText));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(button, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
    auto* shortcut = new QShortcut(key, window_.get());
    connect(shortcut, &QShortcut::activated, button, [button] {
        if (button->isEnabled()) button->click();
    });
    return button;
}

QWidget* RecordingWindowController::makeToolbar() {
    auto* toolbar = new QWidget;
    auto* row = new QHBoxLayout(toolbar);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(8);
    trimButton_ = makeButton(L("Trim"), QStringLiteral("scissors"), QKeySequence(Qt::CTRL | Qt::Key_T),
                             ctrlShortcutText(QLatin1Char('t')), &RecordingWindowController::trim);
    copyButton_ = makeButton(L("Copy"), QStringLiteral("doc.on.doc"), QKeySequence(Qt::CTRL | Qt::Key_C),
                             ctrlShortcutText(QLatin1Char('c')), &RecordingWindowController::copyVideo);
    saveVideoButton_ = makeButton(L("Save Video…"), QStringLiteral("square.and.arrow.down"),
                                  QKeySequence(Qt::CTRL | Qt::Key_S), ctrlShortcutText(QLatin1Char('s')),
                                  &RecordingWindowController::saveVideo);
    saveGIFButton_ = makeButton(L("Save GIF…"), QStringLiteral("square.and.arrow.down.on.square"),
                                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), ctrlShortcutText(QLatin1Char('s'), true),
                                &RecordingWindowController::saveGIF);
    copyGIFButton_ = makeButton(L("Copy GIF"), QStringLiteral("photo.on.rectangle"),
                                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), ctrlShortcutText(QLatin1Char('c'), true),
                                &RecordingWindowController::copyGIF);
    for (QPushButton* button : {trimButton_, copyButton_, saveVideoButton_, saveGIFButton_, copyGIFButton_})
        row->addWidget(button);
    row->addStretch(1);
    dragHandle_ = new RecordingDragHandle(toolbar);
    QPointer<RecordingWindowController> self(this);
    // Answers with nothing while the trimmed copy is missing, so that a drag does not hand out the
    // untrimmed recording in its place.
    dragHandle_->fileURL = [self]() -> std::optional<QString> {
        if (!self) return std::nullopt;
        return self->draggableFileURL();
    };
    row->addWidget(dragHandle_);
    return toolbar;
}

// The length of the kept part, and the size of the file that is handed on: the recording's
// until a trim, then the trimmed copy's once it is made.
QString RecordingWindowController::detailsText() const {
    const RecordingDelivery::KeptRange kept = keptRange();
    // Untrimmed, the recorder's own duration is shown, as videoDuration_ may by now hold the
    // player's figure.
    const double seconds = RecordingDelivery::isTrimmed(kept, videoDuration_) ? kept.duration() : output_.duration;
    const qint64 bytes = QFileInfo(draggableFileURL().value_or(output_.url)).size();
    const QString size = QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
    return LF("%1$ld × %2$ld px · %3$@ · %4$@", qlonglong(output_.pixelWidth), qlonglong(output_.pixelHeight),
              RecordingElapsedFormat::string(seconds), size);
}

void RecordingWindowController::show() {
    // Centred only on opening, so a call for a window already on screen leaves it where the person
    // put it.
    if (!window_->isVisible()) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = window_->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            window_->move(frame.topLeft());
        }
    }
    // A window shown again after closing needs its closing work done again.
    closed_ = false;
    window_->show();
    window_->raise();
    window_->activateWindow();
    player_->play();
}

void RecordingWindowController::close() { window_->close(); }

bool RecordingWindowController::isVisible() const { return window_->isVisible(); }

void RecordingWindowController::windowWillClose() {
    // The closing work runs once per showing, even if more close events arrive.
    if (closed_) return;
    closed_ = true;
    player_->pause();
    // The progress bar and buttons are restored right here, because the worker's reply returns
    // early once the flag is set and would leave them as they are.
    if (gifTask_) {
        gifTask_->cancelled = true;
        gifTask_.reset();
        progress_->hide();
        saveGIFButton_->setEnabled(true);
        copyGIFButton_->setEnabled(true);
    }
    if (onClose) onClose();
}

void RecordingWindowController::toast(const QString& text, double duration) {
    if (showToast) showToast(text, duration);
    else PreviewToast::show(text, duration);
}

// MARK: Trimming

void RecordingWindowController::trim() {
    if (isTrimming_) return;
    // Written as a negation so that a duration that is not a number is refused like zero.
    if (!(videoDuration_ > 0) || player_->failed()) {
        toast(L("This recording cannot be trimmed."), 2.2);
        return;
    }
    player_->pause();
    // From here until finishTrim(), Escape does not close the window.
    isTrimming_ = true;
    const RecordingDelivery::KeptRange kept = keptRange();
    trimBar_->begin(videoDuration_, kept.start, kept.end);
}

void RecordingWindowController::finishTrim(bool ok, double start, double end) {
    isTrimming_ = false;
    // Cancel keeps the trim points of an earlier trim.
    if (!ok) return;
    setTrimPoints(start, end);
    player_->setPosition(qint64(start * 1000));
    // The trimmed copy is made at once so that a later drag finds it ready. Dragging is switched
    // back on after a failure too, since draggableFileURL() itself holds back a copy that does not
    // exist. When no export is needed the callback runs before deliverableVideo() returns, so the
    // switching off must come first.
    dragHandle_->setEnabledForDrag(false);
    QPointer<RecordingWindowController> self(this);
    deliverableVideo([self](const std::expected<QString, QString>&) {
        if (self) self->dragHandle_->setEnabledForDrag(true);
    });
}

void RecordingWindowController::setTrimPoints(std::optional<double> reverseEnd, std::optional<double> forwardEnd) {
    // reverseEnd_ holds where the kept part starts and forwardEnd_ where it ends, in seconds; both
    // are empty until a trim.
    reverseEnd_ = reverseEnd;
    forwardEnd_ = forwardEnd;
    details_->setText(detailsText());
}

RecordingDelivery::KeptRange RecordingWindowController::keptRange() const {
    return RecordingDelivery::keptRange(reverseEnd_, forwardEnd_, videoDuration_);
}

// MARK: The video

std::optional<QString> RecordingWindowController::draggableFileURL() const {
    const RecordingDelivery::KeptRange kept = keptRange();
    if (!RecordingDelivery::isTrimmed(kept, videoDuration_)) return output_.url;
    // A copy counts only for the range it was made with, so one left from an earlier trim is
    // passed over.
    if (trimmedCopy_ && trimmedCopy_->range == kept) return trimmedCopy_->url;
    return std::nullopt;
}

// Gives completion a file of the kept range. The recording or a matching copy is handed over
// before this returns, and so is the error when no staged file can be had. Otherwise a copy is
// exported in the background and completion runs later on the main queue, with the file or the
// error text.
void RecordingWindowController::deliverableVideo(std::function<void(std::expected<QString, QString>)> completion) {
    const RecordingDelivery::KeptRange kept = keptRange();
    if (!RecordingDelivery::isTrimmed(kept, videoDuration_)) return completion(output_.url);
    if (trimmedCopy_ && trimmedCopy_->range == kept) return completion(trimmedCopy_->url);
    const std::optional<QString> staged = TemporaryCaptureStore::stagedFileURL(QStringLiteral("mp4"));
    if (!staged) return completion(std::unexpected(ScreenRecordingError::diskFull().localizedDescription()));
    QPointer<RecordingWindowController> self(this);
    // The worker gets copies of the source, range and path. It reads nothing from the controller,
    // and a trim made in the meantime cannot change what it exports.
    platform::globalAsync(
        [self, source = output_.url, kept, file = *staged, completion] {
            std::expected<void, QString> exported = RecordingDelivery::exportTrimmedCopy(source, kept, file);
            platform::mainAsync([self, kept, file, completion, exported] {
                if (!exported) return completion(std::unexpected(exported.error()));
                // Stored with the range it was exported for, not the current one, so a newer trim
                // will not mistake it for its own. completion runs even if the controller is gone,
                // which is why the callers check for that themselves.
                if (self) {
                    self->trimmedCopy_ = TrimmedCopy{kept, file};
                    self->details_->setText(self->detailsText());
                }
                completion(file);
            });
        },
        platform::QualityOfService::userInitiated);
}

// A file that could not be made and a clipboard that refuses it both end in a toast with the
// reason. Success is announced only after the clipboard has taken the item.
void RecordingWindowController::copyVideo() {
    QPointer<RecordingWindowController> self(this);
    deliverableVideo([self](const std::expected<QString, QString>& file) {
        if (!self) return;
        if (!file) return self->toast(LF("Could not copy the video: %1$@", file.error()), 3);
        if (!platform::Clipboard::general().replaceContents({RecordingDelivery::videoPasteboardItem(*file)}))
            return self->toast(LF("Could not copy the video: %1$@", L("The clipboard did not take it.")), 3);
        self->toast(L("Video copied. Paste the file or its path."), 2.2);
    });
}

// Works in three steps, each started by the one before: the save panel, the file of the kept
// range, and the copy to the chosen place away from the main thread. The range is read after the
// panel closes. Leaving the panel without a choice ends it without a toast.
void RecordingWindowController::saveVideo() {
    QPointer<RecordingWindowController> self(this);
    beginSavePanel(L("MPEG-4 video") + QStringLiteral(" (*.mp4)"), L("Zentrope Recording.mp4"),
                   [self](const QString& destination) {
                       if (!self) return;
                       self->deliverableVideo([self, destination](const std::expected<QString, QString>& source) {
                           const auto failed = [self](const QString& reason) {
                               if (self) self->toast(LF("Zentrope could not save the video: %1$@", reason), 3);
                           };
                           if (!source) return failed(source.error());
                           platform::globalAsync(
                               [self, source = *source, destination, failed] {
                                   const auto copied = RecordingDelivery::copyReplacing(source, destination);
                                   platform::mainAsync([self, copied, destination, failed] {
                                       if (!copied) return failed(copied.error());
                                       // Only a folder that has taken the file is remembered, and
                                       // this happens even when the controller has gone.
                                       SavedOutputPreferences::rememberFolder(destination);
                                       if (self) self->toast(L("Video saved"), 1.1);
                                   });
                               },
                               platform::QualityOfService::userInitiated);
                       });
                   });
}

void RecordingWindowController::beginSavePanel(const QString& filter, const QString& name,
                                               std::function<void(const QString&)> completion) {
    // When set, this callback stands in for the dialog and receives the same filter, name and
    // completion.
    if (chooseSaveDestination) return chooseSaveDestination(filter, name, std::move(completion));
    auto* dialog = new QFileDialog(window_.get());
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(filter);
    // A name typed without an ending gets that of the suggested name, mp4 or gif.
    dialog->setDefaultSuffix(QFileInfo(name).suffix());
    // The folder is set before the name is selected, so that the suggested name applies to that
    // folder.
    if (const std::optional<QString> folder = SavedOutputPreferences::lastFolder()) dialog->setDirectory(*folder);
    dialog->selectFile(name);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // hasSheet looks at this, which keeps Escape and Ctrl+W from closing the window beneath the
    // open dialog.
    sheet_ = dialog;
    // The signal comes only when the dialog is accepted, so a cancelled dialog does not call
    // completion.
    connect(dialog, &QFileDialog::fileSelected, this, [completion](const QString& file) {
        if (!file.isEmpty()) completion(file);
    });
    // Returns at once, and the choice arrives through the connection above.
    dialog->open();
}

// MARK: GIF

void RecordingWindowController::exportGIF(const QString& destination, std::function<void(const QString&)> completion) {
    // One GIF is made at a time. A request during another export is dropped, and its completion is
    // not called.
    if (gifTask_) return;
    const std::optional<QString> staged = TemporaryCaptureStore::stagedFileURL(QStringLiteral("gif"));
    if (!staged)
        return toast(LF("Could not create the GIF: %1$@", ScreenRecordingError::diskFull().localizedDescription()), 3);
    runGIFExport(*staged, destination, std::move(completion));
}

// The GIF is written into a staged file of the captures folder, which the age purge clears
// should the process end half-way, never into the person's folder. A destination is then
// replaced in one step by the whole GIF, and never removed once it has been: a close that
// comes after that leaves the GIF saved. A staged file that holds no GIF does not stay.
void RecordingWindowController::runGIFExport(const QString& staged, const std::optional<QString>& destination,
                                             std::function<void(const QString&)> completion) {
    // The range is read once, on the main thread, so trimming during the export does not affect
    // this GIF.
    const RecordingDelivery::KeptRange range = keptRange();
    progress_->setValue(0);
    progress_->show();
    saveGIFButton_->setEnabled(false);
    copyGIFButton_->setEnabled(false);
    toast(L("Creating GIF…"), 1.5);

    // Shared between controller and worker: the controller sets the flag, and the worker can read
    // it even after the controller has let the task go.
    auto task = std::make_shared<GifTask>();
    gifTask_ = task;
    QPointer<RecordingWindowController> self(this);
    QPointer<QProgressBar> progress = progress_;
    const QString source = output_.url;
    const QSize size(output_.pixelWidth, output_.pixelHeight);
    platform::globalAsync(
        [self, task, progress, source, size, range, staged, destination, completion] {
            // Called on the worker's thread, so the value is passed to the main queue, where
            // widgets may be touched. A value of 0.5 sets the bar to 500.
            auto report = [progress](double value) {
                platform::mainAsync([progress, value] {
                    if (progress) progress->setValue(int(std::lround(value * progressSteps)));
                });
            };
            using ExportError = RecordingGIFExporter::ExportError;
            // Reads the recording itself together with the range, so a trimmed copy does not have
            // to be finished first.
            auto exported = RecordingGIFExporter::exportGIF(source, size, range, staged, report, task->cancelled);
            // The exporter looks at the flag before every frame, so a cancel after the last one
            // would go unnoticed. Checking again here keeps such a GIF from replacing the
            // destination.
            if (exported && task->cancelled) exported = std::unexpected(ExportError(ExportError::Kind::cancelled));
            if (exported && destination && !RecordingDelivery::copyReplacing(staged, *destination))
                exported = std::unexpected(ExportError(ExportError::Kind::writeFailed));
            // The staged file stays only when it is itself the result, which is a finished export
            // without a destination, as copyGIF() asks for.
            if (!exported || destination) QFile::remove(staged);
            const QString file = destination.value_or(staged);
            platform::mainAsync([self, task, file, completion, exported] {
                // Whoever cancelled has already put the window in order or is gone, so there is
                // nothing to restore, report or complete.
                if (task->cancelled) return;
                // Checks that this is still the current task, as otherwise the bar and buttons
                // would belong to another export.
                if (self && self->gifTask_ == task) {
                    self->gifTask_.reset();
                    self->progress_->setValue(0);
                    self->progress_->hide();
                    self->saveGIFButton_->setEnabled(true);
                    self->copyGIFButton_->setEnabled(true);
                }
                if (exported) return completion(file);
                // A cancelled export ends without a message; the remaining failures are reported
                // by the toast below, so completion sees successes only.
                if (exported.error().kind() == ExportError::Kind::cancelled || !self) return;
                self->toast(LF("Could not create the GIF: %1$@", exported.error().localizedDescription()), 3);
            });
        },
        platform::QualityOfService::userInitiated);
}

void RecordingWindowController::saveGIF() {
    QPointer<RecordingWindowController> self(this);
    beginSavePanel(L("GIF image") + QStringLiteral(" (*.gif)"), L("Zentrope Recording.gif"),
                   [self](const QString& destination) {
                       if (!self) return;
                       // Runs only once the GIF stands at the destination, so a failed export
                       // changes neither the remembered folder nor the toast.
                       self->exportGIF(destination, [self](const QString& file) {
                           SavedOutputPreferences::rememberFolder(file);
                           if (self) self->toast(L("GIF saved"), 1.1);
                       });
                   });
}

void RecordingWindowController::copyGIF() {
    // Checked before a staged file is requested, because runGIFExport() does not check for a
    // running task itself.
    if (gifTask_) return;
    const std::optional<QString> staged = TemporaryCaptureStore::stagedFileURL(QStringLiteral("gif"));
    if (!staged) return toast(L("Could not copy the GIF"), 2.2);
    QPointer<RecordingWindowController> self(this);
    // No destination is given, so the staged GIF remains and its path is what arrives here.
    runGIFExport(*staged, std::nullopt, [self](const QString& file) {
        if (!self) return;
        const std::optional<platform::ClipboardItem> item = RecordingDelivery::gifPasteboardItem(file);
        // An item that could not be made and a clipboard that refuses it give the same message.
        if (!item || !platform::Clipboard::general().replaceContents({*item}))
            return self->toast(L("Could not copy the GIF"), 2.2);
        self->toast(L("GIF copied"), 2.2);
    });
}

} // namespace zentrope
