/*
 * Shows a list of links as one capsule-shaped button and routes its clicks and menus to
 * FoundLinkActions. show() stores the list and sets the texts, after which fit() places the chip
 * within an area; it does nothing while the chip is hidden, so it belongs after show(). A click
 * opens a single link or presents a menu, whose items come back through openItem() and copyAll().
 * Opening and copying both ask mayLeave() first.
 */
#include "PreviewLinkChip.h"

#include "Appearance.h"
#include "FoundLinkActions.h"
#include "NamedColor.h"
#include "SymbolImage.h"
#include "ZentropeLocalisation.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <cmath>

namespace zentrope {

namespace {

// Holds a pixmap for pixel ratios 1 and 2, so the symbol is sharp on standard and dense screens.
// An unknown name gives a null icon.
QIcon symbolIcon(const QString& name, const QColor& tint, double pointSize) {
    const std::optional<SymbolImage> symbol = SymbolImage::named(name);
    if (!symbol) return {};
    QIcon icon;
    for (qreal ratio : {1.0, 2.0}) icon.addPixmap(symbol->pixmap(pointSize, tint, ratio));
    return icon;
}

} // namespace

// With 35 characters and a limit of 34, head is 17 and tail 16, which with the ellipsis makes
// exactly 34. A limit of 1 or less returns the text whole, as nothing could stand beside the
// ellipsis.
QString PreviewLinkChip::shortened(const QString& text, int limit) {
    if (limit <= 1 || limit >= text.size()) return text;
    const int head = limit / 2;        // ⌈(limit − 1) / 2⌉
    const int tail = (limit - 1) / 2;  // ⌊(limit − 1) / 2⌋
    return text.left(head) + QChar(0x2026) + text.right(tail);
}

PreviewLinkChip::PreviewLinkChip(QWidget* parent) : QWidget(parent), button_(new QToolButton(this)) {
    button_->setAutoRaise(true);
    button_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button_->setIcon(symbolIcon(QStringLiteral("link"), namedColor(NamedColor::label), 11));
    QFont font = button_->font();
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    button_->setFont(font);
    button_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    connect(button_, &QToolButton::clicked, this, [this] { clicked(); });
    // The menu deletes itself on closing. A replacement that does not arrange this leaves the menu
    // alive until its parent, the chip, goes.
    presentMenu = [](QMenu* menu, QWidget* view) {
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(view->mapToGlobal(QPoint(0, -4)));
    };
    // An explicit hide also keeps the chip from appearing along with its parent before it has
    // links.
    hide();
    // Colours are resolved when painting; a change of appearance repaints.
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this, [this] { update(); });
}

QString PreviewLinkChip::title() const { return button_->text(); }
QString PreviewLinkChip::buttonToolTip() const { return button_->toolTip(); }
QString PreviewLinkChip::buttonAccessibleName() const { return button_->accessibleName(); }

// This hides QWidget::show(), so visibility is set through setVisible().
void PreviewLinkChip::show(const std::vector<FoundLink>& links) {
    links_ = links;
    setVisible(!links_.empty());
    // Returning here leaves the previous title and tooltip in place while the chip is hidden.
    if (links_.empty()) return;
    if (links_.size() == 1) {
        const FoundLink& link = links_.front();
        // The title is shortened; the tooltip and the accessible name carry the full address.
        button_->setText(LF("Open %1$@", shortened(link.shortAddress())));
        button_->setToolTip(link.address());
        button_->setAccessibleName(LF("Open %1$@", link.address()));
    } else {
        button_->setText(LF("%1$ld links", static_cast<long>(links_.size())));
        button_->setToolTip(L("Links found in this capture"));
        button_->setAccessibleName(L("Links found in this capture"));
    }
    updateGeometry();
}

