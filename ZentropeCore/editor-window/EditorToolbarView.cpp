/*
 * Lays out and runs the editor's toolbar: title, undo and redo, a tray of tools with an overflow
 * menu, a colour well and the action buttons. layoutFor() works out the positions from sizes
 * alone, and layoutViews() applies them and stores visibleToolCount_, which decides whether a tool
 * is reached by its button or through the menu. A click on either goes through
 * requestToolSelection(), which selects the tool and then tells the owner, while selectTool()
 * changes the display without telling the owner. Tool buttons are indexed by the tool's raw value.
 */
#include "EditorToolbarView.h"

#include "ChromeButton.h"
#include "EditorColourWell.h"
#include "EditorDragButton.h"
#include "EditorMagnifySettingsView.h"
#include "RunWorkflowControl.h"
#include "ShortcutText.h"
#include "WorkflowPicker.h"
#include "ZentropeConfiguration.h"
#include "ZentropeLocalisation.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zentrope {

namespace {

constexpr int toolButtonWidth = 30;
constexpr int toolButtonHeight = 26;
constexpr int trayPadding = 3;
constexpr int traySpacing = 2;
constexpr int colourWellWidth = 38;
constexpr int colourWellHeight = 24;
constexpr double windowButtonsRoom = 84;

double trayWidth(int buttons) {
    if (buttons <= 0) return 0;
    return toolButtonWidth * buttons + 2 * trayPadding + traySpacing * (buttons - 1);
}

// Adding a view to the layout also makes it a child of the stack, so buttons created with the
// toolbar as parent move there.
QWidget* makeStack(QWidget* parent, const std::vector<QWidget*>& views, int spacing) {
    auto* stack = new QWidget(parent);
    auto* layout = new QHBoxLayout(stack);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* view : views) layout->addWidget(view, 0, Qt::AlignVCenter);
    return stack;
}

} // namespace

// The tray, a gap of 10 and the colour well: 100 + 10 + 38 = 148 for three buttons. Without
// buttons only the gap and the well remain, which is 48.
double EditorToolbarView::groupWidth(int buttons) {
    if (buttons <= 0) return 48;
    return trayWidth(buttons) + 10 + colourWellWidth;
}

// Works inwards from both edges and fits the tools into the middle. With width 1000, actions 300
// wide, history 62 and title 90, actionX is 690 and trayRight 676. The title leaves 676 - 262 =
// 414 for the tools; if that is too little for all of them the title goes, and the room grows to
// 516.
EditorToolbarView::Layout EditorToolbarView::layoutFor(double width, QSize actionSize, QSize historySize, QSize titleSize) {
    Layout layout;
    layout.actionX = width - actionSize.width() - 10;
    const double trayRight = layout.actionX - 14;
    const double roomWithTitle = trayRight - (titleSize.width() + windowButtonsRoom + 12 + historySize.width() + 14);
    layout.showsTitle = roomWithTitle >= groupWidth(toolCount);
    layout.historyX = layout.showsTitle ? windowButtonsRoom + titleSize.width() + 12 : windowButtonsRoom;
    const double trayLeft = layout.historyX + historySize.width() + 14;
    const double available = trayRight - trayLeft;

    if (available >= 0 && available >= groupWidth(toolCount)) {
        layout.visibleToolCount = toolCount;
    } else {
        // The last place in the tray goes to the overflow button.
        layout.visibleToolCount = 0;
        // Looks for the largest number of buttons that fits, one of them the overflow button. With
        // 220 pixels and more than five tools, five buttons take 212 and six would take 244, so
        // four tools stay in the tray. If not even one button fits, the count stays 0.
        for (int buttons = toolCount; buttons >= 1; --buttons) {
            if (groupWidth(buttons) <= std::max(available, 0.0)) {
                layout.visibleToolCount = buttons - 1;
                break;
            }
        }
    }
    // Counts the overflow button, so the tray keeps at least one place even when no tool fits.
    const int shown = layout.visibleToolCount < toolCount ? layout.visibleToolCount + 1 : layout.visibleToolCount;
    const double group = groupWidth(shown);
    // The group is centred on the whole toolbar if it can be, moved left to clear the actions, and
    // held at trayLeft if the two limits conflict. With the sizes in the example above, a group of
    // 212 starts at 394, between 262 and 464.
    layout.trayX = std::round(std::max(trayLeft, std::min(trayRight - group, (width - group) * 0.5)));
    layout.trayWidth = trayWidth(shown);
    layout.colourWellX = layout.trayX + layout.trayWidth + 10;
    return layout;
}

