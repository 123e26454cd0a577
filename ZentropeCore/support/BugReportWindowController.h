#pragma once

#include "ActiveCapture.h"
#include "BugReportClient.h"
#include "BugReportDiagnostics.h"
#include "BugReportWindowControlling.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace zentrope {

// The "Report a Bug" window: the person describes the problem, may add a reply address, the
// diagnostics, the latest Translate details and the current capture, and sends the report;
// it then shows a reference to quote or why it failed, with "Email Support Instead".
class BugReportWindowController final : public QWidget, public BugReportWindowControlling {
public:
    struct Editing {
        bool operator==(const Editing&) const = default;
    };
    struct Sending {
        bool operator==(const Sending&) const = default;
    };
    struct Sent {
        QString reference;
        bool operator==(const Sent&) const = default;
    };
    struct Failed {
        QString message;
        bool operator==(const Failed&) const = default;
    };
    using State = std::variant<Sent, Failed, Editing, Sending>;

    BugReportWindowController(std::optional<ActiveCapture> capture, BugReportDiagnostics diagnostics,
                              BugReportClient client, std::optional<QString> translateDetails,
                              std::optional<QUrl> privacyURL, std::function<void(const QUrl&)> openURL,
                              std::optional<QString> supportAddress);
    ~BugReportWindowController() override;

    // The application's window: this moment's diagnostics, a client for the configured service
    // over HTTPS, the desktop's way of opening addresses and the configured support address.
    static std::shared_ptr<BugReportWindowController> make(const BugReportInputs& inputs);

    void show() override;
    bool isVisible() const override { return QWidget::isVisible(); }

    void send();
    void closeWindow();
    void emailSupport();
    void openPrivacyPolicy();

    const State& state() const { return state_; }
    std::optional<QString> inputProblem() const;
    bool canSend() const;

    // Controls, for tests and accessibility.
    QPlainTextEdit* detailsView() const { return detailsView_; }
    QLineEdit* emailField() const { return emailField_; }
    QCheckBox* diagnosticsCheckbox() const { return diagnosticsCheckbox_; }
    QCheckBox* attachCheckbox() const { return attachCheckbox_; }
    QCheckBox* translateCheckbox() const { return translateCheckbox_; }
    QLabel* statusLabel() const { return statusLabel_; }
    // Above the form, shown only when this build cannot send reports.
    QLabel* noticeLabel() const { return noticeLabel_; }
    QPushButton* sendButton() const { return sendButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QPushButton* emailSupportButton() const { return emailSupportButton_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildContent();
    void setState(State state);
    void render();
    void applyResult(State result);
    void toggleColour(QPlainTextEdit* view, bool on);

    std::optional<ActiveCapture> capture_;
    BugReportDiagnostics diagnostics_;
    BugReportClient client_;
    std::optional<QString> translateDetails_;
    std::optional<QUrl> privacyURL_;
    std::function<void(const QUrl&)> openURL_;
    std::optional<QString> supportAddress_;

    QPlainTextEdit* detailsView_ = nullptr;
    QLineEdit* emailField_ = nullptr;
    QCheckBox* diagnosticsCheckbox_ = nullptr;
    QPlainTextEdit* diagnosticsView_ = nullptr;
    QCheckBox* attachCheckbox_ = nullptr;
    QCheckBox* translateCheckbox_ = nullptr;
    QPlainTextEdit* translateView_ = nullptr;
    QLabel* thumbnail_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QLabel* noticeLabel_ = nullptr;
    QProgressBar* spinner_ = nullptr;
    QPushButton* sendButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* emailSupportButton_ = nullptr;

    State state_ = Editing{};
    // The send in flight: the request, and a token whose reset drops a pending attachment.
    std::shared_ptr<platform::HttpCall> sendCall_;
    std::shared_ptr<int> sendToken_;
    bool closing_ = false;
};

} // namespace zentrope
