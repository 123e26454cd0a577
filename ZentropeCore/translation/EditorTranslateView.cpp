/*
 * Lays out the translate panel by hand and turns user input into callbacks. A click on Translate
 * and the Return key both end in translateClicked(), which reads the identifier from the menu at
 * that moment. Nothing is reported while the menu has no usable identifier or the callback is
 * unset. setOptions() has to supply languages before Translate can be used.
 */
#include "EditorTranslateView.h"

#include "ZentropeLocalisation.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace zentrope {

EditorTranslateView::EditorTranslateView(QWidget* parent) : QWidget(parent)
{
    titleLabel = new QLabel(L(QStringLiteral("Translate to")), this);
    QFont titleFont = titleLabel->font();
    titleFont.setPixelSize(13);
    titleLabel->setFont(titleFont);

    languagePopup = new QComboBox(this);
    languagePopup->setAccessibleName(L(QStringLiteral("Translate to")));

    translateButton = new QPushButton(L(QStringLiteral("Translate")), this);
    translateButton->setDefault(true);
    // Stays off until setOptions() brings at least one language.
    translateButton->setEnabled(false);

    copyButton = new QPushButton(L(QStringLiteral("Copy Translation")), this);
    copyButton->setToolTip(L(QStringLiteral("Translate this capture first, then copy the translation.")));

    // activated is sent for user choices only, so refilling the menu or selecting by code does not
    // report a new target.
    connect(languagePopup, &QComboBox::activated, this, [this] { targetChanged(); });
    connect(translateButton, &QPushButton::clicked, this, [this] { translateClicked(); });
    connect(copyButton, &QPushButton::clicked, this, [this] {
        if (onCopy) onCopy();
    });
    resize(preferredWidth, preferredHeight);
    // Qt holds back the resize event of a widget that is not yet shown, so the first layout is
    // done here.
    layoutSubviews();
}

void EditorTranslateView::setOptions(const std::vector<TranslationTargets::Option>& options,
                                     const std::optional<QString>& selected)
{
    languagePopup->clear();
    for (const auto& option : options) languagePopup->addItem(option.name, option.identifier);
    // The first item added to an empty combo box becomes current, so an identifier that is not
    // found leaves the first language selected.
    if (selected) {
        const int index = languagePopup->findData(*selected);
        if (index >= 0) languagePopup->setCurrentIndex(index);
    }
    translateButton->setEnabled(!options.empty());
}

void EditorTranslateView::setCanCopy(bool canCopy)
{
    copyButton->setEnabled(canCopy);
}

// Empty for an empty menu and for an item whose identifier is missing or blank; both callers then
// do nothing.
std::optional<QString> EditorTranslateView::selectedIdentifier() const
{
    if (languagePopup->currentIndex() < 0) return std::nullopt;
    const QVariant data = languagePopup->currentData();
    if (!data.isValid() || data.toString().isEmpty()) return std::nullopt;
    return data.toString();
}

void EditorTranslateView::targetChanged()
{
    if (const auto identifier = selectedIdentifier(); identifier && onTargetChanged) onTargetChanged(*identifier);
}

void EditorTranslateView::translateClicked()
{
    if (const auto identifier = selectedIdentifier(); identifier && onTranslate) onTranslate(*identifier);
}

void EditorTranslateView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutSubviews();
}

// Margins of 14 on both sides: a width of 280 leaves 252. The last button ends at 136 of 148.
void EditorTranslateView::layoutSubviews()
{
    const int w = width() - 28;
    titleLabel->setGeometry(14, 14, w, 17);
    languagePopup->setGeometry(14, 36, w, 25);
    translateButton->setGeometry(14, 74, w, 28);
    copyButton->setGeometry(14, 108, w, 28);
}

void EditorTranslateView::keyPressEvent(QKeyEvent* event)
{
    // Outside a dialog a default button does not take Return by itself.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && translateButton->isEnabled()) {
        // Goes through the button so that Return takes the same path as a click. With the button
        // disabled the key is left to the base class.
        translateButton->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace zentrope
