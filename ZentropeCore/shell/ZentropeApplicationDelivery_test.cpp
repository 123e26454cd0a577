/*
 * Drives the application shell from a capture command or an imported image to every place the
 * result may end up: the current capture, the staged file, the clipboard, the editor, the preview,
 * the board, a pin or a toast. A test prepares services and preferences, calls launched(), issues
 * a command, then completes the capture by hand and, with Auto Redact on, finishes the scan by
 * hand too, so it can check the state between those steps. Alerts are answered by button index,
 * counted from 0, and the answer has to be in place before the step that raises the alert. The
 * fakes keep adding to their lists of alerts, shown images and toasts, so many checks compare
 * against a count taken just before the action.
 */
#include "ZentropeApplicationTesting.h"

#include "FakeAccessibility.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace zentrope::testing {
namespace {

// Keeps each pinned image in order, so a test can tell both that something was pinned and which
// image left.
class RecordingPins final : public PinnedCaptureStoring {
public:
    std::vector<ImageRef> pinned;
    // Reports success without opening a window; a test that expects no pin has to look at the
    // list, not at this result.
    bool pin(const ImageRef& image, double, QWidget*) override {
        pinned.push_back(image);
        return true;
    }
    void closeAll() override {}
};

// White, with a black box where the editor's redaction lies.
ImageRef redactedInEditor(int width, int height, QRect box) {
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::white);
    // QRect's bottom() and right() are the last row and column inside the box, hence <=. QRect(10,
    // 20, 50, 12) fills x 10 to 59 and y 20 to 31.
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) image.setPixelColor(x, y, Qt::black);
    return makeImageRef(std::move(image));
}

// The first page of the PDF that the clipboard names as a file, rendered at one pixel per point.
QImage renderedClipboardPDF(platform::Clipboard& clipboard, const QString& scratch) {
    // An empty clipboard yields a null image, which the caller has to treat as a failed check. The
    // same null image comes back when no page could be rendered, because loading a file that does
    // not exist gives one.
    if (clipboard.items().empty()) return {};
    // trimmed() drops the line ending that a URI list puts after an entry; left in place it would
    // become part of the file name. Without a URI list the URL is empty.
    const QUrl url(QString::fromUtf8(clipboard.items()[0].data(platform::ClipboardType::uriList).value_or(QByteArray())).trimmed());
    // With -singlefile, pdftoppm writes exactly page.png, without a page number in the name, so
    // the path read below is known in advance. At 72 dots per inch a PDF point, 1/72 inch, becomes
    // one pixel.
    QProcess::execute(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-singlefile"),
                       url.toLocalFile(), scratch + QStringLiteral("/page")});
    return QImage(scratch + QStringLiteral("/page.png"));
}

// Alerts answered by the test, which may do what a modal loop lets happen meanwhile.
class Answering final : public platform::Dialogs {
public:
    // Has to be set before the first alert: calling an empty std::function throws. It runs inside
    // runAlert, so whatever it does to the application happens while the question is still open.
    std::function<int(const platform::Alert&)> answer;
    int runAlert(const platform::Alert& alert) override { return answer(alert); }
    // No file is ever chosen here; tests that open a file use the default dialogs with
    // panelAnswers instead.
    std::optional<QStringList> runOpenPanel(const platform::OpenPanel&) override { return std::nullopt; }
};

// Adds the steps shared by these tests to ShellTest: a whole area capture in one call, and a
// scanner whose scans end only when the test says so.
class Delivery : public ShellTest {
protected:
    // An area capture of the given image, chosen and completed.
    void captureAreaImage(ImageRef image) {
        // The order matters: the command opens the selection, the chosen area answers it, and only
        // then is there a capture to complete. With Auto Redact on, this returns with the scan
        // still pending, and nothing is delivered until finish() is called.
        app().captureArea();
        selection->chooseArea(Rect(0, 0, 100, 80));
        settle();
        completeCapture(std::move(image));
    }

    // Auto Redact needs both the scanner service and the preference. Call this before launched(),
    // as the tests below do, so that the application starts with both in place.
    void enableAutoRedact() {
        services.autoRedact = autoRedact;
        ZentropePreferencesStore::standard().setAutoRedactEnabled(true);
    }

    // Shared with the services, so the test can finish, fail or count scans on the same object the
    // application uses.
    std::shared_ptr<FakeAutoRedact> autoRedact = std::make_shared<FakeAutoRedact>();
};

