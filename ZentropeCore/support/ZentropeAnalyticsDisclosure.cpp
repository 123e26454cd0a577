/*
 * Puts the analytics question to the user and passes the answer on. showIfNeeded checks that a
 * question is due, builds the window on the stack and blocks in runModal until the window ends,
 * then hands the result to setEnabled. Inside the window both answers go through decide, which
 * records the choice before closing, so runModal reads the recorded action and not the dialog's
 * result code. The choice starts as decline, so a window that ends without an answer counts as a
 * refusal.
 */
#include "ZentropeAnalyticsDisclosure.h"

#include "ZentropeAnalytics.h"
#include "ZentropeConfiguration.h"
#include "ZentropeLocalisation.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentrope {

namespace ZentropeAnalyticsDisclosure {

// Built on the first call and then returned by reference, so the wording stays as L gave it at
// that moment.
const QString& choiceMessage() {
    static const QString text = L("Analytics is optional and off by default.") + u' ' +
                                L("You can change it at any time in Preferences > Analytics.");
    return text;
}

const QString& message() {
    // One single string for L, paragraphs parted by blank lines. It describes what
    // ZentropeAnalytics does (hourly sending; feature, count and UTC month; pending counts dropped
    // when switched off), so a change there needs a matching change here.
    static const QString text = L(
        "If you opt in, Zentrope sends hourly feature-use counts to PostHog's EU hosting. These counts help us improve "
        "Zentrope and build features around how people use the app.\n\nReports contain the feature, number of uses and "
        "UTC month, with one identifier shared by everyone.\n\nCaptured pixels, recognised text, filenames, URLs and "
        "email addresses are not sent. PostHog receives your IP address when handling the request. Provider processing "
        "and retention still apply, so this does not guarantee anonymity.\n\nTurning analytics off stops counting, "
        "discards pending counts and cancels delivery. A request already sent may finish. Counts stay in memory and "
        "are lost when you quit or delivery fails. Previously sent reports remain covered by our Privacy Policy and "
        "your data-protection rights.");
    return text;
}

void showIfNeeded(ZentropeAnalytics& analytics, const std::function<void(const QUrl&)>& openURL) {
    if (!analytics.isConfigured()) return;
    if (!analytics.needsDisclosure()) return;
    // When this yields no address, the window is built without its privacy button.
    const std::optional<QUrl> privacy =
        ZentropeConfiguration::httpsURL(ZentropeConfiguration::privacyURLInfoKey, analytics.info());
    ZentropeAnalyticsDisclosureController controller(privacy, openURL);
    // Both answers are stored. "Not now" becomes an explicit false, which differs from having no
    // answer and so keeps the question from coming back.
    analytics.setEnabled(controller.runModal());
}

} // namespace ZentropeAnalyticsDisclosure

