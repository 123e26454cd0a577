#pragma once

// Stand-ins for everything the application object drives, and a fixture that wires them, for
// the shell's tests. Test code only.

#include "ActiveCapture.h"
#include "FakeDialogs.h"
#include "FakeHotKeys.h"
#include "FakePermissions.h"
#include "MemoryClipboard.h"
#include "MemoryUserDefaults.h"
#include "Presence.h"
#include "QtScreens.h"
#include "TemporaryCaptureStore.h"
#include "TestSupport.h"
#include "ZentropeApplication.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <map>

namespace zentrope::testing {

// The white default can be told apart from the black image that FakeAutoRedact::redactedCapture
// returns, so a test can see by colour which of the two reached a surface.
inline ImageRef solidImage(int width, int height, QColor colour = Qt::white) {
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    image.fill(colour);
    return makeImageRef(std::move(image));
}

// Answers nothing by itself: the test completes each request when it wants to.
class FakeCaptureService final : public CaptureServicing {
public:
    enum class Kind { fullDisplay, area, window, scrolling };
    struct Call {
        Kind kind;
        std::optional<AreaSelection> area;
        std::optional<WindowSelection> window;
    };

    // Grows with each capture asked for and is not trimmed when one completes or is cancelled,
    // because its size after the push is the ticket handed back. A full display capture followed
    // by an area capture gives tickets 1 and 2; erasing entries would give the same ticket out
    // twice.
    std::vector<Call> calls;
    // Open full display, area and window captures, oldest first. Scrolling captures wait in their
    // own queue, so a position here is not a position in `calls`: after a full display, a
    // scrolling and a window capture, `calls` holds three entries and this queue two.
    std::deque<Completion> completions;
    std::deque<ScrollingCompletion> scrollingCompletions;
    std::deque<WindowSelectionsCompletion> windowListings;
    // Belongs to the latest scrolling capture; starting another one overwrites it.
    std::function<void(bool)> scrollInteraction;
    int cancels = 0;
    int scrollingCancels = 0;
    // The tickets cancelled one by one; a capture's ticket is its place in `calls`, from 1.
    std::vector<Ticket> cancelledTickets;

    Ticket captureFullDisplay(Completion completion) override {
        calls.push_back({Kind::fullDisplay, {}, {}});
        completions.push_back(std::move(completion));
        return calls.size();
    }
    Ticket captureArea(const AreaSelection& selection, Completion completion) override {
        calls.push_back({Kind::area, selection, {}});
        completions.push_back(std::move(completion));
        return calls.size();
    }
    Ticket captureWindow(const WindowSelection& selection, Completion completion) override {
        calls.push_back({Kind::window, {}, selection});
        completions.push_back(std::move(completion));
        return calls.size();
    }
    Ticket captureScrolling(int, std::function<void(bool)> interaction, ScrollingCompletion completion) override {
        calls.push_back({Kind::scrolling, {}, {}});
        scrollInteraction = std::move(interaction);
        scrollingCompletions.push_back(std::move(completion));
        return calls.size();
    }
    void availableWindowSelections(WindowSelectionsCompletion completion) override {
        windowListings.push_back(std::move(completion));
    }
    // Cancelling is only recorded. The completion stays in its queue, so a test can still answer a
    // cancelled capture and see what the application does with a late result.
    void cancel() override { ++cancels; }
    void cancel(Ticket ticket) override { cancelledTickets.push_back(ticket); }
    void cancelScrolling() override { ++scrollingCancels; }

    // Completes the oldest open capture, as the service does: off the main thread's turn.
    void complete(CaptureService::ImageResult result) {
        // Moved out and popped before it is called, so a completion that starts the next capture
        // finds the queue already without itself. It runs inside this call. At least one capture
        // must be open, because front() on an empty deque is undefined.
        Completion completion = std::move(completions.front());
        completions.pop_front();
        completion(std::move(result));
    }
};

// The selection that is open now; every overlay the application makes shares it.
struct FakeSelection {
    // Holds a callback exactly while an area selection waits for its answer, as `window` does for
    // a window selection. isOpen() reads these two directly, so there is no separate flag to keep
    // in step.
    std::function<void(std::optional<Rect>)> area;
    std::function<void(std::optional<WindowSelection>)> window;
    std::vector<WindowSelection> offeredWindows;
    int begins = 0;
    int cancels = 0;

