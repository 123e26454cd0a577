/*
 * Arranges the board's controls around a scrolling card list and turns clicks into callbacks,
 * keeping no copy of the board itself. The owner calls update with the board and the collecting
 * state, which rebuilds the rows, refreshes texts and enabled states and lays the controls out
 * again. Clicks and caption edits leave through the callbacks, and the view shows their effect on
 * the board's state at the next update. Icons are pixmaps in the current label colour, so they are
 * made again when the appearance changes, from the symbol name stored on each push button.
 */
#include "HandoffBoardView.h"

#include "Appearance.h"
#include "EditorDragButton.h"
#include "HandoffBoardCardsView.h"
#include "NamedColor.h"
#include "ShortcutText.h"
#include "SymbolImage.h"
#include "ZentropeLocalisation.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace zentrope {
namespace {

QString withKey(const QString& text, const QString& key) { return LF("%1$@ (%2$@)", text, key); }

} // namespace

HandoffBoardView::HandoffBoardView(QWidget* parent)
    : QWidget(parent), titleLabel_(new QLabel(L("Handoff Board"), this)), statusLabel_(new QLabel(this)),
      collectButton_(makeButton(L("Stop collecting"), QStringLiteral("stop.circle"), QString())),
      scrollArea_(new QScrollArea(this)), cardsView_(new HandoffBoardCardsView),
      copyButton_(makeButton(L("Copy PNG"), QStringLiteral("doc.on.doc"), withKey(L("Copy PNG"), ctrlShortcutText(QLatin1Char('c'))))),
      saveButton_(makeButton(L("Save PNG"), QStringLiteral("square.and.arrow.down"),
                             withKey(L("Save PNG"), ctrlShortcutText(QLatin1Char('s'))))),
      dragButton_(new EditorDragButton(QStringLiteral("hand.draw"), L("Drag PNG"), 16, this)),
      guideButton_(makeButton(L("Export Guide"), QStringLiteral("list.number"),
                              withKey(L("Export the Board as a numbered guide: a PDF or a web page"),
                                      ctrlShortcutText(QLatin1Char('e'))))),
      discardButton_(makeButton(L("Discard"), QStringLiteral("trash"), QString())) {
    setObjectName(QStringLiteral("handoffBoard.content"));
    setAutoFillBackground(true);
    QFont titleFont = titleLabel_->font();
    titleFont.setPixelSize(20);
    titleFont.setWeight(QFont::DemiBold);
    titleLabel_->setFont(titleFont);
    QFont statusFont = statusLabel_->font();
    statusFont.setPixelSize(12);
    statusLabel_->setFont(statusFont);
    statusLabel_->setObjectName(QStringLiteral("handoffBoard.status"));
    dragButton_->setText(L("Drag PNG"));
    dragButton_->setToolTip(L("Drag the flattened Handoff Board"));
    dragButton_->setAccessibleName(L("Drag PNG"));
    dragButton_->setObjectName(QStringLiteral("handoffBoard.drag"));
    // The scroll area takes ownership of the cards view here, which is why that was created
    // without a parent.
    scrollArea_->setWidget(cardsView_);
    // The cards view follows the viewport's width, while its equal minimum and maximum heights
    // keep it as tall as its rows.
    scrollArea_->setWidgetResizable(true);
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollArea_->viewport()->setAutoFillBackground(false);
    cardsView_->setAutoFillBackground(false);

    QObject::connect(collectButton_, &QPushButton::clicked, this, [this] {
        // Passes the state being asked for and leaves isCollecting_ alone; the button changes only
        // once update is called with the new state.
        if (onCollectingChanged) onCollectingChanged(!isCollecting_);
    });
    QObject::connect(copyButton_, &QPushButton::clicked, this, [this] {
        // The callback may drop the view's owner, which clears it meanwhile.
        if (const std::function<void()> callback = onCopy) callback();
    });
    QObject::connect(saveButton_, &QPushButton::clicked, this, [this] {
        // The callback may drop the view's owner, which clears it meanwhile.
        if (const std::function<void()> callback = onSave) callback();
    });
    QObject::connect(guideButton_, &QPushButton::clicked, this, [this] {
        // The callback may drop the view's owner, which clears it meanwhile.
        if (const std::function<void()> callback = onExportGuide) callback();
    });
    QObject::connect(discardButton_, &QPushButton::clicked, this, [this] {
        // The callback may drop the view's owner, which clears it meanwhile.
        if (const std::function<void()> callback = onDiscard) callback();
    });
    QObject::connect(&platform::Appearance::current(), &platform::Appearance::changed, this, [this] { applyColors(); });
    // Gives the buttons their first icons, since makeButton only stores the symbol's name.
    applyColors();
}

