#include "app/shell/TSystemClipboard.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include "foundation/wx/WxString.h"

TWxClipboard::~TWxClipboard() {
    if (wxTheClipboard)
        wxTheClipboard->Flush();
}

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

bool TWxClipboard::getText(TString& text) {
    wxClipboardLocker lock;
    if (!lock || !wxTheClipboard->IsSupported(wxDataFormat(wxDF_UNICODETEXT)))
        return false;
    wxTextDataObject data;
    if (!wxTheClipboard->GetData(data))
        return false;
    text = fromWxString(data.GetText());
    return true;
}
