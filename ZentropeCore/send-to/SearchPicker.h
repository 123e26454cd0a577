#pragma once

#include "Geometry.h"
#include "SearchPickerItem.h"
#include "SearchPickerLabels.h"
#include "SearchPickerSnap.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QKeyEvent;
class QLineEdit;
class QListWidget;
class QMouseEvent;
class QWidget;

namespace zentrope {

namespace platform {
class GlobalButtonMonitor;
}

class SearchPickerPlate;
class SearchPickerSnapOverlay;

// A floating, keyboard-driven chooser: a query field with a category chip, rows filtered and
// ranked as the user types, key hints below. One picker is shown at a time; it reports the
// chosen row's index, or none, exactly once. Geometry is in global points (origin at the bottom
// left of the main display). Main thread.
class SearchPicker : public QObject, public std::enable_shared_from_this<SearchPicker> {
public:
    enum class Key { next, previous, choose, cancel, nextCategory, previousCategory };
    enum class DragZone { none, windowBackground, searchFieldEmptySpace };
    using Completion = std::function<void(std::optional<int> index)>;

    struct Callbacks {
        std::function<void(std::optional<int> category)> onCategoryChange{};
        std::function<void(Point topLeft)> onMove{};
        Completion completion{};
    };

    // Finishes the shown picker with none, then shows a new one near the anchor.
    static std::shared_ptr<SearchPicker> choose(std::vector<SearchPickerItem> items, SearchPickerLabels labels,
                                                std::optional<int> category, const std::optional<Rect>& anchor,
                                                std::optional<Point> savedTopLeft, Callbacks callbacks);
    static std::shared_ptr<SearchPicker> active();

    SearchPicker(std::vector<SearchPickerItem> items, SearchPickerLabels labels, std::optional<int> category,
                 std::optional<Point> savedTopLeft, Callbacks callbacks);
    ~SearchPicker() override;

    void show(const std::optional<Rect>& anchor);
    void search(const QString& text);
    void moveSelection(int delta);
    void chooseSelected();
    void stepCategory(int delta);
    void handle(Key key);
    void beginDrag(Point pointer, DragZone zone = DragZone::windowBackground);
    void updateDrag(Point pointer, std::optional<Rect> screenFrame = std::nullopt, std::optional<Rect> visibleFrame = std::nullopt);
    void endDrag();

    int selectedIndex() const;
    Rect panelFrame() const;
    bool isSnapOverlayVisible() const;
    std::optional<int> category() const { return category_; }
    const std::vector<int>& visibleIndices() const { return visibleIndices_; }
    std::optional<SearchPickerSnap::Result> lastSnapResult() const { return lastSnapResult_; }
    bool isFinished() const { return !callbacks_.completion; }
    QWidget* panel() const;
    QLineEdit* field() const { return field_; }
    QListWidget* list() const { return list_; }
    QString chipText() const;

    // Indices of the items matching every word of the query (case and diacritics ignored),
    // ranked by where the words occur in their titles.
    static std::vector<int> filter(const std::vector<SearchPickerItem>& items, const QString& query, std::optional<int> category);
    // Whether a key press moves the focus into the query field (a printable character, no
    // Ctrl, Alt or Super).
    static bool startsSearch(const QString& characters, std::uint64_t modifierFlags);
    static Point origin(Size panel, const std::optional<Rect>& anchor, Point pointer, const Rect& visibleFrame);
    // The command of a key (a macOS key code with AppKit modifier flags).
    static std::optional<Key> key(std::uint32_t keyCode, std::uint64_t modifierFlags);
    // The list area's height for a number of shown rows.
    static int listHeight(std::size_t rows);

    static constexpr int panelWidth = 640;
    static constexpr int headerHeight = 56;
    static constexpr int footerHeight = 34;
    static constexpr std::chrono::seconds claimPeriod{3};

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void finish(std::optional<int> index);
    void refilter();
    void fitToRows();
    void layoutPanel();
    void updateChip();
    void reload();
    void watch();
    void stopWatching();
    void claimFocus();
    bool handleKey(QKeyEvent* event);
    bool handleMouse(QObject* watched, QMouseEvent* event);
    DragZone dragZone(QPoint panelPoint) const;
    void cancelDrag();
    void setPanelOrigin(Point origin);
    Size panelSize() const;
    Rect visibleFrameFor(Point point) const;

    struct DragState {
        DragZone zone;
        Point startMouse;
        Point startOrigin;
        bool isDragging = false;
        std::optional<double> lastSnappedX{};
        std::optional<double> lastSnappedY{};
    };

    std::vector<SearchPickerItem> items_;
    SearchPickerLabels labels_;
    std::optional<Point> savedTopLeft_;
    Callbacks callbacks_;
    std::optional<int> category_;
    std::vector<int> visibleIndices_;
    // The picker usually goes with the key or click that finished it, while Qt is still
    // delivering that event to the panel and may still name it as the active window: the panel
    // is deleted on a later turn of the event loop, never inside its own events.
    struct DeleteLater {
        void operator()(QObject* object) const;
    };
    std::unique_ptr<QWidget, DeleteLater> panel_;
    QLineEdit* field_ = nullptr;
    SearchPickerPlate* chip_ = nullptr;
    QListWidget* list_ = nullptr;
    QWidget* footer_ = nullptr;
    QWidget* footerLine_ = nullptr;
    QWidget* listLine_ = nullptr;
    int listHeight_ = 0;
    std::unique_ptr<SearchPickerSnapOverlay> snapOverlay_;
    std::optional<DragState> dragState_;
    std::optional<SearchPickerSnap::Result> lastSnapResult_;
    std::unique_ptr<platform::GlobalButtonMonitor> buttons_;
    QMetaObject::Connection stateConnection_;
    std::chrono::steady_clock::time_point claimDeadline_{};
    // A key press being handed on to the query field.
    bool forwarding_ = false;
};

} // namespace zentrope
