#pragma once

#include "ImageRef.h"

#include <QSizeF>
#include <QString>

#include <vector>

namespace zentrope {

// One numbered step of a guide: a board card's capture and its trimmed caption.
struct StepGuideStep {
    int number = 1;
    QString caption;
    ImageRef image;
    double scale = 1;

    // The caption, or "Step n" when there is none.
    QString heading() const;
    // "Step n: caption", or "Step n" when there is no caption.
    QString imageDescription() const;
    // The picture's size in points; a scale below 1 counts as 1.
    QSizeF pointSize() const;
};

// A procedure explained step by step: a title and the steps in board order.
class StepGuide {
public:
    using Step = StepGuideStep;

    // Trims the title; a blank one becomes the localised "Zentrope Guide".
    StepGuide(const QString& title, std::vector<Step> steps);

    const QString& title() const { return title_; }
    const std::vector<Step>& steps() const { return steps_; }

private:
    QString title_;
    std::vector<Step> steps_;
};

} // namespace zentrope