QString EditorToolbarView::tooltipText(EditorTool tool) {
    if (tool != EditorTool::erase) return EditorTools::title(tool);
    return LF("%1$@. %2$@", EditorTools::title(tool),
              L("Drag over a name, label or notification to remove it and keep the background behind it."));
}

EditorToolbarView::EditorToolbarView(QWidget* parent)
    : QWidget(parent), titleLabel_(new QLabel(LF("%1$@ Editor", ZentropeConfiguration::displayName), this)),
      undoButton_(makeActionButton(QStringLiteral("arrow.uturn.backward"), L("Undo"), &onUndo)),
      redoButton_(makeActionButton(QStringLiteral("arrow.uturn.forward"), L("Redo"), &onRedo)),
      toolTray_(new QWidget(this)),
      overflowButton_(new ChromeButton(QStringLiteral("chevron.down"), L("More annotation tools"), 11, toolTray_)),
      overflowMenu_(new QMenu(this)), colourWell_(new EditorColourWell(this)),
      findButton_(makeActionButton(QStringLiteral("magnifyingglass"), L("Find and Highlight"), &onFind)),
      translateButton_(makeActionButton(QStringLiteral("translate"), L("Translate"), nullptr)),
      recognitionButton_(makeActionButton(QStringLiteral("text.viewfinder"), L("Recognise text, QR, or payment card"),
                                          &onRecognition)),
      framesButton_(makeActionButton(QStringLiteral("photo.artframe"), L("Share-ready Frames"), nullptr)),
      copyButton_(makeActionButton(QStringLiteral("doc.on.doc"), L("Copy edited image"), &onCopy)),
      copyPDFButton_(makeActionButton(QStringLiteral("doc.richtext"), L("Copy as PDF"), &onCopyPDF)),
      saveButton_(makeActionButton(QStringLiteral("square.and.arrow.down"), L("Save edited image"), &onSave)),
      pinButton_(makeActionButton(QStringLiteral("pin"), L("Pin to Screen"), &onPin)),
      dragButton_(new EditorDragButton(QStringLiteral("hand.draw"), L("Drag edited image"), 14, this)),
      workflowControl_(std::make_unique<RunWorkflowControl>()),
      magnifySettingsPopover_(std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint)),
      magnifySettingsView_(new EditorMagnifySettingsView(magnifySettingsPopover_.get())) {
    QFont titleFont = titleLabel_->font();
    titleFont.setPixelSize(13);
    titleFont.setWeight(QFont::DemiBold);
    titleLabel_->setFont(titleFont);
    historyStack_ = makeStack(this, {undoButton_, redoButton_}, 2);

    // The buttons are pushed in allCases() order, and selectTool() and layoutViews() take the
    // index as the raw value, so that order must match the raw values.
    for (EditorTool tool : EditorTools::allCases()) {
        auto* button = new ChromeButton(EditorTools::symbolName(tool), EditorTools::title(tool), 14, toolTray_);
        button->setCheckable(true);
        button->setShowsSelectedFill(true);
        button->setToolTip(tooltipText(tool));
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QAbstractButton::clicked, this, [this, tool, button] {
            requestToolSelection(tool, button);
        });
        toolButtons_.push_back(button);
    }
    overflowButton_->setShowsSelectedFill(true);
    overflowButton_->setCheckable(true);
    overflowButton_->setFocusPolicy(Qt::NoFocus);
    overflowButton_->hide();
    connect(overflowButton_, &QAbstractButton::clicked, this, [this] { showOverflowMenu(); });

    colourWell_->setColour(EditorColor::accent().toQColor());
    colourWell_->setToolTip(L("Annotation colour"));
    colourWell_->setAccessibleName(L("Annotation colour"));
    colourWell_->onChange = [this](const QColor& colour) {
        const std::optional<EditorColor> converted = EditorColor::fromQColor(colour.toRgb());
        if (converted && onColourChanged) onColourChanged(*converted);
    };

    magnifySettingsView_->onChange = [this](const EditorMagnifyConfiguration& configuration) {
        if (onMagnifyConfigurationChanged) onMagnifyConfigurationChanged(configuration);
    };
    // The popover has no layout, so both sizes are set by hand. openMagnifySettings() counts on
    // the width of 300 to centre it.
    magnifySettingsPopover_->resize(300, 76);
    magnifySettingsView_->resize(300, 76);

    if (!SymbolImage::named(QStringLiteral("translate"))) translateButton_->setSymbol(QStringLiteral("globe"), L("Translate"));
    // These two callbacks take the button itself as an argument, which makeActionButton() can't
    // supply, so the buttons were created with a null callback and are connected here.
    connect(translateButton_, &QAbstractButton::clicked, this, [this] { if (onTranslate) onTranslate(translateButton_); });
    connect(framesButton_, &QAbstractButton::clicked, this, [this] { if (onFrames) onFrames(framesButton_); });
    copyButton_->setToolTip(LF("%1$@ (%2$@)", L("Copy edited image"), ctrlShortcutText(QLatin1Char('c'))));
    copyPDFButton_->setToolTip(LF("%1$@ (%2$@)", L("Copy as PDF"), ctrlShortcutText(QLatin1Char('c'), true)));
    ChromeButton* runButton = workflowControl_->button();
    runButton->setFixedSize(toolButtonWidth, toolButtonHeight);
    // An empty widget that only keeps room in the row. paintEvent() finds it by its object name
    // and draws the line.
    auto* divider = new QWidget(this);
    divider->setFixedSize(1, 18);
    divider->setObjectName(QStringLiteral("actionDivider"));
    actionStack_ = makeStack(this, {findButton_, translateButton_, recognitionButton_, framesButton_, divider, copyButton_,
                                    copyPDFButton_, saveButton_, runButton, pinButton_, dragButton_},
                             2);
    auto* actions = static_cast<QHBoxLayout*>(actionStack_->layout());
    // Each position is looked up just before its insertion, because the first spacing moves
    // copyButton_ one place along.
    actions->insertSpacing(actions->indexOf(divider), 6);
    actions->insertSpacing(actions->indexOf(copyButton_), 6);
    // Translation arrives with its own engine; until then the button stays hidden.
    translateButton_->hide();
    selectTool(EditorTool::select);
    updateFrameButton();
}

