/*
 * Builds the editor window's widgets directly, feeds them sizes, settings or simulated input, and
 * compares the geometry, texts and callbacks that result. Layout and zoom arithmetic is tested as
 * plain numbers, partly through static functions that need no widget. Callback tests append to a
 * local vector or counter, which shows that a user's change is reported once while a value set by
 * the owner is only displayed. Child state is read with isHidden, because isVisible would be false
 * for every child of a view that is not on screen.
 */
#include "ChromeButton.h"
#include "EditorColourWell.h"
#include "EditorContentView.h"
#include "EditorFit.h"
#include "EditorFramePreviewImageView.h"
#include "EditorFrameSettingsView.h"
#include "EditorMagnifySettingsView.h"
#include "EditorToolbarView.h"
#include "EditorWindowController.h"
#include "EditorZoomBarView.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QLabel>
#include <QSlider>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

// A child with a fixed preferred size, standing in for the zoom bar and the find bar.
class SizedView final : public QWidget {
public:
    SizedView(QSize size, QWidget* parent) : QWidget(parent), size_(size) {}
    QSize sizeHint() const override { return size_; }

private:
    QSize size_;
};

// The expected widths show that the panel is no fixed share of the window: it gets 340 of 1000,
// 400 of 1200 and 260 of 500. At 200 it gets nothing although it is not hidden, and the canvas
// takes the full width.
TEST(EditorContentViewTest, placesTheStripCanvasPanelZoomBarAndFindBar) {
    struct Case {
        int width;
        bool panel;
        int canvasWidth;
        int panelWidth;
    };
    for (const Case& c : {Case{1000, true, 660, 340}, Case{1200, true, 800, 400}, Case{500, true, 240, 260},
                          Case{200, true, 200, 0}, Case{661, false, 661, 0}}) {
        EditorContentView view;
        // Each child is parented to the stack-allocated view, so it is destroyed with it at the
        // end of the loop pass.
        view.toolbarView = new QWidget(&view);
        view.contentView = new QWidget(&view);
        view.sidePanel = new QWidget(&view);
        view.zoomBar = new SizedView({200, 30}, &view);
        view.findBar = new SizedView({400, 36}, &view);
        view.sidePanel->setHidden(!c.panel);
        view.resize(c.width, 700);
        // The view is not shown and no event loop runs here, so the layout is requested explicitly
        // before any geometry is read.
        view.layoutNow();
        SCOPED_TRACE(c.width);
        EXPECT_EQ(view.toolbarView->geometry(), QRect(0, 0, c.width, 44));
        EXPECT_EQ(view.contentView->geometry(), QRect(0, 44, c.canvasWidth, 656));
        EXPECT_EQ(view.sidePanel->geometry(), QRect(c.canvasWidth, 44, c.panelWidth, 656));
        // QRect::bottom() is top plus height minus one, hence the extra 1 beside the 14 point
        // margin.
        EXPECT_EQ(view.zoomBar->geometry().bottom(), 700 - 14 - 1);
        EXPECT_EQ(view.zoomBar->x(), int(std::round((c.canvasWidth - 200) * 0.5)));
        // The find bar keeps 12 points free on both sides until its preferred 400 fits. A canvas
        // of 240 gives a width of 216 at x 12, while 660 gives the full 400 at x 246.
        const int findWidth = std::min(std::max(c.canvasWidth - 24, 0), 400);
        EXPECT_EQ(view.findBar->geometry(),
                  QRect(int(std::max(c.canvasWidth - 400 - 14, 12)), 44 + 12, findWidth, 36));
    }
}

// Only the zoom bar is assigned, so the canvas spans all 661 points. Centring 200 in it gives
// 230.5, which must become 231 and not 230.
TEST(EditorContentViewTest, aZoomBarHalfwayBetweenPointsGoesAwayFromZero) {
    EditorContentView view;
    view.zoomBar = new SizedView({200, 30}, &view);
    view.resize(661, 500);
    view.layoutNow();
    EXPECT_EQ(view.zoomBar->x(), 231);
}

