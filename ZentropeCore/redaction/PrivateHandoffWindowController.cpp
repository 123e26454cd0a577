#include "PrivateHandoffWindowController.h"

#include "ImagePasteboardWriter.h"
#include "PreviewToast.h"
#include "PrivateHandoffRenderer.h"
#include "ZentropeLocalisation.h"
#include "ZentropePreferencesStore.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace zentrope {

namespace {

// The review window tells its controller when the title bar closes it.
class ReviewWindow final : public QWidget {
public:
    std::function<void()> onClose;

protected:
    void closeEvent(QCloseEvent* event) override {
        event->accept();
        if (onClose) onClose();
    }
};

} // namespace

PrivateHandoffWindowController::PrivateHandoffWindowController(ActiveCapture capture, PrivateHandoffDetection detection,
                                                               RedactionStyle style)
    : capture_(std::move(capture)), detection_(std::move(detection)), style_(style) {
    auto* window = new ReviewWindow;
    window->onClose = [this] { close(); };
    window_ = window;
    window->setWindowTitle(L(QStringLiteral("Private Handoff")));
    window->setMinimumSize(760, 540);
    preview_ = new QLabel;
    preview_->setAlignment(Qt::AlignCenter);
    preview_->setMinimumSize(420, 420);
    status_ = new QLabel;
    status_->setWordWrap(true);
    listTitle_ = new QLabel;
    QFont titleFont = listTitle_->font();
    titleFont.setBold(true);
    listTitle_->setFont(titleFont);
    auto* rowsHolder = new QWidget;
    rows_ = new QVBoxLayout(rowsHolder);
    rows_->setAlignment(Qt::AlignTop);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setWidget(rowsHolder);
    acknowledge_ = new QCheckBox(L(QStringLiteral("I inspected the image and am ready to copy.")));
    QObject::connect(acknowledge_, &QCheckBox::toggled, [this](bool on) {
        if (state_) state_->acknowledgeReview(on);
        refresh();
    });
    retryButton_ = new QPushButton(L(QStringLiteral("Retry")));
    QObject::connect(retryButton_, &QPushButton::clicked, [this] { startScan(); });
    copyButton_ = new QPushButton(L(QStringLiteral("Copy")));
    copyButton_->setDefault(true);
    QObject::connect(copyButton_, &QPushButton::clicked, [this] { copyReviewedOutput(); });
    for (const QKeySequence key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)})
        QObject::connect(new QShortcut(key, window), &QShortcut::activated, [this] { copyReviewedOutput(); });
    auto* side = new QVBoxLayout;
    side->addWidget(status_);
    side->addWidget(listTitle_);
    side->addWidget(scroll, 1);
    side->addWidget(acknowledge_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(retryButton_);
    buttons->addStretch();
    buttons->addWidget(copyButton_);
    side->addLayout(buttons);
    auto* layout = new QHBoxLayout(window);
    layout->addWidget(preview_, 3);
    layout->addLayout(side, 2);
    window->resize(960, 600);
}

PrivateHandoffWindowController::~PrivateHandoffWindowController() {
    scanner_.cancel();
    if (window_) window_->deleteLater();
}

void PrivateHandoffWindowController::showReview() {
    showWindow();
    startScan();
}

