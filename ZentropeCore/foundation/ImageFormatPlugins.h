#pragma once

namespace zentrope {

// Qt loads every image-format plug-in it has (TIFF, WebP, MNG, … with their libraries, about
// 1 MB) the first time it reads an image without being told its format, the style's icons read
// from files by the editor's first window among them: some 20 ms on the main thread. Kept loaded
// from start they would stay resident in an idle program; loadAhead() loads them once, on a pool
// thread, as the first capture starts, so that they are there by the time its surface opens.
namespace ImageFormatPlugins {

// Any thread; only the first call does anything.
void loadAhead();

} // namespace ImageFormatPlugins

} // namespace zentrope
