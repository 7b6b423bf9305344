// The system clipboard's text through the toolkit.
#pragma once

#include "app/TEnvDialogLinks.h"

class TWxClipboard : public TSystemClipboard {
public:
    // The text stays available to other programs after exit.
    ~TWxClipboard() override;
    bool hasText() override;
    bool setText(const TString& text) override;
    bool getText(TString& text) override;
};