// The object name is made from the first symbol and stays: the collect button remains
// handoffBoard.stop.circle even while it shows play.circle.
QPushButton* HandoffBoardView::makeButton(const QString& title, const QString& symbol, const QString& toolTip) {
    auto* button = new QPushButton(title, this);
    button->setObjectName(QStringLiteral("handoffBoard.") + symbol);
    button->setToolTip(toolTip);
    button->setProperty("symbol", symbol);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// Stores the name before drawing, so that applyColors can later repeat the icon in new colours. An
// unknown symbol leaves the button with its text and no icon.
void HandoffBoardView::setSymbol(QPushButton* button, const QString& symbol) {
    button->setProperty("symbol", symbol);
    const std::optional<SymbolImage> image = SymbolImage::named(symbol, button->text());
    button->setIcon(image ? QIcon(image->pixmap(16, namedColor(NamedColor::label), devicePixelRatioF())) : QIcon());
}

void HandoffBoardView::applyColors() {
    QPalette colors = palette();
    colors.setColor(QPalette::Window, namedColor(NamedColor::windowBackground));
    colors.setColor(QPalette::WindowText, namedColor(NamedColor::label));
    setPalette(colors);
    QPalette secondary = statusLabel_->palette();
    secondary.setColor(QPalette::WindowText, namedColor(NamedColor::secondaryLabel));
    statusLabel_->setPalette(secondary);
    // Reading the name back from the property keeps the collect button's current symbol, whether
    // stop or play.
    for (QPushButton* button : {collectButton_, copyButton_, saveButton_, guideButton_, discardButton_})
        setSymbol(button, button->property("symbol").toString());
}

void HandoffBoardView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) applyColors();
    QWidget::changeEvent(event);
}

void HandoffBoardView::setPngDataProvider(std::function<std::optional<QByteArray>()> provider) {
    dragButton_->pngDataProvider = std::move(provider);
}

void HandoffBoardView::setOnDragCompleted(std::function<void()> completed) {
    dragButton_->onDragCompleted = std::move(completed);
}

// Missing is what the board still lacks to reach the minimum: with a minimum of 2, one card gives
// 1 and asks for one more, while two or more give zero or less and choose the shorter text. The 6
// is part of the localised text and is not taken from maximumCardCount.
QString HandoffBoardView::statusText(int count, bool isCollecting) {
    const int missing = HandoffBoard::minimumCardCount - count;
    if (isCollecting) {
        return missing > 0 ? LF("Collecting %1$ld of 6 · add at least %2$ld more", count, missing)
                           : LF("Collecting %1$ld of 6", count);
    }
    return missing > 0 ? LF("%1$ld captures · add at least %2$ld more", count, missing)
                       : LF("%1$ld captures · ready to export", count);
}

void HandoffBoardView::update(const HandoffBoard& board, bool isCollecting) {
    isCollecting_ = isCollecting;
    // The index is the card's position at this reload, so a change in the cards' order needs
    // another update before further edits. The rows are new widgets afterwards: calling this
    // during typing takes the focus from the field in use. The weak pointer turns a late edit into
    // nothing once the view is gone.
    cardsView_->reload(board.cards(), [weak = QPointer<HandoffBoardView>(this)](int index, const QString& caption) {
        if (weak && weak->onCaptionChanged) weak->onCaptionChanged(index, caption);
    });
    const int n = int(board.cards().size());
    statusLabel_->setText(statusText(n, isCollecting));
    collectButton_->setText(isCollecting ? L("Stop collecting") : L("Continue collecting"));
    setSymbol(collectButton_, isCollecting ? QStringLiteral("stop.circle") : QStringLiteral("play.circle"));
    // A full board disables the button in both states, as there is nothing left to collect.
    collectButton_->setEnabled(n < HandoffBoard::maximumCardCount);
    for (QWidget* button : std::initializer_list<QWidget*>{copyButton_, saveButton_, dragButton_, guideButton_})
        button->setEnabled(board.canExport());
    discardButton_->setEnabled(true);
    // The collect button's new title can change its width, and it is aligned to the right edge, so
    // it must be placed again even though the view kept its size. The handler ignores its event,
    // which makes null acceptable.
    resizeEvent(nullptr);
}

void HandoffBoardView::resizeEvent(QResizeEvent*) {
    const int w = width();
    const int h = height();
    // Rows are given from the bottom edge: a frame at y with height fh sits at h − y − fh.
    const auto place = [h](QWidget* view, int x, int y, int fw, int fh) { view->setGeometry(x, h - y - fh, fw, fh); };
    // The y values count upwards from the bottom: at a height of 680 the title's 646 with height
    // 26 gives a top of 680 - 646 - 26 = 8.
    place(titleLabel_, 20, h - 34, 260, 26);
    place(statusLabel_, 20, h - 54, 360, 18);
    const QSize collect = collectButton_->sizeHint();
    place(collectButton_, w - 20 - collect.width(), h - 45, collect.width(), collect.height());
    // At a height of 680 the list is 560 high and runs from 62 to 622, between the header and the
    // buttons, whose top is 635.
    place(scrollArea_, 20, 58, std::max(0, w - 40), std::max(0, h - 120));
    place(copyButton_, 20, 15, 110, 30);
    place(saveButton_, 138, 15, 110, 30);
    place(dragButton_, 256, 15, 110, 30);
    // Last in the left group, so it can grow with a longer translated title without covering the
    // three fixed buttons, which are 110 wide with 8 between them.
    place(guideButton_, 374, 15, std::max(guideButton_->sizeHint().width(), 130), 30);
    place(discardButton_, w - 120, 15, 100, 30);
}

} // namespace zentrope
