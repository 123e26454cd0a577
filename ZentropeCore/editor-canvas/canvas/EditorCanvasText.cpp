// Inline text editing on the canvas: a field over the bubble's text area, Return commits, Esc
// throws the edit away.

#include "EditorCanvasView.h"

#include "EditorFont.h"
#include "EditorInlineTextField.h"
#include "EditorTextBubble.h"
#include "ZentropeLocalisation.h"

#include <QPointer>

#include <cmath>

namespace zentrope {

namespace {

// The editor's font measures in points of a 72 dpi device; a widget needs pixels.
QFont fieldFont(double pixelSize) {
    QFont font = EditorFont::font(pixelSize, EditorFont::Weight::semibold);
    // Pixel sizes are whole numbers and must be above zero, so the size is rounded and held at 1
    // or more: 14.4 becomes 14, and 0.3 becomes 1 rather than 0.
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    return font;
}

} // namespace

// Starts a new text from a placement given by the bubble's centre; the origin is worked out for an
// empty string because nothing has been typed yet. The pending placement is cleared before the
// check for an open field, so it ends even when no new field is started.
void EditorCanvasView::beginTextEditing(Point anchor, Point bubbleCenter) {
    const Point origin = EditorTextBubble::unconstrainedOrigin(bubbleCenter, QString(), EditorTextBubble::fontSize);
    pendingTextAnchor_.reset();
    pendingTextCursor_.reset();
    if (textEditor_) return;
    beginTextEditing(std::nullopt, QString(), anchor, origin, annotationColor_, EditorTextBubble::fontSize);
}

// An index means an existing annotation is being edited, none means a new one. An open field is
// left as it is, so its unsaved text is not overwritten.
void EditorCanvasView::beginTextEditing(std::optional<Index> index, const QString& value, Point anchor, Point origin,
                                        const EditorColor& color, double fontSize) {
    if (textEditor_) return;
    textEditingIndex_ = index;
    textEditingAnchor_ = anchor;
    textEditingOrigin_ = origin;
    textEditingFontSize_ = fontSize;
    textEditingColor_ = color;

    auto* field = new EditorInlineTextField(value, this);
    field->setFont(fieldFont(fontSize * zoom_));
    QPalette palette = field->palette();
    palette.setColor(QPalette::Text, color.toQColor());
    field->setPalette(palette);
    if (!index) field->setPlaceholderText(L("Type text"));
    field->setAccessibleName(L("Text annotation"));
    connect(field, &QLineEdit::returnPressed, this, [this] { commitTextEditing(); });
    // The text area is measured from the typed text, so each change has to resize the field and
    // repaint the bubble around it.
    connect(field, &QLineEdit::textChanged, this, [this] {
        updateTextEditorFrame();
        update();
    });
    QPointer<EditorCanvasView> canvas(this);
    field->onCancel = [canvas] {
        if (canvas && canvas->textEditor_) canvas->dismissTextEditor();
    };
    // Must be set before the frame update, which returns early while there is no field.
    textEditor_ = field;
    updateTextEditorFrame();
    field->show();
    field->setFocus(Qt::OtherFocusReason);
    update();
}

void EditorCanvasView::updateTextEditorFrame() {
    if (!session_ || !textEditor_ || !textEditingOrigin_ || !textEditingFontSize_) return;
    // The font is set again here because the zoom may have changed since the field was created.
    textEditor_->setFont(fieldFont(*textEditingFontSize_ * zoom_));
    const Rect text = EditorTextBubble::textRect(textEditor_->text(), *textEditingOrigin_, *textEditingFontSize_);
    const Rect image = imageRect(*session_);
    // Image pixels are scaled by the zoom and shifted to where the image sits in the view: with
    // the image at x 50 and zoom 2, text at x 30 lands at 110.
    const Rect view(image.minX() + text.minX() * zoom_, image.minY() + text.minY() * zoom_, text.width() * zoom_,
                    text.height() * zoom_);
    // Rounds outwards to whole pixels, so the field is never smaller than the text area.
    textEditor_->setGeometry(widgetRect(view).toAlignedRect());
}

void EditorCanvasView::commitTextEditing() {
    if (!session_ || !textEditor_ || !textEditingAnchor_ || !textEditingOrigin_ || !textEditingColor_ ||
        !textEditingFontSize_) {
        dismissTextEditor();
        return;
    }
    // Everything the commit needs is copied before the field is dismissed, because dismissing
    // resets all the editing state. Whitespace around the text is dropped, so a new text of blanks
    // alone adds nothing.
    const QString value = textEditor_->text().trimmed();
    const auto index = textEditingIndex_;
    const EditorAnnotation::Text text{value, *textEditingAnchor_, *textEditingOrigin_, *textEditingColor_,
                                      *textEditingFontSize_};
    dismissTextEditor();
    if (!index) {
        if (value.isEmpty()) return;
        const size_t n = session_->annotations().size();
        session_->add(text);
        // A text the session refuses (size limits) changes nothing: no tool switch, no
        // selection, no report.
        if (session_->annotations().size() <= n) return;
        // Switching the tool cancels the interaction and clears the selection, so it has to come
        // before the new text is selected.
        if (tool_ == EditorTool::text) setTool(EditorTool::select);
        selectedIndex_ = Index(session_->annotations().size()) - 1;
        selectedAnnotation_ = session_->annotations().back();
        notifySelectionChanged();
        if (onChanged) onChanged();
        update();
        return;
    }
    const bool changed = session_->updateText(*index, value);
    // Checked against the list as it stands after the update, before the index is used to read
    // from it.
    if (*index < 0 || *index >= Index(session_->annotations().size())) return;
    selectedIndex_ = index;
    selectedAnnotation_ = session_->annotations()[size_t(*index)];
    notifySelectionChanged();
    if (changed && onChanged) onChanged();
    update();
}

void EditorCanvasView::cancelTextEditing() {
    if (textEditor_) dismissTextEditor();
}

void EditorCanvasView::dismissTextEditor() {
    if (!textEditor_) return;
    EditorInlineTextField* field = textEditor_;
    // The member is cleared first, so a call that comes back in while the field is being hidden
    // finds no editor and returns.
    textEditor_ = nullptr;
    field->onCancel = nullptr;
    field->disconnect(this);
    field->hide();
    // Deletion waits for the event loop because this can run inside the field's own Return or
    // cancel callback.
    field->deleteLater();
    textEditingIndex_.reset();
    textEditingAnchor_.reset();
    textEditingOrigin_.reset();
    textEditingFontSize_.reset();
    textEditingColor_.reset();
    if (hasFocus() || !focusWidget()) setFocus(Qt::OtherFocusReason);
    update();
}

} // namespace zentrope
