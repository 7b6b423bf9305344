// Texts that dialog modules share with the code that fills and reads their lists.
#pragma once

#include "foundation/TString.h"

// The library search-path dialog's captions of a location's kind (TLDSearchPathEntry::TType):
// "User", "Official", "Unofficial", "Donors", translated when a catalogue is loaded. A kind
// outside the table gives an empty text.
inline constexpr int libraryKindCount = 4;
TString libraryKindCaption(int kind);

// An entry of the colour configuration file list that the library looks up by name.
inline constexpr const char* autoEntryText = "auto->";

// What stands for a separator in the menu-bar configuration dialog's lists.
inline constexpr const char* menuSeparatorText = "---===SEP===---";
