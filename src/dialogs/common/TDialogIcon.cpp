#include "dialogs/common/TDialogIcon.h"

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/toplevel.h>

#include "app/TAppEnv.h"
#include "foundation/platform/FileSys.h"
#include "foundation/wx/WxString.h"

namespace {

void applyIcon(wxTopLevelWindow* window, const TString& name) {
    wxIcon icon;
    if (window && loadAppIcon(icon, name))
        window->SetIcon(icon);
}

}  // namespace

bool loadAppIcon(wxIcon& icon, const TString& path) {
    TString file = path;
    if (file.isEmpty() && appEnv())
        file = appEnv()->getAppIconPath();
    if (file.isEmpty() || !file.exists())
        return false;
    wxLogNull quiet;  // a broken picture is no reason for a message box
    wxImage image;
    if (!image.LoadFile(toWxString(TString(zplat::toNativePath(file.toUtf8()), true))) || !image.IsOk())
        return false;
    icon.CopyFromBitmap(wxBitmap(image));
    return icon.IsOk();
}

void setDialogIcon(wxDialog* dialog, const TString& name) { applyIcon(dialog, name); }

void setFrameIcon(wxTopLevelWindow* window, const TString& name) { applyIcon(window, name); }
