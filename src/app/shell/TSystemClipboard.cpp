#include "app/shell/TSystemClipboard.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include "foundation/wx/WxString.h"

bool TWxClipboard::hasText() {
    wxClipboardLocker lock;
    return !!lock && wxTheClipboard->IsSupported(wxDataFormat(wxDF_UNICODETEXT));
}

bool TWxClipboard::setText(const TString& text) {
    wxClipboardLocker lock;
    if (!lock)
        return false;
    return wxTheClipboard->SetData(new wxTextDataObject(toWxString(text)));
}
