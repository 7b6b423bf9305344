#include "dialogs/common/TDialogIcon.h"

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/icon.h>
#include <wx/iconbndl.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/log.h>
#include <wx/toplevel.h>

#include "app/TAppEnv.h"
#include "foundation/platform/FileSys.h"
#include "foundation/wx/WxString.h"

namespace {

// The picture with its smaller standard sizes, so that title bars and task lists find theirs.
void applyIcon(wxTopLevelWindow* window, const TString& name) {
    wxIcon icon;
    if (!window || !loadAppIcon(icon, name))
        return;
    wxIconBundle bundle(icon);
    const wxImage image = icon.ConvertToImage();
    for (int size : {16, 32, 48}) {
        if (size >= image.GetWidth() || size >= image.GetHeight())
            continue;
        wxIcon smaller;
        smaller.CopyFromBitmap(wxBitmap(image.Scale(size, size, wxIMAGE_QUALITY_HIGH)));
        bundle.AddIcon(smaller);
    }
    window->SetIcons(bundle);
}

}  // namespace

bool loadAppIcon(wxIcon& icon, const TString& path) {
    TString file = path;
    if (file.isEmpty() && appEnv())
        file = appEnv()->getAppIconPath();
    if (file.isEmpty() || !file.exists())
        return false;
    wxLogNull quiet;  // a broken picture is no reason for a message box
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);  // the program's own icon is a PNG
    wxImage image;
    if (!image.LoadFile(toWxString(TString(zplat::toNativePath(file.toUtf8()), true))) || !image.IsOk())
        return false;
    icon.CopyFromBitmap(wxBitmap(image));
    return icon.IsOk();
}

void setDialogIcon(wxDialog* dialog, const TString& name) { applyIcon(dialog, name); }

void setFrameIcon(wxTopLevelWindow* window, const TString& name) { applyIcon(window, name); }
