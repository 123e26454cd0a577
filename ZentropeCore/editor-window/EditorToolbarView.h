#pragma once

#include "CaptureWorkflowChoices.h"
#include "EditorColor.h"
#include "EditorMagnifyConfiguration.h"
#include "EditorTool.h"

#include <QByteArray>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QMenu;

namespace zentrope {

class ChromeButton;
class EditorColourWell;
class EditorDragButton;
class EditorMagnifySettingsView;
class RunWorkflowControl;

// The strip along the top of the editor: the title when there is room, Undo and Redo, the tray
// of the sixteen tools (those that do not fit go to a menu behind a chevron at the tray's end),
// the annotation colour and the action buttons. Each control reports through a callback; the
// owner tells the toolbar what to show. The magnifier settings open from the magnifier tool.
class EditorToolbarView : public QWidget {
public:
    static constexpr int toolCount = 16;
    static constexpr int magnifierTag = 10;

    // The placement worked out from the toolbar's width and its parts' fitting sizes; x values
    // from the left edge.
    struct Layout {
        bool showsTitle = false;
        double historyX = 0;
        double actionX = 0;
        int visibleToolCount = toolCount;
        double trayX = 0;
        double trayWidth = 0;
        double colourWellX = 0;
    };
    static Layout layoutFor(double width, QSize actionSize, QSize historySize, QSize titleSize);
    // The tray and colour well for n tool buttons.
    static double groupWidth(int buttons);

    explicit EditorToolbarView(QWidget* parent = nullptr);
    ~EditorToolbarView() override;

    std::function<void(EditorTool)> onToolChanged;
    std::function<void()> onUndo;
    std::function<void()> onRedo;
    std::function<void()> onCopy;
    std::function<void()> onCopyPDF;
    std::function<void()> onSave;
    std::function<void()> onPin;
    std::function<void()> onRecognition;
    std::function<void()> onFind;
    std::function<void(QWidget*)> onTranslate;
    std::function<void(const EditorColor&)> onColourChanged;
    std::function<void(const EditorMagnifyConfiguration&)> onMagnifyConfigurationChanged;
    std::function<void(QWidget*)> onFrames;

    // These reach the workflow control and the drag button too.
    void setOnRunWorkflow(std::function<void(const QUuid&)> callback);
    void setWorkflowChoices(std::function<CaptureWorkflowChoices()> choices);
    void setOnDragCompleted(std::function<void()> callback);
    void setEditedPNGDataProvider(std::function<std::optional<QByteArray>()> provider);

    void selectTool(EditorTool tool);
    EditorTool selectedTool() const { return selectedTool_; }
    void setUndoEnabled(bool enabled);
    void setRedoEnabled(bool enabled);
    void setFrameActive(bool active);
    bool frameIsActive() const { return frameIsActive_; }
    void setAnnotationColor(const EditorColor& colour);
    void setMagnifyConfiguration(const EditorMagnifyConfiguration& configuration);
    void showMagnifySettings();
    void closeMagnifySettings();
    bool isMagnifySettingsShown() const;
    void setTranslateSupported(bool supported);
    void runDefaultWorkflow();
    void showWorkflowPicker();

    int visibleToolCount() const { return visibleToolCount_; }
    const std::vector<ChromeButton*>& toolButtons() const { return toolButtons_; }
    ChromeButton* overflowButton() const { return overflowButton_; }
    QMenu* overflowMenu() const { return overflowMenu_; }
    QLabel* titleLabel() const { return titleLabel_; }
    ChromeButton* undoButton() const { return undoButton_; }
    ChromeButton* redoButton() const { return redoButton_; }
    ChromeButton* findButton() const { return findButton_; }
    ChromeButton* translateButton() const { return translateButton_; }
    ChromeButton* recognitionButton() const { return recognitionButton_; }
    ChromeButton* framesButton() const { return framesButton_; }
    ChromeButton* copyButton() const { return copyButton_; }
    ChromeButton* copyPDFButton() const { return copyPDFButton_; }
    ChromeButton* saveButton() const { return saveButton_; }
    ChromeButton* pinButton() const { return pinButton_; }
    EditorDragButton* dragButton() const { return dragButton_; }
    EditorColourWell* colourWell() const { return colourWell_; }
    RunWorkflowControl& workflowControl() const { return *workflowControl_; }
    EditorMagnifySettingsView* magnifySettingsView() const { return magnifySettingsView_; }
    QWidget* magnifySettingsPopover() const { return magnifySettingsPopover_.get(); }

    // The tooltip of a tool (the eraser's explains what it does).
    static QString tooltipText(EditorTool tool);

    // The menu's tool actions, as a click would run them.
    void overflowToolClicked(EditorTool tool);
    void showOverflowMenu();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    ChromeButton* makeActionButton(const QString& symbol, const QString& label, std::function<void()>* callback);
    void requestToolSelection(EditorTool tool, QWidget* anchor);
    void updateOverflowButton();
    void updateOverflowMenu();
    void updateFrameButton();
    void openMagnifySettings(QWidget* anchor);
    void layoutViews();

    QLabel* titleLabel_;
    QWidget* historyStack_;
    ChromeButton* undoButton_;
    ChromeButton* redoButton_;
    QWidget* toolTray_;
    std::vector<ChromeButton*> toolButtons_;
    ChromeButton* overflowButton_;
    QMenu* overflowMenu_;
    EditorColourWell* colourWell_;
    QWidget* actionStack_;
    ChromeButton* findButton_;
    ChromeButton* translateButton_;
    ChromeButton* recognitionButton_;
    ChromeButton* framesButton_;
    ChromeButton* copyButton_;
    ChromeButton* copyPDFButton_;
    ChromeButton* saveButton_;
    ChromeButton* pinButton_;
    EditorDragButton* dragButton_;
    std::unique_ptr<RunWorkflowControl> workflowControl_;
    std::unique_ptr<QWidget> magnifySettingsPopover_;
    EditorMagnifySettingsView* magnifySettingsView_;

    EditorTool selectedTool_ = EditorTool::select;
    int visibleToolCount_ = toolCount;
    bool frameIsActive_ = false;
};

} // namespace zentrope
