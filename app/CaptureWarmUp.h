#pragma once

namespace zentrope {

class CaptureServicing;

// Readies at start what the first capture would otherwise set up while the user waits: the
// display connection and window list of the capture service, the clipboard, and the PNG
// encoder's worker threads. Nothing is grabbed or kept, and what start-up freed goes back to the
// system once this is done.
void warmCapturePath(CaptureServicing& service);

} // namespace zentrope