    bool isOpen() const { return area || window; }
    // The callback is taken out before it runs, so it may begin a new selection without that one
    // being wiped when it returns. With no area selection open the exchanged function is empty,
    // and calling it throws std::bad_function_call.
    void chooseArea(std::optional<Rect> rect) { std::exchange(area, nullptr)(rect); }
    void chooseWindow(std::optional<WindowSelection> selection) { std::exchange(window, nullptr)(selection); }
};

class FakeSelectionOverlay final : public SelectionOverlaying {
public:
    // Keeps nothing of its own: callbacks and counts land in the shared state. A test need not
    // hold the overlay, and a later overlay can cancel what an earlier one began.
    explicit FakeSelectionOverlay(std::shared_ptr<FakeSelection> state) : state_(std::move(state)) {}
    void begin(const std::vector<WindowSelection>&, std::function<void(std::optional<Rect>)> completion) override {
        ++state_->begins;
        state_->area = std::move(completion);
    }
    void beginWindowSelection(const std::vector<WindowSelection>& windows,
                              std::function<void(std::optional<WindowSelection>)> completion) override {
        ++state_->begins;
        // Stored for window selections only. The list passed to begin() is ignored, so after an
        // area selection this still shows what the last window selection offered.
        state_->offeredWindows = windows;
        state_->window = std::move(completion);
    }
    void cancel() override {
        ++state_->cancels;
        // An open selection is answered with nullopt and so closed, not just dropped. A second
        // cancel() then finds no callback and merely raises the count.
        if (state_->area) state_->chooseArea(std::nullopt);
        if (state_->window) state_->chooseWindow(std::nullopt);
    }

private:
    std::shared_ptr<FakeSelection> state_;
};

class FakeWindowHider final : public CaptureWindowHiding {
public:
    // A flag, not a depth: one restore() undoes several hide() calls.
    bool isHiding = false;
    void hide() override { isHiding = true; }
    void restore() override { isHiding = false; }
};

class FakeEditor final : public EditorWindowControlling {
public:
    struct Shown {
        ActiveCapture capture;
        std::vector<Rect> redactions;
        std::vector<Rect> markers;
        RedactionStyle style;
    };
    std::vector<Shown> shown;
    // Turned on by show() and left on by close(), so a closed editor still has a document for
    // reopen() to bring back.
    bool session = false;
    // Marks drawn since the result last left; a new document has none.
    bool unsavedMarks = false;
    bool visible = false;
    int reopens = 0;
    int closes = 0;
    // The answer recalledEdit() gives for whatever capture it is asked about. The test sets it
    // beforehand; left empty, there is no earlier edit to recall.
    std::optional<ActiveCapture> recalled;
    ImageRef recalledImage;
    std::vector<ActiveCapture> appended;
    // While set, appendToComposition() fails with this text and leaves `appended` as it was.
    std::optional<QString> appendError;
    std::function<CaptureWorkflowChoices()> choices;
    // The capture of the open document while it carries the mark of one not scanned.
    std::optional<ActiveCapture> unscanned;

    bool hasSession() const override { return session; }
    // Marks need a document: setting unsavedMarks without a session still reads as false.
    bool hasUnsavedMarks() const override { return session && unsavedMarks; }
    void show(const ActiveCapture& capture, const std::vector<Rect>& redactions, const std::vector<Rect>& markers,
              RedactionStyle style) override {
        shown.push_back({capture, redactions, markers, style});
        session = visible = true;
        unsavedMarks = false;
        // A new document ends the recall. Otherwise a late recalledEditLeft() for the old image
        // would clear the marks drawn on this one.
        recalledImage.reset();
        // Asked once, at the moment of showing, and not refreshed if isUnscanned would answer
        // differently later. With no isUnscanned callback set, the document carries no such mark.
        unscanned = isUnscanned && isUnscanned(capture) ? std::optional(capture) : std::nullopt;
    }
    std::optional<ActiveCapture> unscannedCapture() const override { return unscanned; }
    std::expected<void, QString> appendToComposition(const ActiveCapture& capture) override {
        if (appendError) return std::unexpected(*appendError);
        appended.push_back(capture);
        return {};
    }
    std::optional<ActiveCapture> recalledEdit(const ActiveCapture&) override {
        // Remembers which image was handed out, so that recalledEditLeft() can tell whether the
        // output that left is this one. When nothing is recalled, an earlier image stays in place.
        if (recalled) recalledImage = recalled->image();
        return recalled;
    }
    ImageRef recalledOutputImage() const override { return recalledImage; }
    void recalledEditLeft(const ImageRef& output) override {
        // The null test matters: without it an empty output would match an empty recalledImage and
        // clear the marks although nothing had been recalled.
        if (output && output == recalledImage) unsavedMarks = false;
    }
    void reopen() override {
        ++reopens;
        visible = true;
    }
    void showWindow() override { visible = true; }
    void close() override {
        ++closes;
        visible = false;
    }
    bool isVisible() const override { return visible; }
    QWidget* window() const override { return nullptr; }
    void setWorkflowChoices(std::function<CaptureWorkflowChoices()> workflowChoices) override {
        choices = std::move(workflowChoices);
    }
};

class FakePreview final : public PreviewWindowControlling {
public:
    std::vector<ActiveCapture> shown;
    bool visible = false;
    std::function<CaptureWorkflowChoices()> choices;

