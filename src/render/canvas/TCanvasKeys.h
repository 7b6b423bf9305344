// wx key events turned into the GUI's key input record.
#pragma once

#include <wx/event.h>

#include "render/TGuiInputEvent.h"

// Fills the key fields of the record from a character event (rawKey false) or a key-release
// event (rawKey true): the event's key code and modifiers, with Shift also taken from the live
// keyboard state. True when the record now holds a usable key.
bool translateKeyEvent(const wxKeyEvent& event, bool rawKey, int x, int y, TGuiInputEvent& record);
