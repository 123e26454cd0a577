/*
 * Drives the report window through its real controls while a fake transport records each request
 * and plays the service. A test builds a Window, fills in the form, sends by key or by call, reads
 * the recorded body and then hands back a response with answer(). What the person would see is
 * checked last: the state, the status text and which buttons are offered. A request has to be
 * recorded before it can be answered, and with a capture attached that happens some time after
 * send().
 */
#include "BugReportWindowController.h"
#include "FakeHttpTransport.h"

#include <QCheckBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace zentrope;

namespace {

// Fixed diagnostics, so their effect can be recognised later: "1.0" returns as app_version in the
// request and as "Zentrope: 1.0" in the support mail.
BugReportDiagnostics facts() {
    return {"1.0", false, "Debian", "x86_64", "en", {"1920×1080 @1x"}, true, true, "tinyPreview"};
}

// Owns everything one test needs. The controller is declared last and so destroyed first, while
// the transport and the list of opened addresses still exist. Its open callback holds this
// Window's address, so a Window must stay where it was built.
struct Window {
    std::shared_ptr<platform::FakeHttpTransport> transport = std::make_shared<platform::FakeHttpTransport>();
    std::vector<QUrl> opened;
    std::unique_ptr<BugReportWindowController> controller;

    // The defaults describe a build that can send and has a support address, with no capture and
    // no translation run. Each test passes just what differs.
    explicit Window(std::optional<ActiveCapture> capture = std::nullopt, bool configured = true,
                    std::optional<QString> trail = std::nullopt,
                    std::optional<QString> supportAddress = QString("help@zentrope.test")) {
        // A client without an endpoint is what makes a build count as unconfigured.
        controller = std::make_unique<BugReportWindowController>(
            std::move(capture), facts(),
            BugReportClient(configured ? std::optional(QUrl("https://bugs.test/bug-report")) : std::nullopt, transport),
            std::move(trail), QUrl("https://zentrope.test/privacy"), [this](const QUrl& url) { opened.push_back(url); },
            std::move(supportAddress));
    }
    // at() throws for a request that was not made, so the test fails there instead of reading past
    // the list.
    QJsonObject sentBody(std::size_t index = 0) const {
        return QJsonDocument::fromJson(transport->requests.at(index).request.body).object();
    }
};

} // namespace

TEST(BugReportWindow, SendIsEnabledOnlyForAValidDescriptionAndAddress) {
    Window w;
    auto& c = *w.controller;
    EXPECT_FALSE(c.sendButton()->isEnabled());
    // An empty or blank description disables Send without a complaint; a message appears once
    // there is text to object to.
    EXPECT_TRUE(c.statusLabel()->text().isEmpty());
    c.detailsView()->setPlainText("  \n\n ");
    EXPECT_FALSE(c.sendButton()->isEnabled());
    EXPECT_TRUE(c.statusLabel()->text().isEmpty());
    // One character over the limit of 5,000.
    c.detailsView()->setPlainText(QString(5001, u'x'));
    EXPECT_FALSE(c.sendButton()->isEnabled());
    EXPECT_EQ(c.statusLabel()->text(), "The description is too long. Shorten it to 5,000 characters or fewer.");
    c.detailsView()->setPlainText("The capture was black.");
    c.emailField()->setText("jane@example");
    EXPECT_EQ(c.statusLabel()->text(), "Enter a valid email address, or leave it blank.");
    EXPECT_FALSE(c.sendButton()->isEnabled());
    // Spaces around the address are ignored when it is checked, and the next test shows that they
    // are not sent either.
    c.emailField()->setText("  jane@example.com  ");
    EXPECT_TRUE(c.sendButton()->isEnabled());
    // The window has not been shown, so isVisible() would be false for every control.
    // isVisibleTo(&c) asks whether the button would appear if the window did.
    EXPECT_FALSE(c.emailSupportButton()->isVisibleTo(&c));
    EXPECT_FALSE(c.translateCheckbox()); // no translation ran
    // The two extras differ when there is nothing to offer: the translate box is not created at
    // all, while the capture box stays, disabled and with a text that says why.
    EXPECT_FALSE(c.attachCheckbox()->isEnabled());
    EXPECT_EQ(c.attachCheckbox()->text(), "No current capture to attach");
}

