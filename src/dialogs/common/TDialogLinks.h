// What a dialog folder's install function is given by the program.
#pragma once

#include <functional>

class wxWindow;

struct TDialogLinks {
    // The window the dialogs open over, asked at that moment (null: none).
    std::function<wxWindow*()> mainWindow;
};