EditorToolbarView::~EditorToolbarView() = default;

// The button keeps a pointer to the callback member, not a copy, so a callback set after
// construction is still found at the next click. An empty one does nothing, and a null pointer
// leaves the connection to the caller.
ChromeButton* EditorToolbarView::makeActionButton(const QString& symbol, const QString& label,
                                                  std::function<void()>* callback) {
    auto* button = new ChromeButton(symbol, label, 14, this);
    button->setFixedSize(toolButtonWidth, toolButtonHeight);
    button->setFocusPolicy(Qt::NoFocus);
    if (callback)
        connect(button, &QAbstractButton::clicked, this, [callback] { if (*callback) (*callback)(); });
    return button;
}

void EditorToolbarView::setOnRunWorkflow(std::function<void(const QUuid&)> callback) {
    workflowControl_->onChoose = std::move(callback);
}

void EditorToolbarView::setWorkflowChoices(std::function<CaptureWorkflowChoices()> choices) {
    workflowControl_->choices = std::move(choices);
}

void EditorToolbarView::setOnDragCompleted(std::function<void()> callback) {
    dragButton_->onDragCompleted = std::move(callback);
}

void EditorToolbarView::setEditedPNGDataProvider(std::function<std::optional<QByteArray>()> provider) {
    dragButton_->pngDataProvider = std::move(provider);
}

// The path for a user's choice. onToolChanged runs before the popover check, so if the owner
// already opened the settings in its callback they aren't opened twice. Clicking the magnifier
// again while they are open leaves them as they are.
void EditorToolbarView::requestToolSelection(EditorTool tool, QWidget* anchor) {
    selectTool(tool);
    if (onToolChanged) onToolChanged(tool);
    if (tool == EditorTool::magnify && !isMagnifySettingsShown() && anchor && anchor->isVisible()) openMagnifySettings(anchor);
}

void EditorToolbarView::overflowToolClicked(EditorTool tool) { requestToolSelection(tool, overflowButton_); }

