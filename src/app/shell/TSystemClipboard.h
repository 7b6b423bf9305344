// The system clipboard's text through the toolkit.
#pragma once

#include "app/TEnvDialogLinks.h"

class TWxClipboard : public TSystemClipboard {
public:
    bool hasText() override;
    bool setText(const TString& text) override;
};