void PrivateHandoffWindowController::showWindow() {
    if (!window_) return;
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void PrivateHandoffWindowController::close() {
    if (closed_) return;
    closed_ = true;
    scanner_.cancel();
    state_.reset();
    if (window_) window_->hide();
    if (onClose) onClose();
}

void PrivateHandoffWindowController::startScan() {
    state_.reset();
    status_->setText(L(QStringLiteral("Scanning on this Mac…")));
    listTitle_->setText(L(QStringLiteral("Review suggestions")));
    rebuildList();
    refresh();
    const QString language = ZentropePreferencesStore::standard().ocrLanguage();
    scanner_.scan(capture_.image(), language, detection_, [this](PrivateHandoffScanner::Result result) { finishScan(result); });
}

void PrivateHandoffWindowController::finishScan(const PrivateHandoffScanner::Result& result) {
    if (!result) {
        status_->setText(result.error().errorDescription());
        listTitle_->setText(L(QStringLiteral("Scan unavailable")));
        rebuildList();
        refresh();
        return;
    }
    state_.emplace(*result);
    status_->setText(result->empty() ? L(QStringLiteral("Nothing sensitive was found. Check the image before copying."))
                                     : L(QStringLiteral("Accept each finding to redact it, or reject it to keep it visible.")));
    listTitle_->setText(LF(QStringLiteral("Review suggestions (%1$ld)"), qlonglong(result->size())));
    rebuildList();
    refresh();
}

void PrivateHandoffWindowController::rebuildList() {
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    if (!state_) return;
    for (const PrivateHandoffSuggestion& suggestion : state_->suggestions) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("suggestion-%1").arg(suggestion.id));
        auto* layout = new QHBoxLayout(row);
        auto* text = new QLabel(suggestion.title() + u'\n' + suggestion.displayText());
        auto* accept = new QPushButton(L(QStringLiteral("Accept")));
        auto* reject = new QPushButton(L(QStringLiteral("Reject")));
        accept->setObjectName(QStringLiteral("accept"));
        reject->setObjectName(QStringLiteral("reject"));
        accept->setCheckable(true);
        reject->setCheckable(true);
        accept->setAutoDefault(false);
        reject->setAutoDefault(false);
        const int id = suggestion.id;
        QObject::connect(accept, &QPushButton::clicked, [this, id] { decide(id, PrivateHandoffDecision::accepted); });
        QObject::connect(reject, &QPushButton::clicked, [this, id] { decide(id, PrivateHandoffDecision::rejected); });
        layout->addWidget(text, 1);
        layout->addWidget(accept);
        layout->addWidget(reject);
        rows_->addWidget(row);
    }
}

void PrivateHandoffWindowController::decide(int id, PrivateHandoffDecision decision) {
    if (!state_) return;
    for (const PrivateHandoffSuggestion& suggestion : state_->suggestions)
        if (suggestion.id == id) state_->setDecision(decision, suggestion);
    refresh();
}

void PrivateHandoffWindowController::refresh() {
    const bool found = state_ && !state_->suggestions.empty();
    acknowledge_->setVisible(state_ && state_->suggestions.empty());
    retryButton_->setVisible(!state_ && listTitle_->text() == L(QStringLiteral("Scan unavailable")));
    copyButton_->setEnabled(state_ && state_->canCopy());
    if (found) {
        for (const PrivateHandoffSuggestion& suggestion : state_->suggestions) {
            QWidget* row = rows_->parentWidget()->findChild<QWidget*>(QStringLiteral("suggestion-%1").arg(suggestion.id));
            if (!row) continue;
            const auto decision = state_->decision(suggestion);
            row->findChild<QPushButton*>(QStringLiteral("accept"))->setChecked(decision == PrivateHandoffDecision::accepted);
            row->findChild<QPushButton*>(QStringLiteral("reject"))->setChecked(decision == PrivateHandoffDecision::rejected);
        }
    }
    const ImageRef shown = state_ ? PrivateHandoffRenderer::render(capture_.image(), state_->suggestions, state_->decisions, style_)
                                  : capture_.image();
    if (shown && !shown->isNull())
        preview_->setPixmap(QPixmap::fromImage(*shown).scaled(preview_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void PrivateHandoffWindowController::copyReviewedOutput() {
    if (!state_ || !state_->canCopy()) return;
    const std::optional<QByteArray> png =
        PrivateHandoffRenderer::pngData(capture_.image(), state_->suggestions, state_->decisions, style_);
    if (!png) return showToast(L(QStringLiteral("Could not prepare reviewed output")));
    ImagePasteboardWriter::copy(*png, clipboard ? *clipboard : platform::Clipboard::general());
    showToast(L(QStringLiteral("Reviewed output copied")));
    close();
}

void PrivateHandoffWindowController::showToast(const QString& text) { PreviewToast::show(text, 1.1); }

} // namespace zentrope
