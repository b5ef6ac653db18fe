// A message box for a text that the system's box would show taller than the screen: the
// system's box grows with its text and never scrolls, so the format help on a 1024×768
// screen would have its last paragraph and its button below the edge. This box shows the
// text in a read-only field that scrolls, with the icon and "V redu", at most three quarters
// of the work area high (room for the frame; a long text stays a box rather than a page).
#pragma once

#include <string>

#include "platform/windows_api.h"

namespace koravin::win {

// Shows `text` (line feeds between its lines) in the scrolling box, modal, owned by `owner`
// and opened over the middle of it, with the system's `icon` (IDI_INFORMATION, ...); returns
// when it is closed. Returns false at once, showing nothing, when the text fits the system's
// box.
bool ShowLongMessageBox(HWND owner, const std::wstring& caption, const std::wstring& text,
                        LPCWSTR icon);

// Moves `window` over the middle of `owner`, kept inside the work area of the owner's monitor.
void PlaceOverOwner(HWND window, HWND owner);

}  // namespace koravin::win
