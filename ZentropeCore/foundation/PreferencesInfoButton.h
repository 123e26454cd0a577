#pragma once

#include "SymbolImage.h"

#include <QAbstractButton>
#include <QPointer>
#include <QString>

#include <optional>

namespace zentrope {

// The small "info.circle" button beside a preferences row title. Clicking it opens a popover
// with the explanation; clicking it again, or anywhere outside, closes it. The explanation is
// also the tooltip and the accessible description.
class PreferencesInfoButton : public QAbstractButton {
public:
    static constexpr int popoverWidth = 280;
    static constexpr double symbolPointSize = 13;

    // `about` is the title of the row the button explains.
    PreferencesInfoButton(const QString& info, const QString& about, QWidget* parent = nullptr);

    const QString& info() const { return info_; }
    // The popover most recently shown, while it is open.
    QWidget* popover() const { return popover_; }

    // Closes the open popover, or opens a fresh one above the button.
    void toggleInfo();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString info_;
    QPointer<QWidget> popover_;
    std::optional<SymbolImage> symbol_;
};

} // namespace zentrope
