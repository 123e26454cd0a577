/*
 * Shows the report form and carries one report at a time from typing to an answer. The state moves
 * from Editing to Sending and then to Sent or Failed, and render derives the widgets' look from
 * that state, the typed input and what this build can do. Pressing Send copies the form into a
 * report, encodes the capture on a background thread if asked, posts it through the client, and
 * brings the result back through applyResult. A token owned by the window marks the current send
 * as live; closing the window drops it, so late callbacks do nothing.
 */
#include "BugReportWindowController.h"

#include "Dispatch.h"
#include "DockPresence.h"
#include "Graphemes.h"
#include "NamedColor.h"
#include "QtHttpTransport.h"
#include "Workspace.h"
#include "ZentropeConfiguration.h"
#include "ZentropeLocalisation.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentrope {

namespace {

// Shared by the labels, text views and address field, so they line up; the window adds 20 pixels
// of margin on both sides.
constexpr int contentWidth = 480;

QColor labelColour() { return namedColor(NamedColor::label); }
QColor secondaryLabelColour() { return namedColor(NamedColor::secondaryLabel); }
QColor disabledTextColour() { return namedColor(NamedColor::disabledControlText); }
QColor redColour() { return namedColor(NamedColor::systemRed); }

void setTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    // Labels draw with WindowText and text views with Text, so both roles are set and one helper
    // serves both kinds of widget.
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

QLabel* secondaryLabel(const QString& text) {
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setPixelSize(11);
    label->setFont(font);
    label->setWordWrap(true);
    label->setFixedWidth(contentWidth);
    setTextColour(label, secondaryLabelColour());
    return label;
}

QPlainTextEdit* textView(bool editable, bool monospaced, int height) {
    auto* view = new QPlainTextEdit;
    view->setReadOnly(!editable);
    // A read-only view has no edits to undo, so it keeps no undo history.
    view->setUndoRedoEnabled(editable);
    QFont font = monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : view->font();
    font.setPixelSize(monospaced ? 11 : 13);
    view->setFont(font);
    view->document()->setDocumentMargin(4);
    view->setFixedSize(contentWidth, height);
    // Tab moves on to the next control instead of typing a tab character, which keeps the form
    // usable from the keyboard.
    view->setTabChangesFocus(true);
    return view;
}

QString trimmed(const QString& text) { return text.trimmed(); }

// White space but not newlines, as the address field is trimmed.
QString trimmedOfSpaces(const QString& text) {
    // Both ends move inwards until they meet, so a text of nothing but spaces gives an empty
    // string, which the callers take as no address given.
    qsizetype start = 0, end = text.size();
    while (start < end && text[start].isSpace() && text[start] != u'\n' && text[start] != u'\r') ++start;
    while (end > start && text[end - 1].isSpace() && text[end - 1] != u'\n' && text[end - 1] != u'\r') --end;
    return text.mid(start, end - start);
}

} // namespace