    void show(const ActiveCapture& capture) override {
        shown.push_back(capture);
        visible = true;
    }
    void close() override { visible = false; }
    bool isVisible() const override { return visible; }
    QWidget* window() const override { return nullptr; }
    void setWorkflowChoices(std::function<CaptureWorkflowChoices()> workflowChoices) override {
        choices = std::move(workflowChoices);
    }
};

class FakeHandoffBoard final : public HandoffBoardControlling {
public:
    std::vector<ActiveCapture> cards;
    bool collecting = false;
    int shows = 0;

    bool add(const ActiveCapture& capture) override {
        // A full board refuses the card and stays unchanged, and the caller learns of it only from
        // the return value.
        if (int(cards.size()) >= maximumCards) return false;
        cards.push_back(capture);
        return true;
    }
    int cardCount() const override { return int(cards.size()); }
    void refreshBoardView() override {}
    void showBoard() override { ++shows; }
    void setCollecting(bool value) override {
        // A full board cannot collect, so asking it to start counts as false. The callback fires
        // on a real change only: setCollecting(true) twice on a board with room calls it once, and
        // on a full, idle board not at all.
        const bool next = value && cardCount() < maximumCards;
        if (next == collecting) return;
        collecting = next;
        if (onCollectingChanged) onCollectingChanged(next);
    }
    bool isCollecting() const override { return collecting; }
    QWidget* window() const override { return nullptr; }
};

class FakeAutoRedact final : public AutoRedactService {
public:
    // One scan at a time: a second scan() replaces the first completion, which is then never
    // called.
    std::function<void(ScanResult)> pending;
    int scans = 0;
    ImageRef lastScanned;
    int panelsShown = 0;
    int panelsClosed = 0;
    bool drawingFails = false;
    std::vector<std::pair<QString, bool>> prepared;

    void scan(const ImageRef& image, const QString&, const PrivateHandoffDetection&,
              std::function<void(ScanResult)> completion) override {
        ++scans;
        lastScanned = image;
        pending = std::move(completion);
    }
    // Drops the completion without an answer. finish() needs a scan begun after this, since
    // calling the empty function would throw.
    void cancel() override { pending = nullptr; }
    std::expected<Findings, QString> scanSynchronously(const ImageRef&, const QString&,
                                                       const PrivateHandoffDetection&) const override {
        return Findings{};
    }
    std::optional<ActiveCapture> redactedCapture(const ActiveCapture& capture, const Findings&, RedactionStyle) const override {
        // Lets a test take the path where findings exist but the redacted picture cannot be made.
        // Otherwise the result keeps the pixel size and scale of the capture, so it can stand in
        // its place.
        if (drawingFails) return std::nullopt;
        return ActiveCapture(solidImage(capture.image()->width(), capture.image()->height(), Qt::black), capture.scale());
    }
    std::unique_ptr<AutoRedactProgress> makeProgressPanel() override {
        struct Panel final : AutoRedactProgress {
            // Not owned. The panel counts into the fake that made it, so the fake has to outlive
            // the panel.
            FakeAutoRedact* owner;
            explicit Panel(FakeAutoRedact* owner) : owner(owner) {}
            void show() override { ++owner->panelsShown; }
            void close() override { ++owner->panelsClosed; }
        };
        return std::make_unique<Panel>(this);
    }
    void prepare(const QString& language, bool detectsFaces) override { prepared.emplace_back(language, detectsFaces); }