void EditorToolbarView::selectTool(EditorTool tool) {
    selectedTool_ = tool;
    // Every button is set, not just the chosen one, because a click on a checkable button has
    // already toggled it: clicking the current tool would otherwise leave it unchecked.
    for (std::size_t index = 0; index < toolButtons_.size(); ++index)
        toolButtons_[index]->setChecked(std::int64_t(index) == EditorTools::rawValue(tool));
    if (tool != EditorTool::magnify) closeMagnifySettings();
    updateOverflowButton();
    updateOverflowMenu();
}

void EditorToolbarView::updateOverflowButton() {
    // Raw values from visibleToolCount_ upwards live in the menu. With four tools visible, a
    // selected tool with raw value 4 is the first one there, and the overflow button takes on its
    // symbol and title.
    const bool selectedInMenu = EditorTools::rawValue(selectedTool_) >= visibleToolCount_;
    overflowButton_->setChecked(selectedInMenu);
    if (selectedInMenu)
        overflowButton_->setSymbol(EditorTools::symbolName(selectedTool_), EditorTools::title(selectedTool_));
    else
        overflowButton_->setSymbol(QStringLiteral("chevron.down"), L("More annotation tools"));
}

// Rebuilt from nothing each time, since both the selection and the toolbar's width change what it
// holds. When every tool has a button it stays empty, and showOverflowMenu() then opens nothing.
void EditorToolbarView::updateOverflowMenu() {
    overflowMenu_->clear();
    if (visibleToolCount_ >= toolCount) return;
    for (EditorTool tool : EditorTools::allCases()) {
        if (EditorTools::rawValue(tool) < visibleToolCount_) continue;
        QAction* item = overflowMenu_->addAction(EditorTools::title(tool));
        if (const std::optional<SymbolImage> icon = EditorTools::iconImage(tool))
            item->setIcon(QIcon(icon->pixmap(18, palette().color(QPalette::WindowText))));
        item->setToolTip(tooltipText(tool));
        item->setData(qlonglong(EditorTools::rawValue(tool)));
        item->setCheckable(true);
        item->setChecked(tool == selectedTool_);
        connect(item, &QAction::triggered, this, [this, item] {
            if (const std::optional<EditorTool> chosen = EditorTools::fromRawValue(item->data().toLongLong()))
                overflowToolClicked(*chosen);
        });
    }
    overflowMenu_->setToolTipsVisible(true);
}

void EditorToolbarView::showOverflowMenu() {
    // The click has just toggled the checkable button, so its state is put right before the menu
    // opens.
    updateOverflowButton();
    if (overflowMenu_->isEmpty()) return;
    overflowMenu_->popup(overflowButton_->mapToGlobal(QPoint(0, overflowButton_->height() + 6)));
}

void EditorToolbarView::setUndoEnabled(bool enabled) { undoButton_->setEnabled(enabled); }
void EditorToolbarView::setRedoEnabled(bool enabled) { redoButton_->setEnabled(enabled); }

void EditorToolbarView::setFrameActive(bool active) {
    frameIsActive_ = active;
    updateFrameButton();
}

void EditorToolbarView::updateFrameButton() {
    const QString tip = frameIsActive_ ? L("Share-ready Frames applied") : L("Share-ready Frames");
    framesButton_->setSymbol(frameIsActive_ ? QStringLiteral("photo.artframe.circle.fill") : QStringLiteral("photo.artframe"),
                             L("Share-ready Frames"));
    framesButton_->setToolTip(tip);
    framesButton_->setAccessibleName(tip);
}

void EditorToolbarView::setAnnotationColor(const EditorColor& colour) { colourWell_->setColour(colour.toQColor()); }

void EditorToolbarView::setMagnifyConfiguration(const EditorMagnifyConfiguration& configuration) {
    magnifySettingsView_->setConfiguration(configuration);
}

void EditorToolbarView::showMagnifySettings() {
    QWidget* anchor = nullptr;
    // isHidden() asks whether layoutViews() has put the button away, while isVisible() is also
    // false as long as the window isn't shown. The first picks the anchor and the second stops the
    // popover from opening beside something not on screen.
    if (!toolButtons_[magnifierTag]->isHidden()) anchor = toolButtons_[magnifierTag];
    else if (!overflowButton_->isHidden()) anchor = overflowButton_;
    if (!anchor || isMagnifySettingsShown() || !anchor->isVisible()) return;
    openMagnifySettings(anchor);
}