// The widths passed in are fixed, so the results do not depend on the fonts of the machine. At 980
// the action group starts at 637 and ends at 970, leaving 10 points at the right edge. The tray
// runs from 187 to 575, with the colour well 10 points after it.
TEST(EditorToolbarLayoutTest, fitsToolsTitleAndOverflowToTheWidth) {
    const QSize action(333, 26), history(62, 26), title(110, 16);
    const EditorToolbarView::Layout narrow = EditorToolbarView::layoutFor(980, action, history, title);
    EXPECT_EQ(narrow.actionX, 637);
    EXPECT_FALSE(narrow.showsTitle);
    EXPECT_EQ(narrow.visibleToolCount, 11);
    EXPECT_EQ(narrow.trayX, 187);
    EXPECT_EQ(narrow.trayWidth, 388);
    EXPECT_EQ(narrow.colourWellX, 585);

    // 1202 and 1203 straddle the exact width at which the title first fits, so a change to any gap
    // or button size in the sum shows up here.
    EXPECT_FALSE(EditorToolbarView::layoutFor(1202, action, history, title).showsTitle);
    const EditorToolbarView::Layout wide = EditorToolbarView::layoutFor(1203, action, history, title);
    EXPECT_TRUE(wide.showsTitle);
    EXPECT_EQ(wide.historyX, 84 + 110 + 12);
    EXPECT_EQ(wide.visibleToolCount, 16);

    // The action group alone is wider than these 300 points, so no tool can be shown.
    const EditorToolbarView::Layout cramped = EditorToolbarView::layoutFor(300, action, history, title);
    EXPECT_EQ(cramped.visibleToolCount, 0);
    EXPECT_EQ(cramped.trayWidth, 36) << "only the overflow button";
    EXPECT_EQ(EditorToolbarView::groupWidth(16), 564);
}

TEST(EditorToolbarTest, framesButtonAndEraserTooltipTellWhatTheyDo) {
    EditorToolbarView toolbar;
    EXPECT_EQ(toolbar.framesButton()->toolTip(), QStringLiteral("Share-ready Frames"));
    toolbar.setFrameActive(true);
    EXPECT_EQ(toolbar.framesButton()->toolTip(), QStringLiteral("Share-ready Frames applied"));
    EXPECT_TRUE(toolbar.translateButton()->isHidden());
    // The eraser is found by its position, so inserting or reordering tools before index 14 breaks
    // this line.
    EXPECT_EQ(toolbar.toolButtons()[14]->toolTip(),
              QStringLiteral("Erase. Drag over a name, label or notification to remove it and keep the background behind it."));
    int changes = 0;
    toolbar.onToolChanged = [&](EditorTool) { ++changes; };
    toolbar.selectTool(EditorTool::crop);
    EXPECT_EQ(changes, 0) << "the owner's selection reports nothing";
}

// Zoom stops at 1, so a 400 × 300 image is not enlarged. For 4000 × 1000 the width decides: 980
// less 80 leaves 900, and 900 / 4000 is 0.225.
TEST(EditorZoomTest, fitAndTextFollowTheImageAndViewport) {
    EXPECT_EQ(EditorFit::editorZoom({400, 300}, {980, 676}), 1.0);
    EXPECT_DOUBLE_EQ(*EditorFit::editorZoom({4000, 1000}, {980, 676}), 0.225);
    // A viewport of 80 has nothing left once the 80 points are taken off, so there is no zoom at
    // all. At 81 one point remains, which is enough for a result.
    EXPECT_FALSE(EditorFit::editorZoom({400, 300}, {80, 676}));
    EXPECT_TRUE(EditorFit::editorZoom({400, 300}, {81, 676}));
    EXPECT_FALSE(EditorFit::zoom({0, 300}, {980, 676}));
    struct Case {
        double zoom;
        Size image;
        const char* text;
    };
    // Halves round up: 22.5 becomes 23 and 12.5 becomes 13, where rounding to even would give 22
    // and 12.
    for (const Case& c : {Case{0.5, {2880, 1800}, "50%  ·  2880 × 1800"}, Case{0.225, {4000, 1000}, "23%  ·  4000 × 1000"},
                          Case{0.125, {8000, 6000}, "13%  ·  8000 × 6000"}, Case{1, {400, 300}, "100%  ·  400 × 300"}})
        EXPECT_EQ(EditorWindowController::zoomText(c.zoom, c.image), QString::fromUtf8(c.text));
}