ZentropeAnalyticsDisclosureController::ZentropeAnalyticsDisclosureController(std::optional<QUrl> privacyPolicyURL,
                                                                             std::function<void(const QUrl&)> openURL)
    : privacyPolicyURL_(std::move(privacyPolicyURL)), openURL_(std::move(openURL)) {
    // Titled only: no close, minimise or resize control, so only the two buttons end it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(L("Zentrope privacy and analytics"));
    setModal(true);
    setAutoFillBackground(true);

    // The widgets are created without a parent; the dialog takes ownership once their rows are
    // added to the layout installed on it below.
    auto* icon = new QLabel;
    icon->setFixedSize(56, 56);
    const QIcon appIcon = QApplication::windowIcon().isNull() ? QIcon::fromTheme(ZentropeConfiguration::bundleIdentifier)
                                                              : QApplication::windowIcon();
    icon->setPixmap(appIcon.pixmap(56, 56));
    icon->setAlignment(Qt::AlignTop);

    auto* heading = new QLabel(L("Zentrope privacy and analytics"));
    QFont headingFont = heading->font();
    headingFont.setPixelSize(15);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    heading->setWordWrap(true);
    auto* body = new QLabel(ZentropeAnalyticsDisclosure::choiceMessage() + QStringLiteral("\n\n") +
                            ZentropeAnalyticsDisclosure::message());
    QFont bodyFont = body->font();
    bodyFont.setPixelSize(13);
    body->setFont(bodyFont);
    body->setWordWrap(true);
    // Fills the fixed window width exactly: 22 margin + 56 icon + 16 gap + 424 text + 22 margin =
    // 540. Change one of these and the others have to follow.
    body->setFixedWidth(424);
    body->setObjectName("disclosureMessage");

    auto* textColumn = new QVBoxLayout;
    textColumn->setSpacing(10);
    textColumn->addWidget(heading);
    textColumn->addWidget(body);
    auto* topRow = new QHBoxLayout;
    topRow->setSpacing(16);
    topRow->addWidget(icon, 0, Qt::AlignTop);
    topRow->addLayout(textColumn, 1);

    auto* separator = new QFrame;
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);

    declineButton_ = new QPushButton(L("Not now"));
    allowButton_ = new QPushButton(L("Allow analytics"));
    // "Not now" is the default button. The other buttons turn autoDefault off, because otherwise
    // giving them focus would make them the default in its place.
    declineButton_->setDefault(true);
    declineButton_->setAutoDefault(true);
    allowButton_->setAutoDefault(false);
    QObject::connect(declineButton_, &QPushButton::clicked, this, [this] { declineClicked(); });
    QObject::connect(allowButton_, &QPushButton::clicked, this, [this] { allowClicked(); });
    auto* buttonRow = new QHBoxLayout;
    // Without an address privacyButton_ stays null, so users of privacyButton() must check it.
    if (privacyPolicyURL_) {
        privacyButton_ = new QPushButton(L("Privacy policy"));
        privacyButton_->setAutoDefault(false);
        QObject::connect(privacyButton_, &QPushButton::clicked, this, [this] { privacyPolicyClicked(); });
        buttonRow->addWidget(privacyButton_);
        buttonRow->addSpacing(16);
    }
    buttonRow->addStretch(1);
    buttonRow->addWidget(allowButton_);
    buttonRow->addSpacing(10 - buttonRow->spacing());
    buttonRow->addWidget(declineButton_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 22, 22, 18);
    // No automatic spacing here, so the gaps around the separator are just the 18 and 14 added by
    // hand.
    layout->setSpacing(0);
    layout->addLayout(topRow);
    layout->addSpacing(18);
    layout->addWidget(separator);
    layout->addSpacing(14);
    layout->addLayout(buttonRow);
    setFixedWidth(540);
    adjustSize();
    // The height follows the wrapped text but never drops below 280: a hint of 250 gives 280, a
    // hint of 410 stays 410.
    setFixedHeight(std::max(280, sizeHint().height()));
}

bool ZentropeAnalyticsDisclosureController::runModal() {
    declineButton_->setFocus();
    exec();
    hide();
    return selectedAction_ == Action::allow;
}

// The action is stored before onDecision runs, so a callback that reads selectedAction() sees the
// new value. accept() is used for both answers and only on a visible window; calling a click
// method on a hidden one just records the choice and notifies.
void ZentropeAnalyticsDisclosureController::decide(Action action) {
    selectedAction_ = action;
    if (onDecision) onDecision(action);
    if (isVisible()) accept();
}

void ZentropeAnalyticsDisclosureController::declineClicked() { decide(Action::decline); }
void ZentropeAnalyticsDisclosureController::allowClicked() { decide(Action::allow); }

void ZentropeAnalyticsDisclosureController::privacyPolicyClicked() {
    // An empty std::function would throw when called, hence the second test.
    if (privacyPolicyURL_ && openURL_) openURL_(*privacyPolicyURL_);
}

void ZentropeAnalyticsDisclosureController::keyPressEvent(QKeyEvent* event) {
    // No way out but an answer: Escape does not close the window, Return is "Not now".
    if (event->key() == Qt::Key_Escape) return;
    // Enter on the keypad carries a keypad modifier and so misses this test; QDialog then presses
    // the default button, which is "Not now" as well.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        declineClicked();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace zentrope
