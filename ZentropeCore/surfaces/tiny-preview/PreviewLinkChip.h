#pragma once

#include "FoundLink.h"

#include <QWidget>

#include <functional>
#include <vector>

class QMenu;
class QToolButton;

namespace zentrope {

// A capsule over the image's bottom-right corner naming the links found in the capture: one
// link opens on a click, several offer a menu; its context menu copies them.
class PreviewLinkChip : public QWidget {
public:
    static constexpr int maximumTitleLength = 34;

    // The first ⌈(limit−1)/2⌉ characters, "…" and the last ⌊(limit−1)/2⌋ when longer than the limit.
    static QString shortened(const QString& text, int limit = maximumTitleLength);
    static QMenu* linksMenu(const std::vector<FoundLink>& links, PreviewLinkChip* target);
    static QMenu* contextMenu(const std::vector<FoundLink>& links, PreviewLinkChip* target);

    explicit PreviewLinkChip(QWidget* parent = nullptr);

    void show(const std::vector<FoundLink>& links);
    void clear() { show({}); }
    void fit(const QRectF& area);
    void clicked();
    void openItem(int index);
    void copyItem(int index);
    void copyAll();

    const std::vector<FoundLink>& links() const { return links_; }
    QString title() const;
    QString buttonToolTip() const;
    QString buttonAccessibleName() const;

    // How the several-links menu is shown; by default popped up just above the chip.
    std::function<void(QMenu*, QWidget*)> presentMenu;
    // Asked before a link is opened or copied: a link read from a capture that may not leave
    // (one Auto Redact could not scan) leaves with it. Unset, every link may.
    std::function<bool()> mayUse;

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool mayLeave() const { return !mayUse || mayUse(); }

    QToolButton* button_;
    std::vector<FoundLink> links_;
};

} // namespace zentrope
