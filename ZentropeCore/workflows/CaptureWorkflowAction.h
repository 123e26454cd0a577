#pragma once

#include "CaptureFileNameTemplate.h"
#include "CaptureWorkflowActionKind.h"
#include "EditorColor.h"
#include "SavedImageFormat.h"
#include "ShareReadyFrameConfiguration.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace zentrope {

// One step of a workflow. Every step carries every field, whatever its kind; a step reads the
// fields of its kind and keeps the others as they were stored.
struct CaptureWorkflowAction {
    static constexpr double defaultPasteDelay = 0.2;
    static constexpr double minimumPasteDelay = 0;
    static constexpr double maximumPasteDelay = 10;
    static inline const QString defaultFileNameTemplate = CaptureFileNameTemplate::standard;

    CaptureWorkflowActionKind kind = CaptureWorkflowActionKind::copy;
    std::int64_t framePreset = 0;
    std::int64_t frameMockup = 0;
    std::int64_t frameAspect = 0;
    EditorColor frameCustomColour = ShareReadyFrameConfiguration{}.customColour;
    EditorColor frameGradientStart = ShareReadyFrameConfiguration{}.gradientStart;
    EditorColor frameGradientEnd = ShareReadyFrameConfiguration{}.gradientEnd;
    std::optional<QString> folderPath;
    QString fileNameTemplate = defaultFileNameTemplate;
    QString format = QStringLiteral("png");
    bool saveAtOneX = false;
    // The path of a desktop entry.
    std::optional<QString> appPath;
    bool opensSavedFile = true;
    bool asksForTarget = false;
    double pasteDelay = defaultPasteDelay;

    CaptureWorkflowAction() = default;
    explicit CaptureWorkflowAction(CaptureWorkflowActionKind kind);

    // "jpeg" and "pdf" exactly; every other text saves a PNG.
    SavedImageFormat imageFormat() const;
    // Integers that name no preset, aspect or mockup fall back to none, automatic and none.
    ShareReadyFrameConfiguration frameConfiguration() const;
    // The folder a Save writes into. "~/" is the home folder; an empty or relative path means the
    // default folder, so a save never lands under the process's working directory.
    QString folderURL() const;

    // "Zentrope" in the XDG pictures folder; not created here.
    static QString defaultFolderURL();
    // One press of the delay stepper: tenths below a second, halves above.
    static double steppedPasteDelay(double value, bool up);
    // The kind of a stored kind text with the stored default of asksForTarget; the retired
    // "paste" and "sendToAgent" become Send to steps.
    struct StoredKind {
        CaptureWorkflowActionKind kind;
        bool asksForTarget;
    };
    static std::optional<StoredKind> storedKind(const QString& text);

    friend bool operator==(const CaptureWorkflowAction&, const CaptureWorkflowAction&) = default;
};

} // namespace zentrope