TEST(BugReportWindow, SendingThenSentShowsTheReferenceAndCloseReplacesSend) {
    Window w;
    auto& c = *w.controller;
    c.detailsView()->setPlainText("  It crashed.\n");
    c.emailField()->setText(" jane@example.com ");
    c.diagnosticsCheckbox()->setChecked(false);
    // Return pressed on the window itself sends. Without an attachment the request is recorded
    // before the key press returns, so no waiting is needed.
    QTest::keyClick(&c, Qt::Key_Return);
    ASSERT_EQ(w.transport->requests.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<BugReportWindowController::Sending>(c.state()));
    EXPECT_EQ(c.statusLabel()->text(), "Sending…");
    EXPECT_FALSE(c.sendButton()->isEnabled());
    const QJsonObject body = w.sentBody();
    EXPECT_EQ(body["description"].toString(), "It crashed.");
    EXPECT_EQ(body["email"].toString(), "jane@example.com");
    EXPECT_FALSE(body.contains("diagnostics"));
    // The version goes with the diagnostics: clearing that one box keeps both out of the request.
    EXPECT_FALSE(body.contains("app_version"));

    w.transport->answer(platform::HttpResponse{200, R"({"ok":true})"});
    // The reference is derived from the id in the request, so the number a person quotes leads
    // back to the report the service received.
    const QString reference = "ZT-" + body["id"].toString().left(8).toUpper();
    EXPECT_EQ(c.state(), BugReportWindowController::State(BugReportWindowController::Sent{reference}));
    EXPECT_EQ(c.statusLabel()->text(), "Thank you. Your report was sent. Reference: " + reference);
    EXPECT_FALSE(c.cancelButton()->isVisibleTo(&c));
    EXPECT_EQ(c.sendButton()->text(), "Close");
    bool closed = false;
    // onClose may run after the window is already hidden, so the test lets the event loop turn
    // until the flag is set.
    c.onClose = [&] { closed = true; };
    c.show();
    QTest::keyClick(&c, Qt::Key_Return);
    EXPECT_FALSE(c.isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed; }));
}

TEST(BugReportWindow, AFailureOffersEmailAndEverySendIsANewReport) {
    Window w(std::nullopt, true, QString("Latest Translate run:\nstage"));
    auto& c = *w.controller;
    c.detailsView()->setPlainText("Broken");
    ASSERT_TRUE(c.translateCheckbox());
    c.translateCheckbox()->setChecked(true);
    c.send();
    w.transport->answer(platform::HttpResponse{429, {}});
    EXPECT_EQ(c.statusLabel()->text(), "Too many reports were sent from this network. Wait a minute, then try again.");
    EXPECT_TRUE(c.emailSupportButton()->isVisibleTo(&c));
    EXPECT_TRUE(c.sendButton()->isEnabled());
    c.send();
    ASSERT_EQ(w.transport->requests.size(), 2u);
    // A second send after a failure carries a new id, while the text and the ticked boxes are kept
    // from the first attempt.
    EXPECT_NE(w.sentBody(0)["id"], w.sentBody(1)["id"]);
    EXPECT_EQ(w.sentBody(1)["translate_details"].toString(), "Latest Translate run:\nstage");
    // The diagnostics box was not touched here, so it starts out ticked.
    EXPECT_TRUE(w.sentBody(1).contains("diagnostics"));
    EXPECT_EQ(w.sentBody(1)["app_version"].toString(), "1.0");
    w.transport->answer(std::unexpected(platform::HttpFailure{"offline"}));
    c.emailSupport();
    ASSERT_EQ(w.opened.size(), 1u);
    // Comparing 90 characters covers the address, the subject, the description and the start of
    // the first diagnostics line. The remaining diagnostics follow in the real link.
    EXPECT_EQ(w.opened[0].toString(QUrl::FullyEncoded).left(90).toStdString(), QString("mailto:help@zentrope.test?subject=Zentrope%20bug%20report&body=Broken%0A%0AZentrope%3A%201.0").left(90).toStdString());
}