    // Answers the scan, on the main queue as the scanner does.
    void finish(ScanResult result) { std::exchange(pending, nullptr)(std::move(result)); }
};

class FakeWorkflows final : public CaptureWorkflowService {
public:
    struct Run {
        QUuid id;
        CaptureMode mode;
        // Receives the application's editorFrameActive unchanged.
        bool skipsFrames;
        double scale;
        // What the run tells once its output left.
        std::function<void()> onOutputLeft;
    };
    std::vector<Workflow> library;
    std::optional<QUuid> selected;
    std::vector<Run> runs;
    // Counts accepted choices, repeats of the same workflow included. An id that is not in
    // `library` changes neither this nor `selected`.
    int stores = 0;

    std::vector<Workflow> workflows() const override { return library; }
    std::optional<QUuid> selectedID() const override { return selected; }
    bool chooseDefault(const QUuid& id) override {
        for (const Workflow& workflow : library) {
            if (workflow.id != id) continue;
            selected = id;
            ++stores;
            return true;
        }
        return false;
    }
    void run(const QUuid& id, const ActiveCapture& capture, CaptureMode mode, bool skipsFrames, std::optional<Rect>,
             const QDateTime&, std::function<void()> onOutputLeft) override {
        // Performs no action: the run is noted and its callback kept, so the output has left only
        // when the test calls onOutputLeft.
        runs.push_back({id, mode, skipsFrames, capture.scale(), std::move(onOutputLeft)});
    }
};

class FakeAnalytics final : public UsageAnalytics {
public:
    std::map<QString, int> counts;
    // Reported as not configured, yet count() still records, so a test can check which features
    // would be counted.
    bool isConfigured() const override { return false; }
    void showDisclosureIfNeeded() override {}
    void start() override {}
    void count(const QString& feature) override { ++counts[feature]; }
};

class FakeWindow final : public BugReportWindowControlling {
public:
    bool visible = false;
    int shows = 0;
    void show() override {
        ++shows;
        visible = true;
    }
    bool isVisible() const override { return visible; }
    // Closes as the window does: hidden, then its callback.
    void closeWindow() {
        // Hidden before the callback runs, so code in onClose that asks isVisible() already gets
        // false.
        visible = false;
        if (onClose) onClose();
    }
};

// A fresh application over fakes, with its own settings, clipboard, captures folder and one
// 800 by 600 display at scale 2 under the pointer.
class ShellTest : public ::testing::Test {
public:
    void SetUp() override {
        // A fatal failure here skips the test body, while TearDown still runs.
        ASSERT_TRUE(folder.isValid());
        platform::UserDefaults::setStandard(defaults);
        platform::Clipboard::setGeneral(clipboard);
        platform::Permissions::setCurrent(permissions);
        platform::Screens::setCurrent(screens);
        TemporaryCaptureStore::setFolder(folder.filePath("captures"));
        // This copies the pointer, so assigning a new fake to `capture` later would not reach
        // `services`; the same holds for the hider, dialogs, hot keys, analytics and workflows.
        // The editor, preview and board factories below read the fixture's member when called, so
        // a test may replace `board` halfway and the next board made is the new one.
        services.captureService = capture;
        services.makeSelectionOverlay = [this] { return std::make_unique<FakeSelectionOverlay>(selection); };
        services.captureWindowHider = hider;
        services.dialogs = dialogs;
        services.hotKeys = hotKeys;
        services.setActivationPolicy = [this](platform::ActivationPolicy policy) { policies.push_back(policy); };
        services.showToast = [this](const QString& text, double duration) { toasts.emplace_back(text, duration); };
        services.hasSystemTray = [this] { return hasSystemTray; };
        services.analytics = analytics;
        services.makeEditor = [this] { return editor; };
        services.makePreview = [this] { return preview; };
        services.makeHandoffBoard = [this] { return board; };
        services.workflows = workflows;
    }