TEST(EditorZoomBarTest, showsItsTextAndGrowsWithIt) {
    EditorZoomBarView bar;
    EXPECT_EQ(bar.zoomLabel()->text(), QStringLiteral("100%"));
    EXPECT_EQ(bar.zoomLabel()->accessibleName(), QStringLiteral("Zoom: 100%"));
    const int narrow = bar.sizeHint().width();
    bar.setZoomText(QString::fromUtf8("23%  ·  4000 × 1000"));
    EXPECT_GT(bar.sizeHint().width(), narrow);
    // A click with no callback assigned must be harmless. The same button is counted once a
    // callback exists.
    bar.fitButton()->click();
    int fits = 0;
    bar.onFitToWindow = [&] { ++fits; };
    bar.fitButton()->click();
    EXPECT_EQ(fits, 1);
}

TEST(EditorMagnifySettingsTest, labelsAndReportsFollowTheReleasedSliders) {
    EditorMagnifySettingsView view;
    EXPECT_EQ(view.sourceValueLabel()->text(), QStringLiteral("80 px"));
    EXPECT_EQ(view.zoomValueLabel()->text(), QString::fromUtf8("2×"));
    std::vector<EditorMagnifyConfiguration> reported;
    view.onChange = [&](const EditorMagnifyConfiguration& configuration) { reported.push_back(configuration); };
    // The slider holds hundredths, so 250 means a zoom of 2.5. Whole zooms drop their decimals, as
    // 300 shows.
    view.zoomSlider()->setValue(250);
    EXPECT_EQ(view.zoomValueLabel()->text(), QString::fromUtf8("2.50×"));
    view.zoomSlider()->setValue(300);
    EXPECT_EQ(view.zoomValueLabel()->text(), QString::fromUtf8("3×"));
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_DOUBLE_EQ(reported[0].zoom, 2.5);
    view.setConfiguration(EditorMagnifyConfiguration(123.4, 8));
    EXPECT_EQ(view.sourceValueLabel()->text(), QStringLiteral("123 px"));
    EXPECT_EQ(reported.size(), 2u) << "a configuration from the owner is shown, not reported";
    view.resize(250, 76);
    // Qt holds back the resize event of a hidden widget until it is shown, so the child positions
    // are checked only after this call.
    view.show();
    EXPECT_EQ(view.sourceSlider()->width(), 80);
    EXPECT_EQ(view.sourceValueLabel()->x(), 250 - 68);
}

