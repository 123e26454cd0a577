#pragma once

#include <array>

namespace zentrope {

// Selection handles: the first eight are the box handles of a rectangle, start and end are line
// ends, anchor and center belong to text bubbles and magnifiers, label is a ruler's label.
enum class EditorResizeHandle { topLeft, top, topRight, right, bottomRight, bottom, bottomLeft, left, start, end, anchor, center, label };

inline constexpr std::array<EditorResizeHandle, 13> allResizeHandles = {
    EditorResizeHandle::topLeft,    EditorResizeHandle::top,    EditorResizeHandle::topRight,
    EditorResizeHandle::right,      EditorResizeHandle::bottomRight, EditorResizeHandle::bottom,
    EditorResizeHandle::bottomLeft, EditorResizeHandle::left,   EditorResizeHandle::start,
    EditorResizeHandle::end,        EditorResizeHandle::anchor, EditorResizeHandle::center,
    EditorResizeHandle::label};

} // namespace zentrope
