#include "app/shell/TStdDialogRunner.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/TAppLifecycleFiles.h"
#include "foundation/platform/FileSys.h"
#include "foundation/wx/WxString.h"

namespace {

// Paths cross into the toolkit in native form and come back as internal paths.
wxString stdDialogRunnerNativeWx(const TString& internal) {
    return toWxString(TString(zplat::toNativePath(internal.toUtf8()), true));
}

TString internalOf(const wxString& native) {
    return TString(zplat::fromNativePath(fromWxString(native).toUtf8()), true);
}

// A chosen name that the internal path form cannot hold: said so, and false.
bool acceptedName(const wxString& native, wxWindow* parent) {
    const std::string name = fromWxString(native).toUtf8();
    if (!nativeNameHasBackslash(name))
        return true;
    wxMessageBox(wxString::FromUTF8(backslashNameProblem(name).c_str()), _("Message"), wxOK, parent);
    return false;
}

}  // namespace

TString withDefaultExtension(const TString& path, const TString& extension) {
    if (extension.isEmpty() || !path.fileExt().isEmpty())
        return path;
    TString out = path;
    if (extension[0] != u'.')
        out += u'.';
    out += extension;
    return out;
}

namespace {

std::vector<std::u16string> splitAt(const std::u16string& s, char16_t separator) {
    std::vector<std::u16string> out(1);
    for (char16_t u : s) {
        if (u == separator)
            out.emplace_back();
        else
            out.back() += u;
    }
    return out;
}

}  // namespace

TString withUpperCasePatterns(const TString& filter) {
    std::vector<std::u16string> fields = splitAt(filter.str(), u'|');
    for (size_t f = 1; f < fields.size(); f += 2) {
        std::vector<std::u16string> patterns = splitAt(fields[f], u';');
        const size_t given = patterns.size();
        for (size_t i = 0; i < given; ++i) {
            std::u16string upper = patterns[i];
            for (char16_t& u : upper)
                u = TString::upperAscii(u);
            if (std::find(patterns.begin(), patterns.end(), upper) == patterns.end())
                patterns.push_back(upper);
        }
        std::u16string joined;
        for (size_t i = 0; i < patterns.size(); ++i)
            joined += (i ? u";" : u"") + patterns[i];
        fields[f] = joined;
    }
    std::u16string out;
    for (size_t f = 0; f < fields.size(); ++f)
        out += (f ? u"|" : u"") + fields[f];
    return TString(out);
}

TQuestionAnswer questionAnswerOf(int boxResult) {
    switch (boxResult) {
        case wxYES:
            return qaYes;
        case wxNO:
            return qaNo;
        case wxCANCEL:
            return qaCancel;
        case wxOK:
            return qaOk;
        default:
            return qaNone;
    }
}

long questionBoxStyle(const TString& message, int withCancel) {
    // Yes to this one keeps a folder that is no library: Return must not give it.
    const bool noByDefault = message == TString(notALibraryQuestion);
    return wxYES_NO | (withCancel == 1 ? wxCANCEL : 0) | (noByDefault ? wxNO_DEFAULT : 0);
}

TQuestionAnswer TStdDialogRunner::runQuestionBox(const TString& caption, const TString& message, int withCancel) {
    const long style = questionBoxStyle(message, withCancel);
    return questionAnswerOf(wxMessageBox(toWxString(message), toWxString(caption), style, parent()));
}

void TStdDialogRunner::runMessageBox(const TString& message, const TString& caption) {
    wxMessageBox(toWxString(message), toWxString(caption), wxOK, parent());
}

bool TStdDialogRunner::runOpenFileDlg(const TString& folder, const TString& caption, const TString& filter,
                                      TString& path) {
    wxFileDialog dialog(parent(), toWxString(caption), stdDialogRunnerNativeWx(folder),
                        path.isEmpty() ? wxString() : toWxString(path.fileName()),
                        toWxString(withUpperCasePatterns(filter)), wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxDefaultPosition,
                        wxDefaultSize, wxS("wxFileDialog"));
    do {
        if (dialog.ShowModal() != wxID_OK)
            return false;
    } while (!acceptedName(dialog.GetPath(), parent()));
    path = internalOf(dialog.GetPath());
    return true;
}

bool TStdDialogRunner::runSaveFileDlg(const TString& caption, const TString& extension, TString& path,
                                      TFileNameCheck& validator) {
    wxFileDialog dialog(parent(), toWxString(caption), stdDialogRunnerNativeWx(path.folderOf(true)), toWxString(path.fileName()),
                        wxEmptyString, wxFD_SAVE | wxFD_CHANGE_DIR, wxDefaultPosition, wxDefaultSize,
                        wxS("wxFileDialog"));
    while (dialog.ShowModal() == wxID_OK) {
        if (!acceptedName(dialog.GetPath(), parent()))
            continue;
        path = withDefaultExtension(internalOf(dialog.GetPath()), extension);
        if (validator.check(path))
            return true;
        dialog.SetFilename(toWxString(path.fileName()));
    }
    return false;
}

bool TStdDialogRunner::runTextInputDlg(const TString& caption, const TString& message, TString& value) {
    wxTextEntryDialog dialog(parent(), toWxString(message), toWxString(caption), toWxString(value),
                             wxOK | wxCANCEL | wxCENTRE);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    value = fromWxString(dialog.GetValue());
    return true;
}

bool TStdDialogRunner::runFolderDlg(const TString& folder, const TString& message, TString& result) {
    wxString chosen;
    do
        chosen = wxDirSelector(toWxString(message), stdDialogRunnerNativeWx(folder), wxDD_DEFAULT_STYLE);
    while (!chosen.empty() && !acceptedName(chosen, nullptr));
    result = chosen.empty() ? TString() : internalOf(chosen);
    if (result.isEmpty())
        return false;
    result.toFolderPath(true);
    return true;
}