void EditorToolbarView::openMagnifySettings(QWidget* anchor) {
    // Under the anchor, kept on while the user works on the canvas; only the owner or another
    // tool closes it.
    magnifySettingsPopover_->setParent(window(), Qt::Tool | Qt::FramelessWindowHint);
    // setParent() hides a widget, so moving and showing come after it. Half the popover's width is
    // taken off to centre it: under a button 30 wide it starts 135 pixels to the button's left.
    magnifySettingsPopover_->move(anchor->mapToGlobal(QPoint(anchor->width() / 2 - 150, anchor->height() + 6)));
    magnifySettingsPopover_->show();
}

void EditorToolbarView::closeMagnifySettings() { magnifySettingsPopover_->hide(); }

bool EditorToolbarView::isMagnifySettingsShown() const { return magnifySettingsPopover_->isVisible(); }

void EditorToolbarView::setTranslateSupported(bool supported) {
    translateButton_->setVisible(supported);
    layoutViews();
}

void EditorToolbarView::runDefaultWorkflow() { workflowControl_->runDefault(); }

void EditorToolbarView::showWorkflowPicker() { workflowControl_->showPicker(); }

bool EditorToolbarView::event(QEvent* event) {
    // The toolbar has no QLayout of its own, so when a child's preferred size changes it must
    // place its views itself.
    if (event->type() == QEvent::LayoutRequest) layoutViews();
    return QWidget::event(event);
}

void EditorToolbarView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutViews();
}

void EditorToolbarView::layoutViews() {
    const double midY = height() / 2.0;
    const QSize actionSize = actionStack_->sizeHint();
    const QSize historySize = historyStack_->sizeHint();
    const QSize titleSize = titleLabel_->sizeHint();
    const Layout layout = layoutFor(width(), actionSize, historySize, titleSize);
    // In a toolbar 44 high, the 24-high colour well lands at 10 and the 32-high tray at 6.
    const auto centred = [midY](double h) { return int(std::lround(midY - h / 2)); };

    actionStack_->setGeometry(int(layout.actionX), centred(actionSize.height()), actionSize.width(), actionSize.height());
    titleLabel_->setVisible(layout.showsTitle);
    if (layout.showsTitle)
        titleLabel_->setGeometry(int(windowButtonsRoom), centred(titleSize.height()), titleSize.width(), titleSize.height());
    historyStack_->setGeometry(int(layout.historyX), centred(historySize.height()), historySize.width(), historySize.height());
    // Stored before the loop and the two overflow updates at the end, which all read it.
    visibleToolCount_ = layout.visibleToolCount;
    toolTray_->setGeometry(int(layout.trayX), centred(32), int(layout.trayWidth), 32);
    for (int index = 0; index < toolCount; ++index) {
        ChromeButton* button = toolButtons_[index];
        button->setHidden(index >= visibleToolCount_);
        // 32 is a button's width plus the spacing, so the third button starts at 3 + 64 = 67. The
        // overflow button takes the place after the last visible tool.
        button->setGeometry(trayPadding + 32 * index, trayPadding, toolButtonWidth, toolButtonHeight);
    }
    overflowButton_->setHidden(visibleToolCount_ == toolCount);
    overflowButton_->setGeometry(trayPadding + 32 * visibleToolCount_, trayPadding, toolButtonWidth, toolButtonHeight);
    colourWell_->setGeometry(int(layout.colourWellX), centred(colourWellHeight), colourWellWidth, colourWellHeight);
    updateOverflowButton();
    updateOverflowMenu();
}

void EditorToolbarView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    QColor tray = palette().color(QPalette::WindowText);
    tray.setAlphaF(0.06f);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tray);
    painter.drawRoundedRect(QRectF(toolTray_->geometry()), 9, 9);
    const QColor separator = palette().color(QPalette::Mid);
    painter.fillRect(QRect(0, height() - 1, width(), 1), separator);
    // The divider's position is relative to the action stack, so it is mapped to the toolbar
    // before painting.
    if (QWidget* divider = actionStack_->findChild<QWidget*>(QStringLiteral("actionDivider")))
        painter.fillRect(QRect(actionStack_->mapTo(this, divider->geometry().topLeft()), divider->size()), separator);
}

} // namespace zentrope
