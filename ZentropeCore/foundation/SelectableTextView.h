#pragma once

#include <QTextEdit>

#include <functional>

class QMimeData;

namespace zentrope {

// A read-only view of text read from a capture, which the person may select: its selection
// leaves only as the owner allows. Copy (its keys or its menu) asks first; a drag and the X11
// selection, which follow every selection, carry nothing while the owner withholds the text.
class SelectableTextView : public QTextEdit {
public:
    explicit SelectableTextView(QWidget* parent = nullptr);

    // Asked, and may ask the person, before Copy puts the selection on the clipboard: false
    // copies nothing. Unset, it may.
    std::function<bool()> mayCopy;
    // Asked without a question before a drag or the X11 selection takes the selected text:
    // true gives them nothing. Unset, nothing is withheld.
    std::function<bool()> isWithheld;

    void copySelection();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;
};

} // namespace zentrope