TEST(EditorFrameSettingsTest, styleChoosesTheColourRowsAndThePreviewShowsItsSize) {
    EditorFrameSettingsView view;
    std::vector<ShareReadyFrameConfiguration> reported;
    view.onChange = [&](const ShareReadyFrameConfiguration& configuration) { reported.push_back(configuration); };
    EXPECT_FALSE(view.aspectPopup()->isEnabled());

    // The end colour is set to a recognisable value so that the test can later tell whether it
    // survives a change of style.
    ShareReadyFrameConfiguration gradient;
    gradient.preset = ShareReadyFramePreset::gradient;
    gradient.gradientEnd = EditorColor{0.1, 0.2, 0.3, 1};
    view.setConfiguration(gradient);
    EXPECT_TRUE(reported.empty());
    EXPECT_FALSE(view.gradientEndWell()->isHidden());
    EXPECT_TRUE(view.customColourWell()->isHidden());
    EXPECT_EQ(view.previewImageView()->y(), 262);
    EXPECT_TRUE(view.aspectPopup()->isEnabled());

    view.presetPopup()->setCurrentIndex(6);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
    // emits it to imitate one.
    emit view.presetPopup()->activated(6);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].preset, ShareReadyFramePreset::custom);
    // Switching style must carry the other style's colours along, so that going back does not lose
    // them.
    EXPECT_EQ(reported[0].gradientEnd, gradient.gradientEnd);
    EXPECT_FALSE(view.customColourWell()->isHidden());
    // The preview sits 34 points higher than with the gradient style, whose colour rows take more
    // height.
    EXPECT_EQ(view.previewImageView()->y(), 228);

    QImage preview(3000, 2000, QImage::Format_ARGB32_Premultiplied);
    preview.fill(Qt::transparent);
    // Digits are grouped in both texts, but the accessible one replaces the × sign and px with
    // words.
    view.setPreview(makeImageRef(preview));
    EXPECT_EQ(view.dimensionsLabel()->text(), QString::fromUtf8("Output dimensions: 3,000 × 2,000 px"));
    EXPECT_EQ(view.dimensionsLabel()->accessibleName(), QStringLiteral("Output dimensions: 3,000 by 2,000 pixels"));
    EXPECT_TRUE(view.previewUnavailableLabel()->isHidden());
    view.setPreview(nullptr);
    EXPECT_FALSE(view.previewUnavailableLabel()->isHidden());
    EXPECT_EQ(view.dimensionsLabel()->text(), QStringLiteral("Output dimensions unavailable"));
}

TEST(EditorFrameSettingsTest, choosingAColourKeepsThePopoverOpen) {
    // A Qt::Popup window normally closes when another window takes over, which is what opening the
    // colour dialog could cause.
    QWidget popover(nullptr, Qt::Popup);
    auto* view = new EditorFrameSettingsView(&popover);
    popover.resize(view->size());
    ShareReadyFrameConfiguration custom;
    custom.preset = ShareReadyFramePreset::custom;
    view->setConfiguration(custom);
    std::vector<ShareReadyFrameConfiguration> reported;
    view->onChange = [&](const ShareReadyFrameConfiguration& configuration) { reported.push_back(configuration); };
    popover.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popover));

    QTest::mouseClick(view->customColourWell(), Qt::LeftButton);
    // QPointer turns null if the dialog is deleted after it is accepted, so the last check can
    // accept either a deleted or a hidden dialog.
    QPointer<QColorDialog> chooser = view->customColourWell()->chooser();
    ASSERT_TRUE(chooser);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chooser));
    EXPECT_TRUE(popover.isVisible());
    chooser->setCurrentColor(QColor(10, 200, 30));
    auto* buttons = chooser->findChild<QDialogButtonBox*>();
    ASSERT_TRUE(buttons);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(popover.isVisible()) << "the popover and its preview stay while a colour is chosen";
    ASSERT_EQ(reported.size(), 1u);
    // QColor equality also compares the colour model, so the reported colour is converted to RGB
    // first.
    EXPECT_EQ(reported[0].customColour.toQColor().toRgb(), QColor(10, 200, 30));
    EXPECT_TRUE(!chooser || !chooser->isVisible());
}

// The image is fully transparent, so the grabbed pixels come from the checkerboard alone. Widget y
// runs downwards, so y 15 of 20 lies in the bottom row, and x 5 and 15 fall in neighbouring
// columns.
TEST(EditorFramePreviewImageViewTest, showsTransparencyOverAGreyCheckerboard) {
    EditorFramePreviewImageView view;
    view.resize(40, 20);
    QImage clear(10, 10, QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    view.setImage(clear);
    const QImage drawn = view.grab().toImage();
    EXPECT_EQ(drawn.pixel(5, 15), EditorFramePreviewImageView::squareColour(0, 0).rgb()) << "row 0 is at the bottom";
    EXPECT_EQ(drawn.pixel(15, 15), EditorFramePreviewImageView::squareColour(1, 0).rgb());
    EXPECT_NE(EditorFramePreviewImageView::squareColour(0, 0), EditorFramePreviewImageView::squareColour(1, 0));
}

} // namespace
} // namespace zentrope