TEST(BugReportWindow, UnconfiguredBuildsSayTheyCannotSendAndOfferEmailAtOnce) {
    Window w(std::nullopt, false);
    auto& c = *w.controller;
    EXPECT_TRUE(c.noticeLabel()->isVisibleTo(&c)) << "said before the form is filled";
    EXPECT_EQ(c.noticeLabel()->text(), "This build of Zentrope cannot send reports. Email support instead.");
    c.detailsView()->setPlainText("Broken");
    EXPECT_FALSE(c.sendButton()->isEnabled());
    EXPECT_TRUE(c.emailSupportButton()->isVisibleTo(&c));
    // The form stays open although nothing can be sent, since the description typed here goes into
    // the support mail.
    EXPECT_TRUE(c.detailsView()->isEnabled());
}

// Nowhere to send and no address to write to: the window says so at once, offers no e-mail
// and leaves nothing to fill in.
TEST(BugReportWindow, WithoutASupportAddressNoTextPointsToEmail) {
    Window unconfigured(std::nullopt, false, std::nullopt, std::nullopt);
    auto& c = *unconfigured.controller;
    EXPECT_TRUE(c.noticeLabel()->isVisibleTo(&c));
    EXPECT_EQ(c.noticeLabel()->text(), "This build of Zentrope cannot send reports.");
    EXPECT_FALSE(c.emailSupportButton()->isVisibleTo(&c));
    EXPECT_FALSE(c.detailsView()->isEnabled());
    EXPECT_FALSE(c.emailField()->isEnabled());
    EXPECT_FALSE(c.sendButton()->isEnabled());
    // Looks through every label in the window, so a new text that mentions email is caught too.
    // Hidden labels may still contain the word.
    for (const QLabel* label : c.findChildren<QLabel*>())
        EXPECT_FALSE(label->isVisibleTo(&c) && label->text().contains("email", Qt::CaseInsensitive))
            << label->text().toStdString();

    Window configured(std::nullopt, true, std::nullopt, std::nullopt);
    auto& d = *configured.controller;
    EXPECT_FALSE(d.noticeLabel()->isVisibleTo(&d));
    d.detailsView()->setPlainText("Broken");
    d.send();
    configured.transport->answer(std::unexpected(platform::HttpFailure{"offline"}));
    EXPECT_EQ(d.statusLabel()->text(), "The report could not be sent. Check your connection, then try again.");
    // A failure leaves the form ready, so the same text can be sent again at once.
    d.send();
    configured.transport->answer(platform::HttpResponse{400, {}});
    EXPECT_EQ(d.statusLabel()->text(), "The report was not accepted. Check what you entered, then try again.");
    EXPECT_FALSE(d.emailSupportButton()->isVisibleTo(&d));
}

TEST(BugReportWindow, ClosingWhileSendingCancelsAndALateAnswerChangesNothing) {
    QImage image(40, 30, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::red);
    Window w(ActiveCapture(makeImageRef(image)));
    auto& c = *w.controller;
    c.show();
    c.detailsView()->setPlainText("Broken");
    ASSERT_TRUE(c.attachCheckbox()->isEnabled());
    c.attachCheckbox()->setChecked(true);
    c.send();
    // With a capture attached the request is not made within send(), so the event loop has to run
    // until it appears.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.transport->requests.empty(); }));
    EXPECT_EQ(w.sentBody()["attachment"].toObject()["content_type"].toString(), "image/png");
    QTest::keyClick(&c, Qt::Key_Escape);
    EXPECT_FALSE(c.isVisible());
    // The answer comes after Escape has closed the window. If it were still applied, the state
    // would turn to Sent.
    w.transport->answer(platform::HttpResponse{200, R"({"ok":true})"});
    EXPECT_FALSE(std::holds_alternative<BugReportWindowController::Sent>(c.state()));
}