// Keeps the chip 8 in from the area's right and bottom edges and 26 high: in an area at (10, 34)
// of 320 × 160 its right edge is at 322 and its bottom at 186.
void PreviewLinkChip::fit(const QRectF& area) {
    if (isHidden()) return;
    const double natural = std::ceil(button_->sizeHint().width()) + 22;
    // An area 100 wide allows at most 84; one narrower than 16 would go negative, so the width
    // stops at 0.
    const double w = std::max(0.0, std::min(natural, area.width() - 16));
    setGeometry(QRectF(area.right() - 8 - w, area.bottom() - 8 - 26, w, 26).toRect());
    button_->setGeometry(rect().adjusted(10, 0, -10, 0));
    // The middle of a title too long for the chip gives way.
    const QString full = button_->text();
    // What the button has left for text beside its icon and a gap of 8. In a very narrow chip this
    // is negative, hence the floor at 0 when eliding.
    const int room = button_->width() - button_->iconSize().width() - 8;
    if (button_->fontMetrics().horizontalAdvance(full) > room)
        button_->setText(button_->fontMetrics().elidedText(full, Qt::ElideMiddle, std::max(room, 0)));
}

void PreviewLinkChip::clicked() {
    if (links_.empty()) return;
    if (links_.size() == 1) {
        openItem(0);
        return;
    }
    if (presentMenu) presentMenu(linksMenu(links_, this), this);
}

// The index is checked before mayLeave(), so mayUse is not asked about a link that does not exist.
void PreviewLinkChip::openItem(int index) {
    if (index < 0 || index >= static_cast<int>(links_.size()) || !mayLeave()) return;
    FoundLinkActions::open(links_[static_cast<std::size_t>(index)]);
}

void PreviewLinkChip::copyItem(int index) {
    if (index < 0 || index >= static_cast<int>(links_.size()) || !mayLeave()) return;
    FoundLinkActions::copy({links_[static_cast<std::size_t>(index)]});
}

// One question covers the whole list.
void PreviewLinkChip::copyAll() {
    if (mayLeave()) FoundLinkActions::copy(links_);
}

// Each item carries only its position in `links`, which openItem() looks up in the target's own
// list, so both must hold the same links in the same order. The menu is a child of target.
QMenu* PreviewLinkChip::linksMenu(const std::vector<FoundLink>& links, PreviewLinkChip* target) {
    auto* menu = new QMenu(target);
    const QColor tint = namedColor(NamedColor::label);
    for (std::size_t i = 0; i < links.size(); ++i) {
        const QString symbol = links[i].kind == FoundLink::Kind::email ? QStringLiteral("envelope") : QStringLiteral("safari");
        QAction* item = menu->addAction(symbolIcon(symbol, tint, 14), links[i].address());
        item->setData(static_cast<int>(i));
        // With target as the context object, the connection ends when the chip is destroyed.
        QObject::connect(item, &QAction::triggered, target, [target, item] { target->openItem(item->data().toInt()); });
    }
    menu->addSeparator();
    QObject::connect(menu->addAction(L("Copy All Links")), &QAction::triggered, target, [target] { target->copyAll(); });
    return menu;
}

// Returns null for an empty list, which callers must check. Otherwise the menu is a child of
// target, and the caller decides when it is deleted.
QMenu* PreviewLinkChip::contextMenu(const std::vector<FoundLink>& links, PreviewLinkChip* target) {
    if (links.empty()) return nullptr;
    auto* menu = new QMenu(target);
    if (links.size() == 1) {
        QAction* item = menu->addAction(L("Copy Link"));
        QObject::connect(item, &QAction::triggered, target, [target] { target->copyItem(0); });
    } else {
        QObject::connect(menu->addAction(L("Copy All Links")), &QAction::triggered, target, [target] { target->copyAll(); });
    }
    return menu;
}

void PreviewLinkChip::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = contextMenu(links_, this);
    if (!menu) return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void PreviewLinkChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    // A radius of 13 is half the height fit() gives, so the ends are full half circles.
    capsule.addRoundedRect(QRectF(rect()), 13, 13);
    QColor fill = namedColor(NamedColor::windowBackground);
    // The image shows through slightly unless the appearance asks for less transparency; then the
    // fill keeps its own alpha.
    if (!platform::Appearance::current().reducesTransparency()) fill.setAlphaF(0.9f);
    painter.fillPath(capsule, fill);
    QColor edge = namedColor(NamedColor::label);
    edge.setAlphaF(0.12f);
    painter.setPen(QPen(edge, 1));
    painter.drawPath(capsule);
}

} // namespace zentrope