BugReportWindowController::BugReportWindowController(std::optional<ActiveCapture> capture, BugReportDiagnostics diagnostics,
                                                     BugReportClient client, std::optional<QString> translateDetails,
                                                     std::optional<QUrl> privacyURL,
                                                     std::function<void(const QUrl&)> openURL,
                                                     std::optional<QString> supportAddress)
    : capture_(std::move(capture)), diagnostics_(std::move(diagnostics)), client_(std::move(client)),
      translateDetails_(std::move(translateDetails)), privacyURL_(std::move(privacyURL)), openURL_(std::move(openURL)),
      supportAddress_(std::move(supportAddress)) {
    setWindowTitle(L("Report a Bug"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The window is held by a shared pointer when it comes from make, so Qt must not delete it on
    // close as well.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildContent());
    // The window follows the size its content asks for and cannot be resized by hand, so showing
    // or hiding a widget changes its size.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Must come after buildContent, because render writes to the widgets created there.
    render();
}

std::shared_ptr<BugReportWindowController> BugReportWindowController::make(const BugReportInputs& inputs) {
    // Diagnostics are gathered once, here. The window shows that snapshot and sends the same one,
    // so what the person reads is what goes out.
    BugReportClient client(BugReportClient::configuredEndpoint(ZentropeConfiguration::info()),
                           std::make_shared<platform::QtHttpTransport>());
    return std::make_shared<BugReportWindowController>(
        inputs.capture, BugReportDiagnostics::current(), std::move(client), inputs.translateDetails, inputs.privacyURL,
        [](const QUrl& url) { platform::Workspace::shared()->openURL(url); }, ZentropeConfiguration::supportEmail());
}

BugReportWindowController::~BugReportWindowController() {
    // The pending completion points back at this window, so the call must be cancelled before the
    // window goes. The token, being a member, expires along with it.
    if (sendCall_) sendCall_->cancel();
}

QWidget* BugReportWindowController::buildContent() {
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(10);

    // Said before anything is typed: a build without a service address cannot send, and
    // without a support address there is nowhere else to write either.
    noticeLabel_ = new QLabel(BugReportClient::message(BugReportClient::Failure::notConfigured, supportAddress_.has_value()));
    noticeLabel_->setWordWrap(true);
    noticeLabel_->setFixedWidth(contentWidth);
    setTextColour(noticeLabel_, redColour());
    noticeLabel_->setVisible(!client_.endpoint());
    stack->addWidget(noticeLabel_);
    // Promised only where there is a Send Report that can send.
    QLabel* promise = secondaryLabel(L("Tell us what went wrong. Nothing is sent until you press Send Report."));
    promise->setVisible(client_.endpoint().has_value());
    stack->addWidget(promise);
    auto* heading = new QLabel(L("What happened?"));
    QFont headingFont = heading->font();
    headingFont.setPixelSize(13);
    headingFont.setWeight(QFont::DemiBold);
    heading->setFont(headingFont);
    stack->addWidget(heading);

    detailsView_ = textView(true, false, 130);
    detailsView_->setAccessibleName(L("What happened?"));
    // Each edit renders again, so the status text and the Send button follow the input. Setting
    // text in this field before the rest of the form is built would run render while later widgets
    // do not exist yet.
    connect(detailsView_, &QPlainTextEdit::textChanged, this, [this] { render(); });
    stack->addWidget(detailsView_);
    stack->addWidget(secondaryLabel(L("Include what you did, what you expected and what happened instead.")));
    // The layout already puts 10 pixels between items, so 8 more make a gap of 18 between groups.
    stack->addSpacing(18 - stack->spacing());

    emailField_ = new QLineEdit;
    emailField_->setPlaceholderText(L("Email for a reply (optional)"));
    emailField_->setAccessibleName(L("Email for a reply (optional)"));
    emailField_->setFixedWidth(contentWidth);
    connect(emailField_, &QLineEdit::textChanged, this, [this] { render(); });
    // Return in this field arrives whether or not the Send button is enabled, so send checks
    // canSend for itself.
    connect(emailField_, &QLineEdit::returnPressed, this, [this] { send(); });
    stack->addWidget(emailField_);
    stack->addSpacing(18 - stack->spacing());

    diagnosticsCheckbox_ = new QCheckBox(L("Include diagnostics"));
    // Set before the signal is connected, so the view keeps its default colour until the box is
    // first toggled.
    diagnosticsCheckbox_->setChecked(true);
    stack->addWidget(diagnosticsCheckbox_);
    diagnosticsView_ = textView(false, true, 124);
    diagnosticsView_->setPlainText(diagnostics_.text());
    diagnosticsView_->setAccessibleName(L("Include diagnostics"));
    // Toggling just greys the preview. Whether the text is sent is decided by reading the box at
    // the moment of sending.
    connect(diagnosticsCheckbox_, &QCheckBox::toggled, this, [this](bool on) { toggleColour(diagnosticsView_, on); });
    stack->addWidget(diagnosticsView_);

    // The box and its view exist only when there are details to attach, so code elsewhere tests
    // the box pointer before using it.
    if (translateDetails_) {
        translateCheckbox_ = new QCheckBox(L("Attach the latest Translate details"));
        stack->addWidget(translateCheckbox_);
        translateView_ = textView(false, true, 96);
        translateView_->setPlainText(*translateDetails_);
        translateView_->setAccessibleName(L("Attach the latest Translate details"));
        // The box starts unchecked and gives no signal for that, so the greyed look has to be set
        // by hand.
        toggleColour(translateView_, false);
        connect(translateCheckbox_, &QCheckBox::toggled, this, [this](bool on) { toggleColour(translateView_, on); });
        stack->addWidget(translateView_);
    }

    auto* attachRow = new QHBoxLayout;
    attachRow->setSpacing(12);
    attachCheckbox_ = new QCheckBox(L("Attach the current capture"));
    thumbnail_ = new QLabel;
    thumbnail_->setFixedSize(72, 48);
    thumbnail_->setAlignment(Qt::AlignCenter);
    if (capture_) {
        // The aspect ratio is kept inside 72 by 48 pixels: a capture of 1920 by 1200 becomes 72 by
        // 45 and is centred in the label.
        thumbnail_->setPixmap(QPixmap::fromImage(
            capture_->image()->scaled(72, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        thumbnail_->setAccessibleName(L("Attach the current capture"));
    } else {
        attachCheckbox_->setText(L("No current capture to attach"));
        attachCheckbox_->setEnabled(false);
        thumbnail_->hide();
    }
    attachRow->addWidget(attachCheckbox_);
    attachRow->addWidget(thumbnail_);
    attachRow->addStretch(1);
    stack->addLayout(attachRow);
    stack->addSpacing(18 - stack->spacing());

    auto* privacyColumn = new QVBoxLayout;
    privacyColumn->setSpacing(2);
    QLabel* privacyNote = secondaryLabel(
        L("Reports are emailed to Zentrope support and used only to investigate the problem and reply to you."));
    // Nothing can go to support from a build with neither a service nor a support address.
    privacyNote->setVisible(client_.endpoint() || supportAddress_);
    privacyColumn->addWidget(privacyNote);
    // Without a privacy address there is no button at all, rather than one that does nothing.
    if (privacyURL_) {
        auto* privacy = new QPushButton(L("Privacy policy"));
        privacy->setFlat(true);
        privacy->setCursor(Qt::PointingHandCursor);
        QPalette palette = privacy->palette();
        palette.setColor(QPalette::ButtonText, palette.color(QPalette::Link));
        privacy->setPalette(palette);
        connect(privacy, &QPushButton::clicked, this, [this] { openPrivacyPolicy(); });
        privacyColumn->addWidget(privacy, 0, Qt::AlignLeft);
    }
    stack->addLayout(privacyColumn);

    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(8);
    spinner_ = new QProgressBar;
    spinner_->setRange(0, 0); // busy
    spinner_->setFixedSize(16, 16);
    spinner_->setTextVisible(false);
    spinner_->hide();
    statusLabel_ = new QLabel;
    QFont statusFont = statusLabel_->font();
    statusFont.setPixelSize(12);
    statusLabel_->setFont(statusFont);
    // Status texts are shown literally, so a character such as "<" is never read as markup.
    statusLabel_->setTextFormat(Qt::PlainText);
    statusLabel_->setWordWrap(true);
    // What the row has left: 480 less 16 for the spinner and 8 for the gap is 456. Change it
    // together with those sizes.
    statusLabel_->setFixedWidth(456);
    // Holds the height for an empty status, so the window does not jump when a short message
    // appears.
    statusLabel_->setMinimumHeight(32);
    statusLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    statusRow->addWidget(spinner_, 0, Qt::AlignTop);
    statusRow->addWidget(statusLabel_, 1, Qt::AlignTop);
    stack->addLayout(statusRow);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(10);
    emailSupportButton_ = new QPushButton(L("Email Support Instead"));
    // Stays hidden until render finds a reason to offer it.
    emailSupportButton_->hide();
    connect(emailSupportButton_, &QPushButton::clicked, this, [this] { emailSupport(); });
    cancelButton_ = new QPushButton(L("Cancel"));
    connect(cancelButton_, &QPushButton::clicked, this, [this] { closeWindow(); });
    sendButton_ = new QPushButton(L("Send Report"));
    sendButton_->setDefault(true);
    // The same button sends the report and, once it is sent, closes the window, so the state
    // decides what a click does.
    connect(sendButton_, &QPushButton::clicked, this, [this] {
        if (std::holds_alternative<Sent>(state_)) closeWindow();
        else send();
    });
    buttonRow->addWidget(emailSupportButton_);
    buttonRow->addStretch(1);
    buttonRow->addWidget(cancelButton_);
    buttonRow->addWidget(sendButton_);
    stack->addLayout(buttonRow);
    return content;
}

void BugReportWindowController::show() {
    DockPresence::setActivationPolicy(DockPresence::ActivationPolicy::regular);
    // A window already on screen keeps its place and is just brought forward.
    if (!QWidget::isVisible()) {
        // The size must be settled first, since centring uses it. On a 1920 by 1080 area starting
        // at 0,0 the centre is 959,539; a window of 520 by 700 has its own at 259,349, so it moves
        // to 700,190.
        adjustSize();
        if (const QScreen* screen = QApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    QWidget::show();
    raise();
    activateWindow();
    detailsView_->setFocus();
}

std::optional<QString> BugReportWindowController::inputProblem() const {
    // Counts characters as a reader sees them, after trimming: 5000 pass and 5001 do not. This
    // check comes first, so its message hides a bad address until the text is shortened.
    if (platform::graphemeCount(trimmed(detailsView_->toPlainText())) > BugReport::detailsLimit)
        return LF("The description is too long. Shorten it to %1$ld characters or fewer.", BugReport::detailsLimit);
    const QString email = trimmedOfSpaces(emailField_->text());
    // A blank address is fine. Blank details are no problem here either: canSend refuses them
    // without a message, so a fresh form shows no error.
    if (!email.isEmpty() && !BugReport::isValidEmail(email)) return L("Enter a valid email address, or leave it blank.");
    return std::nullopt;
}

bool BugReportWindowController::canSend() const {
    // Failed is allowed so that the person can try again with the same form. Sending is not, which
    // keeps one report from being posted twice.
    return client_.endpoint() && !trimmed(detailsView_->toPlainText()).isEmpty() && !inputProblem() &&
           (std::holds_alternative<Editing>(state_) || std::holds_alternative<Failed>(state_));
}

// Works everything out afresh from the state and the input, so it may be called at any time once
// the widgets exist. It sets no text in the two input fields, whose change signals call it, and so
// does not trigger itself.
void BugReportWindowController::render() {
    QString status;
    QColor colour = secondaryLabelColour();
    const std::optional<QString> problem = inputProblem();
    if (std::holds_alternative<Editing>(state_)) {
        if (problem) {
            status = *problem;
            colour = redColour();
        }
    } else if (std::holds_alternative<Sending>(state_)) {
        status = L("Sending…");
    } else if (const auto* sent = std::get_if<Sent>(&state_)) {
        status = LF("Thank you. Your report was sent. Reference: %1$@", sent->reference);
        colour = labelColour();
    } else if (const auto* failed = std::get_if<Failed>(&state_)) {
        // A problem with the input takes precedence over the last failure; once it is corrected,
        // the failure text shows again.
        status = problem.value_or(failed->message);
        colour = redColour();
    }
    statusLabel_->setText(status);
    setTextColour(statusLabel_, colour);

    const bool sending = std::holds_alternative<Sending>(state_);
    const bool sent = std::holds_alternative<Sent>(state_);
    // Without a way to send or to write, there is nothing to fill in.
    const bool cannotReport = !client_.endpoint() && !supportAddress_;
    const bool locked = sending || sent || cannotReport;
    spinner_->setVisible(sending);
    // While a report is being sent, and afterwards, the text is read-only but not greyed, so it
    // can still be read and copied. It is disabled only when there is no way to report.
    detailsView_->setReadOnly(locked);
    detailsView_->setEnabled(!cannotReport);
    emailField_->setEnabled(!locked);
    diagnosticsCheckbox_->setEnabled(!locked);
    if (translateCheckbox_) translateCheckbox_->setEnabled(!locked);
    attachCheckbox_->setEnabled(!locked && capture_.has_value());
    const bool failed = std::holds_alternative<Failed>(state_);
    // Offered after a failure, or from the start when there is no service to send to, but in both
    // cases only with a support address.
    emailSupportButton_->setVisible((failed || !client_.endpoint()) && supportAddress_.has_value());
    emailSupportButton_->setEnabled(!sending);
    // Cancel stays available while sending, where closing the window also cancels the request.
    cancelButton_->setVisible(!sent);
    sendButton_->setText(sent ? L("Close") : L("Send Report"));
    // In the Sent state this is the Close button, which must work although canSend is false by
    // then.
    sendButton_->setEnabled(sent || canSend());
}

void BugReportWindowController::setState(State state) {
    state_ = std::move(state);
    // The label must hold its new text before the alert below makes assistive technology read it.
    // Just the two outcomes are announced, not the progress.
    render();
    if (std::holds_alternative<Sent>(state_) || std::holds_alternative<Failed>(state_)) {
        QAccessibleEvent event(statusLabel_, QAccessible::Alert);
        QAccessible::updateAccessibility(&event);
    }
}

void BugReportWindowController::toggleColour(QPlainTextEdit* view, bool on) {
    setTextColour(view, on ? labelColour() : disabledTextColour());
}

void BugReportWindowController::send() {
    if (!canSend()) return;
    BugReport report;
    report.details = trimmed(detailsView_->toPlainText());
    if (const QString email = trimmedOfSpaces(emailField_->text()); !email.isEmpty()) report.email = email;
    // The version travels with the diagnostics, so clearing the box holds back both.
    if (diagnosticsCheckbox_->isChecked()) {
        report.diagnostics = diagnostics_.text();
        report.appVersion = diagnostics_.appVersion;
    }
    if (translateCheckbox_ && translateCheckbox_->isChecked()) report.translateDetails = translateDetails_;
    const bool attach = attachCheckbox_->isChecked() && capture_;
    // The state must change before anything is posted: the client may complete at once, and
    // applyResult ignores results that arrive in any other state. The form has been copied by now,
    // so locking it loses nothing.
    setState(Sending{});

    // The number in the token means nothing; its lifetime is what counts. Once this function
    // returns, the member is its one owner, so closing the window or starting another send makes
    // the weak copies expire.
    auto token = std::make_shared<int>(0);
    sendToken_ = token;
    std::weak_ptr<int> weakToken = token;
    const auto post = [this, weakToken](BugReport ready) {
        if (weakToken.expired()) return;
        // The reference is taken from the report now, because the answer does not carry it and the
        // report is gone by the time it arrives.
        sendCall_ = client_.send(ready, [this, weakToken, reference = ready.reference()](BugReportClient::Result result) {
            if (weakToken.expired()) return;
            applyResult(result ? State(Sent{reference})
                               : State(Failed{BugReportClient::message(result.error(), supportAddress_.has_value())}));
        });
    };
    if (!attach) {
        post(std::move(report));
        return;
    }
    // The attachment may need a JPEG of a large capture: made off the main thread. The token
    // lives as long as this window's send, so a live token means a live window.
    platform::globalAsync(
        [this, capture = *capture_, report = std::move(report), post, weakToken]() mutable {
            // Runs on a background thread, so it uses its own copies of the capture and report and
            // touches no widget or member of the window.
            std::optional<BugReportAttachment> attachment =
                BugReportAttachment::make(*capture.image(), capture.pngData(), BugReportAttachment::sizeLimit);
            // Returns to the main thread before the token, the state or the widgets are used.
            platform::mainAsync([this, attachment = std::move(attachment), report = std::move(report), post,
                                 weakToken]() mutable {
                // The window may have been closed while the image was being encoded; then nothing
                // is posted.
                if (weakToken.expired()) return;
                // The report is held back rather than sent without the picture the person asked
                // for. They can clear the box and send again from the Failed state.
                if (!attachment) {
                    applyResult(Failed{L("The current capture is too large to attach. Clear “Attach the current "
                                         "capture” to send without it.")});
                    return;
                }
                report.attachment = std::move(attachment);
                post(std::move(report));
            });
        },
        platform::QualityOfService::userInitiated);
}

void BugReportWindowController::applyResult(State result) {
    // A result counts only while a send is under way, so one that comes after the window was
    // closed cannot change the form.
    if (!std::holds_alternative<Sending>(state_)) return;
    // The call has done its work; letting go of it keeps a later close from cancelling a finished
    // request.
    sendCall_.reset();
    setState(std::move(result));
}

void BugReportWindowController::closeWindow() { close(); }

void BugReportWindowController::closeEvent(QCloseEvent* event) {
    // Cancelling covers a request already posted, and dropping the token covers an image still
    // being encoded, whose callback then finds it expired.
    if (sendCall_) sendCall_->cancel();
    sendCall_.reset();
    sendToken_.reset();
    // No answer will come for a cancelled send, so the state cannot stay at Sending. Sent and
    // Failed are left as they are.
    if (std::holds_alternative<Sending>(state_)) state_ = Editing{};
    event->accept();
    // Runs later, from a copy, so the owner can release this window in the callback without
    // destroying it inside its own close event.
    if (onClose) platform::mainAsync([callback = onClose] { callback(); });
}

void BugReportWindowController::emailSupport() {
    // Follows the same boxes as send, but a mailto: address carries text alone, so the capture is
    // left out. Neither canSend nor the address check applies here.
    const std::optional<QUrl> url = BugReport::supportMailURL(
        trimmed(detailsView_->toPlainText()),
        diagnosticsCheckbox_->isChecked() ? std::optional(diagnostics_.text()) : std::nullopt,
        translateCheckbox_ && translateCheckbox_->isChecked() ? translateDetails_ : std::nullopt, supportAddress_);
    if (url && openURL_) openURL_(*url);
}

void BugReportWindowController::openPrivacyPolicy() {
    if (privacyURL_ && openURL_) openURL_(*privacyURL_);
}

void BugReportWindowController::keyPressEvent(QKeyEvent* event) {
    // Enter on the number pad carries the keypad modifier, so it is accepted like the main key.
    // Other combinations go to the default handling.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Escape) {
            closeWindow();
            return;
        }
        // In the details view Return belongs to the text being typed. Elsewhere it presses the
        // button, and a click on a disabled button does nothing, so render's rules still hold.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !detailsView_->hasFocus()) {
            sendButton_->click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

} // namespace zentrope