    void TearDown() override {
        application.reset();
        TemporaryCaptureStore::stopExpiryTimer();
        TemporaryCaptureStore::setFolder(std::nullopt);
        platform::Clipboard::setGeneral(nullptr);
        platform::Permissions::setCurrent(nullptr);
        platform::Screens::setCurrent(nullptr);
        platform::UserDefaults::setStandard(nullptr);
    }

    ZentropeApplication& app() {
        // Built on first use, so a test has until then to change `services` or the stored
        // settings. Later calls return the same object.
        if (!application) application = std::make_unique<ZentropeApplication>(services);
        return *application;
    }

    // The application with its status menu built, as after start-up.
    ZentropeApplication& launched() {
        app().configureStatusItem();
        return *application;
    }

    // Completes the oldest capture with an image and lets the main queue run.
    void completeCapture(ImageRef image) {
        // A capture has to be waiting already, as complete() takes the front of the queue.
        capture->complete(std::move(image));
        settle();
    }
    static void settle() {
        // Two waits are needed: the event loop turn runs what was queued for the main thread, and
        // that work may start staging a capture in the background, which the second wait sees
        // through.
        spinEventLoop(std::chrono::milliseconds(20));
        waitUntil([] { return !TemporaryCaptureStore::hasPendingStages(); });
    }

    // Asks for an automation capture and keeps its answer.
    void requestAutomation(ZentropeAutomationCaptureType type, bool recordsShortcutsUse = true) {
        // The answer is appended whenever it arrives, so a test can check both that there is none
        // yet and that there is exactly one in the end.
        app().startAutomationCapture(type, recordsShortcutsUse, [this](AutomationCaptureRequest::Result result) {
            answers.push_back(std::move(result));
        });
    }

    std::vector<QByteArray> clipboardTypes() const {
        std::vector<QByteArray> types;
        // One flat list in clipboard order. A type offered by two items appears twice, which lets
        // a comparison catch a surplus item.
        for (const platform::ClipboardItem& item : clipboard->items())
            for (const QString& type : item.types()) types.push_back(type.toUtf8());
        return types;
    }

    // Declared first and so destroyed last among the fixture's members; QTemporaryDir then deletes
    // the folder with the captures in it.
    QTemporaryDir folder;
    std::shared_ptr<platform::MemoryUserDefaults> defaults = std::make_shared<platform::MemoryUserDefaults>();
    std::shared_ptr<platform::MemoryClipboard> clipboard = std::make_shared<platform::MemoryClipboard>();
    std::shared_ptr<platform::FakePermissions> permissions = std::make_shared<platform::FakePermissions>();
    std::shared_ptr<platform::FakeScreens> screens = std::make_shared<platform::FakeScreens>(
        std::vector<platform::ScreenInfo>{platform::FakeScreens::display(1, Rect(0, 0, 800, 600), 2, 600)}, Point(10, 10));
    std::shared_ptr<FakeCaptureService> capture = std::make_shared<FakeCaptureService>();
    std::shared_ptr<FakeSelection> selection = std::make_shared<FakeSelection>();
    std::shared_ptr<FakeWindowHider> hider = std::make_shared<FakeWindowHider>();
    std::shared_ptr<platform::FakeDialogs> dialogs = std::make_shared<platform::FakeDialogs>();
    std::shared_ptr<platform::FakeHotKeys> hotKeys = std::make_shared<platform::FakeHotKeys>();
    std::shared_ptr<FakeAnalytics> analytics = std::make_shared<FakeAnalytics>();
    std::shared_ptr<FakeEditor> editor = std::make_shared<FakeEditor>();
    std::shared_ptr<FakePreview> preview = std::make_shared<FakePreview>();
    std::shared_ptr<FakeHandoffBoard> board = std::make_shared<FakeHandoffBoard>();
    std::shared_ptr<FakeWorkflows> workflows = std::make_shared<FakeWorkflows>();
    // The whole history, oldest first: front() is the policy set at start-up, back() the one in
    // force.
    std::vector<platform::ActivationPolicy> policies;
    std::vector<std::pair<QString, double>> toasts;
    bool hasSystemTray = true;
    std::vector<AutomationCaptureRequest::Result> answers;
    ZentropeApplicationServices services;
    // Declared last so that it is destroyed first even without TearDown's reset, before `services`
    // and the fakes it uses.
    std::unique_ptr<ZentropeApplication> application;
};

} // namespace zentrope::testing