TEST_F(Delivery, ACaptureBecomesCurrentStagedAndCopiedAsOnePNG) {
    launched();
    captureAreaImage(solidImage(120, 90));
    // A reference into the store, not a copy, so the checks below read the store's own capture.
    const std::optional<ActiveCapture>& current = app().activeCaptureStore().current();
    ASSERT_TRUE(current && current->pngData());
    EXPECT_EQ(app().activeCaptureMode(), CaptureMode::area);

    EXPECT_EQ(clipboardTypes(), std::vector<QByteArray>{"image/png"});
    // Compares encoded bytes, not pixels: the clipboard and the staged file below must both carry
    // the very PNG the capture holds, not a second encoding of it.
    EXPECT_EQ(clipboard->items()[0].data(platform::ClipboardType::png), current->pngData());

    QFile staged(TemporaryCaptureStore::folder() + "/active.png");
    ASSERT_TRUE(staged.open(QIODevice::ReadOnly));
    EXPECT_EQ(staged.readAll(), *current->pngData());
    // A screenshot may show private content, so neither the group nor other users may read the
    // staged file.
    EXPECT_EQ(staged.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    EXPECT_TRUE(app().pinToScreenMenuItem()->isEnabled());
}

TEST_F(Delivery, TheSurfaceFollowsTheCaptureMode) {
    // The command is a pointer to member, so one loop can start each kind of capture the same way.
    struct Case {
        const char* name;
        void (ZentropeApplication::*command)();
        PostCaptureSurface configured;
        bool opensEditor;
    };
    // A full display capture opens the editor even with the preview configured; an area capture
    // follows the setting.
    const std::vector<Case> cases{
        {"full display, preview configured", &ZentropeApplication::captureFullDisplay, PostCaptureSurface::tinyPreview, true},
        {"area, preview configured", &ZentropeApplication::captureArea, PostCaptureSurface::tinyPreview, false},
        {"area, editor configured", &ZentropeApplication::captureArea, PostCaptureSurface::editor, true},
    };
    launched();
    for (const Case& testCase : cases) {
        select(testCase.configured);
        // The fakes outlive each case. Clearing their lists lets the sizes below count this case
        // alone.
        editor->shown.clear();
        preview->shown.clear();
        // Starts with the editor open, so the case that opens the preview also proves that the
        // editor was put away.
        editor->visible = true;
        (app().*testCase.command)();
        // Only an area capture leaves a selection waiting; a full display capture goes straight to
        // completion.
        if (selection->area) selection->chooseArea(Rect(0, 0, 10, 10));
        settle();
        completeCapture(solidImage(20, 10));
        EXPECT_EQ(editor->shown.size(), testCase.opensEditor ? 1u : 0u) << testCase.name;
        EXPECT_EQ(preview->shown.size(), testCase.opensEditor ? 0u : 1u) << testCase.name;
        // The editor and the preview are never open together.
        EXPECT_FALSE(editor->visible && preview->visible) << testCase.name;
        // A plain capture reaches the editor without redactions from a scan or markers from a
        // comparison.
        if (testCase.opensEditor) {
            EXPECT_TRUE(editor->shown[0].redactions.empty() && editor->shown[0].markers.empty()) << testCase.name;
        }
        preview->visible = false;
    }
}

// Every way a person brings a new image to the editor, met with the editor holding a document:
// marks that never left are asked about, and the answer holds; a document with nothing unsaved
// just gives way.
TEST_F(Delivery, ANewImageAsksBeforeItReplacesUnsavedMarksAndTheAnswerHolds) {
    // Auto Redact is on for all four paths, so the two capture paths have to finish their scan
    // before anything is delivered.
    enableAutoRedact();
    launched();
    select(PostCaptureSurface::editor);
    // The 6 by 4 size differs from the 120 by 90 captures, so the wait can tell the opened picture
    // from a capture that was current before. Staging has to be over as well before the results
    // are read.
    const auto fromDisk = [this] {
        QImage picture(6, 4, QImage::Format_RGB32);
        picture.fill(Qt::green);
        const QString path = folder.filePath("picture.png");
        picture.save(path);
        // The panel's answer is queued first, since openImageFile() asks for it.
        dialogs->panelAnswers = {QStringList{path}};
        app().openImageFile();
        waitUntil([&] { return !TemporaryCaptureStore::hasPendingStages() && app().activeCaptureStore().current() &&
                               app().activeCaptureStore().current()->image()->size() == QSize(6, 4); });
        settle();
    };
    const std::vector<std::pair<const char*, std::function<void()>>> paths{
        {"capture", [&] {
             captureAreaImage(solidImage(120, 90));
             autoRedact->finish(std::vector<Rect>{});
             settle();
         }},
        {"capture with Auto Redact findings", [&] {
             captureAreaImage(solidImage(120, 90));
             autoRedact->finish(std::vector<Rect>{Rect(1, 1, 5, 5)});
             settle();
         }},
        {"Open Image", fromDisk},
        {"the Tiny Preview's Edit", [&] {
             // The preview is shown before its Edit is used, so on this path the preview gains an
             // entry even when the marks are kept.
             app().showPreview();
             preview->onEdit(*app().activeCaptureStore().current());
         }},
    };
    // A document without marks, marks the person gives up, and marks the person keeps. With four
    // paths this makes twelve runs, and the label names the run that failed.
    enum class Marks { none, discarded, kept };
    for (const auto& [name, replace] : paths) {
        for (const Marks marks : {Marks::none, Marks::discarded, Marks::kept}) {
            const std::string label = std::string(name) + " / " + std::to_string(int(marks));
            // Resets the editor and the preview for each run. Both start hidden, so a visible
            // editor afterwards means that it was brought back, not that it had stayed open.
            editor->session = true;
            editor->unsavedMarks = marks != Marks::none;
            editor->visible = false;
            preview->visible = false;
            // 0 is Keep Editing and 1 is Discard. Without marks the answer goes unused, because no
            // alert may appear.
            dialogs->alertAnswers = {marks == Marks::kept ? 0 : 1};
            const size_t alerts = dialogs->alerts.size(), shown = editor->shown.size(), previewed = preview->shown.size();
            const int reopens = editor->reopens;
            replace();
            // Stops the test on a wrong count, because back() below would otherwise read an older
            // alert or an empty list.
            ASSERT_EQ(dialogs->alerts.size(), alerts + (marks == Marks::none ? 0 : 1)) << label;
            if (marks != Marks::none) {
                const platform::Alert& asked = dialogs->alerts.back();
                EXPECT_EQ(asked.messageText, QStringLiteral("Discard the marks in the Editor?")) << label;
                // Return presses the first button: it keeps the marks, as Escape and closing do.
                EXPECT_EQ(asked.buttons, (QStringList{QStringLiteral("Keep Editing"), QStringLiteral("Discard")})) << label;
            }
            if (marks == Marks::kept) {
                EXPECT_EQ(editor->shown.size(), shown) << label;
                // Keeping the marks also brings the editor back to the front, once, so the person
                // sees the document they chose to keep.
                EXPECT_TRUE(editor->unsavedMarks && editor->visible) << label;
                EXPECT_EQ(editor->reopens, reopens + 1) << label;
                // The new image waits in the Tiny Preview, as stored: redacted when Auto Redact found something.
                ASSERT_GT(preview->shown.size(), previewed) << label;
                EXPECT_EQ(preview->shown.back(), *app().activeCaptureStore().current()) << label;
            } else {
                EXPECT_EQ(editor->shown.size(), shown + 1) << label;
                EXPECT_FALSE(editor->unsavedMarks) << label;
                EXPECT_FALSE(preview->visible) << label;
            }
        }
    }
}

// An agent's image is never held up by the question, which no one may be there to answer: the
// caller hears at once that the image waits in the Tiny Preview, and the marks stay. Without
// marks it opens as asked.
TEST_F(Delivery, AnAgentsImageWaitsInThePreviewWithoutAskingWhileTheEditorHoldsMarks) {
    // Puts a document in the editor first; without one there would be nothing for marks to belong
    // to. The empty callback means that nobody waits for this result.
    launched().openImportedImage(ActiveCapture(solidImage(20, 20), 1), {});
    // The widths are 31 with marks and 30 without, so the two images differ and the second round
    // cannot pass on the first round's image.
    for (const bool marks : {true, false}) {
        editor->unsavedMarks = marks;
        editor->visible = preview->visible = false;
        const size_t shown = editor->shown.size(), previewed = preview->shown.size();
        const ActiveCapture image(solidImage(30 + int(marks), 20), 1);
        // The outer optional tells "not answered yet" from an answer; the expected inside it tells
        // opened from refused.
        std::optional<std::expected<void, ZentropeAutomationError>> answer;
        app().openImportedImage(image, [&](std::expected<void, ZentropeAutomationError> opened) { answer = opened; });
        ASSERT_TRUE(waitUntil([&] { return answer.has_value(); })) << marks;
        EXPECT_TRUE(dialogs->alerts.empty()) << marks;
        // The image becomes current in both rounds. Refusing to open it in the editor does not
        // reject the image itself.
        EXPECT_EQ(app().activeCaptureStore().current(), image) << marks;
        if (marks) {
            // The caller gets an error even though the image was taken in, so an error here means
            // "waiting in the preview", not "lost".
            EXPECT_EQ(*answer, std::unexpected(ZentropeAutomationError::editorHoldsMarks()));
            EXPECT_EQ(editor->shown.size(), shown);
            EXPECT_TRUE(editor->unsavedMarks && editor->visible);
            ASSERT_EQ(preview->shown.size(), previewed + 1);
            EXPECT_EQ(preview->shown.back(), image);
        } else {
            EXPECT_TRUE(*answer);
            ASSERT_EQ(editor->shown.size(), shown + 1);
            EXPECT_EQ(editor->shown.back().capture, image);
        }
    }
}

// While the question is open, a further image does not ask again: the document stays and that
// image waits in the Tiny Preview.
TEST_F(Delivery, AnImageArrivingDuringTheQuestionKeepsTheMarks) {
    auto answering = std::make_shared<Answering>();
    // Replaced before launched(), so the application asks its questions through the test's own
    // dialogs.
    services.dialogs = answering;
    launched().openImportedImage(ActiveCapture(solidImage(20, 20), 1), {});
    editor->unsavedMarks = true;
    const ActiveCapture first(solidImage(30, 20), 1), second(solidImage(40, 20), 1);
    int questions = 0;
    // Runs while the first openImportedImage() call is still waiting for its answer. The second
    // image comes in through the same entry point; had it asked too, this function would run again
    // inside itself and the count would pass 1.
    answering->answer = [&](const platform::Alert&) {
        ++questions;
        app().openImportedImage(second, {});
        EXPECT_EQ(editor->shown.size(), 1u);
        EXPECT_EQ(preview->shown.back(), second);
        // Keep Editing, so the first image does not replace the document either and the editor has
        // still been shown once.
        return 0;
    };
    app().openImportedImage(first, {});
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(editor->shown.size(), 1u);
    EXPECT_TRUE(editor->unsavedMarks);
    settle();
}

TEST_F(Delivery, AFailedCaptureAlertsOnceAndOffersOnlyWhatTheDesktopCanDo) {
    auto accessibility = std::make_shared<platform::FakeAccessibility>();
    // The shared instance belongs to the process, not to this fixture, so the last line of the
    // test puts it back to null. Otherwise later tests would see this fake.
    platform::Accessibility::setShared(accessibility);
    launched().captureFullDisplay();
    // Index 1 would be a second button. The alert has only one, and the check on openedPages shows
    // that the answer opened nothing.
    dialogs->alertAnswers = {1};
    capture->complete(std::unexpected(CaptureFailure(CaptureError::screenRecordingPermissionMissing())));
    settle();
    EXPECT_TRUE(app().captureActionsEnabled());
    ASSERT_EQ(dialogs->alerts.size(), 1u);
    EXPECT_EQ(dialogs->alerts[0].messageText, QStringLiteral("Zentrope could not complete the capture"));
    // No settings page exists to open, and no button can change the kind of session.
    EXPECT_EQ(dialogs->alerts[0].buttons, QStringList{QStringLiteral("OK")});
    EXPECT_TRUE(permissions->openedPages.empty());

    app().captureFullDisplay();
    dialogs->alertAnswers = {1};
    capture->complete(std::unexpected(CaptureFailure(CaptureError::accessibilityPermissionMissing())));
    settle();
    // Two more alerts than before: the failure itself and, after the button, the one that reports
    // the result.
    ASSERT_EQ(dialogs->alerts.size(), 3u);
    EXPECT_EQ(dialogs->alerts[1].buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Turn On Assistive Technologies")}));
    EXPECT_EQ(accessibility->prompts, 1) << "the button sets the desktop's assistive technologies switch";
    // What the switch did is read back and told, with what it means for running applications.
    EXPECT_EQ(dialogs->alerts[2].messageText, QStringLiteral("Assistive technologies are on"));
    EXPECT_TRUE(dialogs->alerts[2].informativeText.contains(QStringLiteral("restarted")));

    // Escape or closing the alert is Cancel: the switch stays as it is.
    app().captureFullDisplay();
    dialogs->alertAnswers = {platform::Dialogs::cancelled};
    capture->complete(std::unexpected(CaptureFailure(CaptureError::accessibilityPermissionMissing())));
    settle();
    ASSERT_EQ(dialogs->alerts.size(), 4u);
    EXPECT_EQ(accessibility->prompts, 1);
    // Removes the cancelled alert so that the count goes from 4 back to 3. The next failure adds
    // its own alert and a report, which makes 5 and puts the report at index 4.
    dialogs->alerts.pop_back();

    accessibility->trusted = false; // a desktop whose accessibility bus does not answer
    app().captureFullDisplay();
    // The same button is pressed as before, but the accessibility service now reports that it is
    // not trusted, so the follow-up has to be a warning and not the success message.
    dialogs->alertAnswers = {1};
    capture->complete(std::unexpected(CaptureFailure(CaptureError::accessibilityPermissionMissing())));
    settle();
    ASSERT_EQ(dialogs->alerts.size(), 5u);
    EXPECT_EQ(dialogs->alerts[4].messageText, QStringLiteral("Assistive technologies could not be turned on"));
    EXPECT_EQ(dialogs->alerts[4].style, platform::Alert::Style::warning);

    app().captureFullDisplay();
    capture->complete(std::unexpected(CaptureFailure(CaptureError::noDisplay())));
    settle();
    ASSERT_EQ(dialogs->alerts.size(), 6u);
    EXPECT_EQ(dialogs->alerts[5].buttons, QStringList{QStringLiteral("OK")});
    // None of the five failures left a capture behind.
    EXPECT_FALSE(app().activeCaptureStore().current());
    platform::Accessibility::setShared(nullptr);
}

TEST_F(Delivery, ATableCaptureIsNeitherCurrentNorStagedNorCopied) {
    launched().captureTable();
    // The destination is held from the command until the capture completes, and is cleared again
    // below. That is how a finished capture is known to be for the table reader and kept away from
    // the usual delivery.
    EXPECT_EQ(app().pendingCaptureDestination(), ZentropeApplication::CaptureDestination::table);
    selection->chooseArea(Rect(0, 0, 50, 50));
    settle();
    completeCapture(solidImage(100, 100));
    EXPECT_FALSE(app().activeCaptureStore().current());
    EXPECT_FALSE(QFileInfo::exists(TemporaryCaptureStore::folder() + "/active.png"));
    EXPECT_TRUE(clipboard->items().empty());
    // The area chosen for a table is not remembered as the last area selection.
    EXPECT_FALSE(app().lastAreaSelection());
    EXPECT_FALSE(app().pendingCaptureDestination());
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts[0].first, QStringLiteral("Reading the table…"));
    // The reading ends with its own toast; a blank area holds no table.
    ASSERT_TRUE(waitUntil([&] { return toasts.size() == 2; }, std::chrono::seconds(60)));
    EXPECT_EQ(toasts[1], std::make_pair(QStringLiteral("No text found in the selected area. Nothing was copied."), 3.0));
    EXPECT_TRUE(clipboard->items().empty());
}

TEST_F(Delivery, AutoRedactFindingsDeliverTheRedactedCopyAndOpenTheEditorOnTheOriginal) {
    enableAutoRedact();
    launched();
    const ImageRef original = solidImage(100, 80);
    captureAreaImage(original);
    // Between capture and scan result nothing is current yet, only the progress shows. An image
    // that may hold sensitive items is not handed on early.
    EXPECT_FALSE(app().activeCaptureStore().current());
    EXPECT_TRUE(app().hasAutoRedactProgress());

    const std::vector<Rect> findings{Rect(1, 1, 5, 5), Rect(10, 10, 5, 5), Rect(20, 20, 5, 5)};
    autoRedact->finish(findings);
    EXPECT_FALSE(app().hasAutoRedactProgress());
    const ActiveCapture current = *app().activeCaptureStore().current();
    // Two images leave this step. The redacted copy is current and on the clipboard, while the
    // editor gets the original with the findings as separate redactions, so the boxes are not yet
    // part of its pixels.
    EXPECT_NE(current.image(), original);
    EXPECT_EQ(clipboard->items()[0].data(platform::ClipboardType::png), current.pngData());
    ASSERT_EQ(editor->shown.size(), 1u);
    EXPECT_EQ(editor->shown[0].capture.image(), original);
    EXPECT_EQ(editor->shown[0].redactions, findings);
    // The number in the toast is the number of findings, here 3.
    EXPECT_EQ(toasts.back(), std::make_pair(QStringLiteral("Sensitive items redacted: 3"), 2.5));
    EXPECT_EQ(analytics->counts["auto_redact"], 1);
}

TEST_F(Delivery, AnUnscannedCaptureIsShownButNotCopied) {
    struct Case {
        const char* name;
        bool scanFails;
        bool drawingFails;
        QString toast;
        double duration;
    };
    // Auto Redact can fail in two places: the scan gives no findings, or findings exist but cannot
    // be drawn. In both cases the capture is shown and not copied, but the toast and its duration
    // differ, 5 against 3.
    const Case cases[] = {
        {"scan fails", true, false,
         QStringLiteral("Nothing was copied: The custom rule “ACME” took too long."), 5},
        {"drawing fails", false, true, QStringLiteral("Auto Redact could not scan this capture. Nothing was copied."), 3},
    };
    for (const Case& testCase : cases) {
        enableAutoRedact();
        autoRedact->drawingFails = testCase.drawingFails;
        launched();
        captureAreaImage(solidImage(100, 80));
        // The drawing case needs a scan that succeeds with at least one finding; otherwise there
        // would be nothing to draw.
        if (testCase.scanFails)
            autoRedact->finish(std::unexpected(QStringLiteral("The custom rule “ACME” took too long.")));
        else
            autoRedact->finish(std::vector<Rect>{Rect(1, 1, 4, 4)});
        EXPECT_TRUE(app().activeCaptureStore().current()) << testCase.name;
        EXPECT_TRUE(clipboard->items().empty()) << testCase.name;
        EXPECT_EQ(preview->shown.size(), 1u) << testCase.name;
        EXPECT_EQ(toasts.back(), std::make_pair(testCase.toast, testCase.duration)) << testCase.name;
        // Ends this application so that the next case launches a new one. The preview fake lives
        // on, so its list is cleared for the count of 1 to hold again.
        application.reset();
        preview->shown.clear();
    }
}

// Whichever way the unscanned capture would leave (the preview's Copy, Ctrl+C and drag, the
// tray's pin, PDF and board), the person is asked first; Cancel (Escape) keeps it in, Scan Again
// (Return) scans it anew, and only Use Unscanned Capture lets it go, after which nothing asks again.
TEST_F(Delivery, AnUnscannedCaptureLeavesByNoWayWithoutAsking) {
    auto pins = std::make_shared<RecordingPins>();
    services.pins = pins;
    enableAutoRedact();
    launched();
    select(PostCaptureSurface::editor);
    captureAreaImage(solidImage(100, 80));
    autoRedact->finish(std::unexpected(QStringLiteral("The custom rule “AB” took too long to search this capture.")));
    const ActiveCapture unscanned = *app().activeCaptureStore().current();
    // Marked in the preview even where the editor is the surface, and kept in memory only.
    ASSERT_EQ(preview->shown.size(), 1u);
    EXPECT_TRUE(editor->shown.empty());
    EXPECT_TRUE(preview->isUnscanned && preview->isUnscanned(unscanned));
    EXPECT_FALSE(QFileInfo::exists(TemporaryCaptureStore::folder() + "/active.png"));

    // Each entry tries one way out and returns whether something left: permission given, clipboard
    // filled, image pinned or card added. A new way out for captures belongs in this list.
    const std::vector<std::pair<const char*, std::function<bool()>>> ways{
        {"preview copy, Ctrl+C or drag", [&] { return preview->mayRelease(unscanned); }},
        {"tray Copy as PDF", [&] { app().copyActiveCaptureAsPDF(); return !clipboard->items().empty(); }},
        {"tray Pin to Screen", [&] { app().pinActiveCapture(); return !pins->pinned.empty(); }},
        {"Start Handoff Board", [&] { app().showHandoffBoard(); return board->cardCount() > 0; }},
    };
    for (const auto& [name, leave] : ways) {
        const size_t asked = dialogs->alerts.size();
        // 2 is Cancel. It settles only this one attempt, so each of the four ways has to ask
        // again.
        dialogs->alertAnswers = {2};
        EXPECT_FALSE(leave()) << name;
        ASSERT_EQ(dialogs->alerts.size(), asked + 1) << name;
        EXPECT_EQ(dialogs->alerts.back().messageText, QStringLiteral("This capture was not scanned")) << name;
        EXPECT_EQ(dialogs->alerts.back().buttons, (QStringList{QStringLiteral("Scan Again"), QStringLiteral("Use Unscanned Capture"),
                                                               QStringLiteral("Cancel")}))
            << name;
    }
    EXPECT_TRUE(clipboard->items().empty());
    // The last way out opened the board. It is discarded before the new scan, because the test
    // ends by expecting the result on the clipboard, and a capture taken by a collecting board is
    // not copied.
    board->onDiscard();

    // 0 is Scan Again. The pin does not go ahead and is not made up for later; the request turns
    // into a second scan, whose result is then delivered like that of a new capture.
    dialogs->alertAnswers = {0};
    app().pinActiveCapture();
    EXPECT_TRUE(pins->pinned.empty());
    EXPECT_EQ(autoRedact->scans, 2) << "Scan Again scans the same capture anew";
    autoRedact->finish(std::vector<Rect>{Rect(1, 1, 4, 4)});
    settle();
    const ActiveCapture scanned = *app().activeCaptureStore().current();
    // The finding was drawn in, so the delivered image is a new one, and the mark of the unscanned
    // capture does not carry over to it.
    EXPECT_NE(scanned.image(), unscanned.image());
    EXPECT_FALSE(app().isUnscanned(scanned));
    EXPECT_EQ(clipboard->items()[0].data(platform::ClipboardType::png), scanned.pngData());
}

TEST_F(Delivery, OnlyTheChoiceToUseAnUnscannedCaptureLetsItGoAndItIsNotAskedAgain) {
    auto pins = std::make_shared<RecordingPins>();
    services.pins = pins;
    enableAutoRedact();
    launched();
    captureAreaImage(solidImage(100, 80));
    autoRedact->finish(std::unexpected(QStringLiteral("recognition failed")));
    // 1 is Use Unscanned Capture. The pin that raised the question goes through at once, without a
    // second command.
    dialogs->alertAnswers = {1};
    app().pinActiveCapture();
    ASSERT_EQ(pins->pinned.size(), 1u);
    EXPECT_EQ(pins->pinned[0], app().activeCaptureStore().current()->image());
    // A different way out, the preview's, now passes too, and the alert count stays at 1: the
    // permission belongs to the capture, not to the command that asked.
    EXPECT_TRUE(preview->mayRelease(*app().activeCaptureStore().current()));
    EXPECT_EQ(dialogs->alerts.size(), 1u);
}

// The editor opened on an unscanned capture, from the preview's Edit, carries its mark: its ways
// out ask about that capture even once another is current, and so does its result wherever it
// shows. One answer to use it lets it out everywhere, and asks nothing more.
TEST_F(Delivery, AnUnscannedCaptureKeepsItsMarkInTheEditor) {
    auto pins = std::make_shared<RecordingPins>();
    services.pins = pins;
    enableAutoRedact();
    launched();
    captureAreaImage(solidImage(100, 80));
    autoRedact->finish(std::unexpected(QStringLiteral("recognition failed")));
    const ActiveCapture unscanned = *app().activeCaptureStore().current();
    preview->onEdit(unscanned);
    ASSERT_EQ(editor->shown.size(), 1u);
    EXPECT_EQ(editor->unscannedCapture(), unscanned);

    // Tries one way out, cancels, and expects exactly one question and nothing released. Because
    // Cancel grants nothing, it can be used again and again on the same capture.
    const auto asks = [&](const char* name, const std::function<bool()>& leave) {
        const size_t before = dialogs->alerts.size();
        dialogs->alertAnswers = {2};
        EXPECT_FALSE(leave()) << name;
        ASSERT_EQ(dialogs->alerts.size(), before + 1) << name;
        EXPECT_EQ(dialogs->alerts.back().messageText, QStringLiteral("This capture was not scanned")) << name;
    };
    asks("the editor's way out", [&] { return editor->mayRelease(unscanned); });
    // The tray's Show Preview shows the editor's result, marked as its document is.
    editor->recalled = ActiveCapture(solidImage(100, 80, Qt::red));
    app().showPreview();
    const ActiveCapture edited = preview->shown.back();
    ASSERT_EQ(edited.image(), editor->recalled->image());
    EXPECT_TRUE(preview->isUnscanned(edited));
    asks("the preview of the editor's result", [&] { return preview->mayRelease(edited); });
    asks("the tray's pin of the editor's result", [&] {
        app().pinActiveCapture();
        return !pins->pinned.empty();
    });
    // Still the one scan from the start: cancelling and showing the result did not begin another.
    EXPECT_EQ(autoRedact->scans, 1);

    // A scanned capture becomes current; the document stays marked.
    editor->recalled.reset();
    captureAreaImage(solidImage(60, 40));
    autoRedact->finish(std::vector<Rect>{});
    settle();
    EXPECT_FALSE(app().isUnscanned(*app().activeCaptureStore().current()));
    asks("the editor's way out, another capture current", [&] { return editor->mayRelease(unscanned); });

    dialogs->alertAnswers = {1};
    EXPECT_TRUE(editor->mayRelease(unscanned));
    const size_t asked = dialogs->alerts.size();
    // Asked twice on purpose: the first call used up the answer, and the second has to pass with
    // the alert count unchanged.
    EXPECT_TRUE(editor->mayRelease(unscanned));
    EXPECT_EQ(dialogs->alerts.size(), asked);
}

// A second unscannable capture may arrive while the question about the first is open (a hot key,
// a D-Bus call): the answer covers the first alone, and Scan Again scans the first.
TEST_F(Delivery, OneAnswerLetsOutOnlyTheCaptureItWasGivenFor) {
    auto answering = std::make_shared<Answering>();
    services.dialogs = answering;
    enableAutoRedact();
    launched();
    captureAreaImage(solidImage(100, 80));
    autoRedact->finish(std::unexpected(QStringLiteral("recognition failed")));
    std::optional<ActiveCapture> second;
    // A complete capture with its own failed scan, run from inside the open question. It becomes
    // current while the application still waits for the answer about the first one.
    const auto secondArrives = [&] {
        captureAreaImage(solidImage(60, 40));
        autoRedact->finish(std::unexpected(QStringLiteral("recognition failed")));
        second = *app().activeCaptureStore().current();
    };
    // Releasing comes first and Scan Again second. The second capture of round one is still
    // current and unscanned when round two starts, so it becomes the capture asked about there.
    for (const int answer : {1, 0}) {
        int questions = 0;
        answering->answer = [&](const platform::Alert&) {
            // Only the first question brings in another capture.
            if (++questions == 1) secondArrives();
            return answer;
        };
        const ActiveCapture asked = *app().activeCaptureStore().current();
        // The current capture has changed by the time the answer arrives. The answer must still
        // count for the capture passed in, giving true for 1 and false for 0.
        EXPECT_EQ(preview->mayRelease(asked), answer == 1) << answer;
        ASSERT_TRUE(second) << answer;
        EXPECT_NE(second->image(), asked.image());
        EXPECT_TRUE(app().isUnscanned(*second)) << answer;
        if (answer == 0) EXPECT_EQ(autoRedact->lastScanned, asked.image()) << "Scan Again scans the capture asked about";
        // The answer about the first leaves the second asking.
        answering->answer = [&](const platform::Alert&) {
            ++questions;
            return 2;
        };
        EXPECT_FALSE(preview->mayRelease(*second)) << answer;
        // One question for each capture: permission for the first did not spread to the second.
        EXPECT_EQ(questions, 2) << answer;
    }
}

// A collecting board takes an unscanned capture only when the person lets it; kept out, it
// shows marked in the preview instead.
TEST_F(Delivery, ACollectingBoardAsksBeforeTakingAnUnscannedCapture) {
    enableAutoRedact();
    launched();
    app().showHandoffBoard();
    ASSERT_TRUE(app().handoffBoardCollecting());
    // Cancel first, then Use Unscanned Capture. The first capture goes to the preview and the
    // second to the board, which explains the single card and the single preview below.
    for (const int answer : {2, 1}) {
        captureAreaImage(solidImage(100, 80));
        // Set before finish(), because the question comes up as soon as the failed scan is
        // reported.
        dialogs->alertAnswers = {answer};
        autoRedact->finish(std::unexpected(QStringLiteral("recognition failed")));
        EXPECT_EQ(dialogs->alerts.back().messageText, QStringLiteral("This capture was not scanned"));
    }
    ASSERT_EQ(board->cardCount(), 1);
    // Letting the capture onto the board does not remove its mark; it is permitted, not scanned.
    EXPECT_TRUE(app().isUnscanned(board->cards[0]));
    EXPECT_EQ(preview->shown.size(), 1u) << "the capture kept off the board";
    EXPECT_TRUE(clipboard->items().empty());
}

// Copy as PDF, Pin to Screen and a new board from the tray carry what the editor shows while it
// holds marks of the current capture, not the capture as it was taken.
TEST_F(Delivery, TheTraysWaysOutCarryTheEditorsMarks) {
    auto pins = std::make_shared<RecordingPins>();
    services.pins = pins;
    launched();
    select(PostCaptureSurface::editor);
    captureAreaImage(solidImage(100, 80));
    ASSERT_EQ(editor->shown.size(), 1u);
    // Stands for a secret in the picture. The box covers x 10 to 59 and y 20 to 31.
    const QRect key(10, 20, 50, 12);
    editor->session = true;
    // What the editor returns as its current result. The capture in the store has no black box, so
    // a black pixel in what left can only have come from here.
    editor->recalled = ActiveCapture(redactedInEditor(100, 80, key));

    // Looks at two pixels: the middle of the box, (34, 25), has to be black, and (80, 70), outside
    // it, white. The second check keeps an all-black image from passing, and a null image fails
    // first.
    auto covered = [&](const QImage& image) {
        return !image.isNull() && image.pixelColor(key.center()) == QColor(Qt::black) &&
               image.pixelColor(80, 70) == QColor(Qt::white);
    };
    // What left carried the marks, so they are no longer unsaved.
    editor->unsavedMarks = true;
    app().pinActiveCapture();
    ASSERT_EQ(pins->pinned.size(), 1u);
    EXPECT_TRUE(covered(*pins->pinned[0]));
    EXPECT_FALSE(editor->unsavedMarks);

    editor->unsavedMarks = true;
    // Emptied so that the PDF read next comes from this command and not from an earlier copy.
    clipboard->clearContents();
    app().copyActiveCaptureAsPDF();
    // Rendering the PDF checks what a reader would see. The same pixel positions are used as in
    // the image, so this also relies on the page having one point for each pixel.
    EXPECT_TRUE(covered(renderedClipboardPDF(*clipboard, folder.path()))) << "the PDF holds the key readable";
    EXPECT_FALSE(editor->unsavedMarks);

    app().showHandoffBoard();
    ASSERT_EQ(board->cardCount(), 1);
    EXPECT_TRUE(covered(*board->cards[0].image()));
}

// A capture that reaches a collecting board leaves the editor and its marks as they were.
TEST_F(Delivery, ACaptureForTheBoardKeepsTheEditorOpen) {
    launched();
    select(PostCaptureSurface::editor);
    captureAreaImage(solidImage(100, 80));
    ASSERT_TRUE(editor->visible);
    // The current capture becomes the board's first card on opening, so the next one makes two.
    app().showHandoffBoard();
    captureAreaImage(solidImage(60, 40));
    EXPECT_EQ(board->cardCount(), 2);
    EXPECT_TRUE(editor->visible);
    // Counts closes as well as visibility, since an editor that was closed and opened again would
    // also be visible at the end. The single entry in shown says that its document was not
    // replaced.
    EXPECT_EQ(editor->closes, 0);
    EXPECT_EQ(editor->shown.size(), 1u);
}

TEST_F(Delivery, AutoRedactWithoutAScannerNeverCopiesTheCapture) {
    // Sets the preference alone and leaves the scanner service out, unlike enableAutoRedact().
    // Nothing has to be finished here: the capture becomes current right away, but an unscanned
    // image is not copied.
    ZentropePreferencesStore::standard().setAutoRedactEnabled(true);
    launched();
    captureAreaImage(solidImage(100, 80));
    EXPECT_TRUE(app().activeCaptureStore().current());
    EXPECT_TRUE(clipboard->items().empty());
}

TEST_F(Delivery, ANewCaptureDuringAScanDropsTheScannedOne) {
    enableAutoRedact();
    launched();
    captureAreaImage(solidImage(100, 80));
    ASSERT_TRUE(autoRedact->pending);
    // Starting the command is enough, before any area is chosen. The pending scan is dropped, and
    // since it delivered nothing, no capture is current.
    app().captureArea();
    EXPECT_FALSE(autoRedact->pending);
    EXPECT_FALSE(app().hasAutoRedactProgress());
    EXPECT_FALSE(app().activeCaptureStore().current());
}

TEST_F(Delivery, ACollectingBoardTakesCapturesUntilItHoldsSix) {
    launched();
    // Five cards are placed directly on the board. No capture is current, so opening the board
    // adds none and leaves room for exactly one more.
    for (int i = 0; i < 5; ++i) board->cards.emplace_back(solidImage(10, 10));
    app().showHandoffBoard();
    ASSERT_TRUE(app().handoffBoardCollecting());

    captureAreaImage(solidImage(30, 30));
    EXPECT_EQ(board->cardCount(), 6);
    // The sixth card ends the collecting by itself. That capture went to the board alone: not
    // copied, and shown in neither the editor nor the preview.
    EXPECT_FALSE(app().handoffBoardCollecting());
    EXPECT_TRUE(clipboard->items().empty());
    EXPECT_TRUE(preview->shown.empty() && editor->shown.empty());
    EXPECT_EQ(app().handoffBoardMenuItem()->text(), QStringLiteral("Show Handoff Board"));

    // The board is full, so this capture takes the normal route to the clipboard and the preview,
    // and the card count stays at 6.
    captureAreaImage(solidImage(30, 30));
    EXPECT_EQ(board->cardCount(), 6);
    EXPECT_FALSE(clipboard->items().empty());
    EXPECT_EQ(preview->shown.size(), 1u);
}

TEST_F(Delivery, CompareShowsWhatChangedOrFallsBackToTheSurface) {
    launched();
    captureAreaImage(solidImage(64, 64));

    // The same pixels again: the normal surface and a notice.
    app().compareAreaAgain();
    ASSERT_FALSE(app().captureActionsEnabled());
    ASSERT_TRUE(app().comparisonBase());
    completeCapture(solidImage(64, 64));
    EXPECT_FALSE(app().comparisonBase());
    // The comparison's outcome may arrive after the capture has completed, so the test waits for
    // the toast before reading it.
    EXPECT_TRUE(waitUntil([&] { return !toasts.empty(); }));
    EXPECT_EQ(toasts.back().first, QStringLiteral("No changes since the last capture of this area."));
    // One showing for the first capture and one for the repeat.
    EXPECT_EQ(preview->shown.size(), 2u);

    // One changed corner: the editor with a marker.
    app().compareAreaAgain();
    QImage changed(64, 64, QImage::Format_RGBA8888_Premultiplied);
    changed.fill(Qt::white);
    // One 8 by 8 square in the corner, 64 of 4096 pixels, changes as a single region, so one
    // marker and a count of 1 are expected.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) changed.setPixelColor(x, y, Qt::black);
    completeCapture(makeImageRef(std::move(changed)));
    EXPECT_TRUE(waitUntil([&] { return !editor->shown.empty(); }));
    EXPECT_EQ(editor->shown.back().markers.size(), 1u);
    EXPECT_EQ(toasts.back().first, QStringLiteral("Changes found: 1"));
    // Two comparisons ran, but the count is 1: the one that found no changes is not counted.
    EXPECT_EQ(analytics->counts["compare"], 1);
}

TEST_F(Delivery, CompareNeedsAnAreaOfThisRun) {
    launched();
    // Makes a capture current without any area having been selected. A current capture alone is
    // not enough to compare; the command also needs an area to repeat.
    app().activeCaptureStore().setCurrent(ActiveCapture(solidImage(10, 10)));
    app().compareAreaAgain();
    ASSERT_EQ(dialogs->alerts.size(), 1u);
    EXPECT_EQ(dialogs->alerts[0].informativeText,
              QStringLiteral("Capture an area first, then choose Compare Area Again to see what changed."));
    // The command is refused before a capture starts, so nothing is left in progress.
    EXPECT_TRUE(app().captureActionsEnabled());
}

TEST_F(Delivery, ABaseLeftByAFailedRepeatIsClearedByTheNextCapture) {
    launched();
    captureAreaImage(solidImage(64, 64));
    app().compareAreaAgain();
    capture->complete(std::unexpected(CaptureFailure(CaptureError::noDisplay())));
    settle();
    // A failed repeat leaves the base in place, so it is up to the next command to clear it.
    EXPECT_TRUE(app().comparisonBase());
    app().captureFullDisplay();
    // Cleared when the new command starts, before its capture completes. A base left over would
    // let the full display image be compared with the old area.
    EXPECT_FALSE(app().comparisonBase());
}

} // namespace
} // namespace zentrope::testing
