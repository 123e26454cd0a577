/*
 * Lays out one row in the constructor: the title, a stretch that takes the spare width, then a
 * nested row for each hint. The widgets are created without a parent and become children of the
 * footer through its layout, so the footer deletes them. Colours are derived from the palette
 * once, during construction.
 */
#include "SearchPickerFooter.h"

#include "SearchPickerPlate.h"

#include <QHBoxLayout>
#include <QLabel>

namespace zentrope {

namespace {

QFont footerFont(int size, QFont::Weight weight = QFont::Normal) {
    QFont font;
    font.setPixelSize(size);
    font.setWeight(weight);
    return font;
}

QColor secondary(const QPalette& palette) {
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(0.6);
    return color;
}

QLabel* label(const QString& text, const QFont& font, const QColor& color) {
    auto* view = new QLabel(text);
    view->setFont(font);
    QPalette palette = view->palette();
    palette.setColor(QPalette::WindowText, color);
    view->setPalette(palette);
    return view;
}

} // namespace

SearchPickerFooter::SearchPickerFooter(const QString& title, const std::vector<SearchPickerHint>& hints, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 0, 14, 0);
    row->setSpacing(16);
    row->addWidget(label(title, footerFont(12, QFont::Medium), secondary(palette())));
    row->addStretch(1);
    for (const SearchPickerHint& hint : hints) {
        // The group has no parent yet, so its label and cap stay parentless until addLayout()
        // hands them to the footer.
        auto* group = new QHBoxLayout;
        group->setSpacing(6);
        group->addWidget(label(hint.title, footerFont(12), secondary(palette())));
        auto* cap = new SearchPickerPlate(18, 4, 6, footerFont(11, QFont::Medium));
        cap->setText(hint.key);
        cap->setTextColor(secondary(palette()));
        group->addWidget(cap);
        row->addLayout(group);
    }
}

} // namespace zentrope
