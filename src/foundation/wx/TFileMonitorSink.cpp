/*
 * Connects the toolkit's file-system watcher to a folder change receiver. Folders go in as
 * internal paths and are made native for the watcher; its events come back through
 * onFileSystemEvent, which has translate pick the change type and path and then calls the
 * receiver. One change is handled at a time, and events that arrive meanwhile are dropped.
 */
#include "foundation/wx/TFileMonitorSink.h"

#include <wx/filename.h>

#include "foundation/platform/FileSys.h"
#include "foundation/wx/WxString.h"

namespace {

wxString nativeFolder(const TString& folder) {
    return wxString::FromUTF8(zplat::toNativePath(folder.toUtf8()));
}

TString internalPath(const wxString& native) {
    const wxScopedCharBuffer utf8 = native.utf8_str();
    if (!utf8.data())
        return TString();
    return TString(zplat::fromNativePath(std::string(utf8.data(), utf8.length())), true);
}

}  // namespace

TFileMonitorSink::TFileMonitorSink(TFolderChangeReceiver* receiver) : receiver_(receiver) {
    Bind(wxEVT_FSWATCHER, &TFileMonitorSink::onFileSystemEvent, this);
}

TFileMonitorSink::~TFileMonitorSink() {
    Unbind(wxEVT_FSWATCHER, &TFileMonitorSink::onFileSystemEvent, this);
}

bool TFileMonitorSink::addFolder(const TString& folder) {
    // DirName takes the whole path as a folder; otherwise its last part would be read as a file
    // name.
    return Add(wxFileName::DirName(nativeFolder(folder)), wxFSW_EVENT_CREATE | wxFSW_EVENT_RENAME | wxFSW_EVENT_MODIFY);
}

bool TFileMonitorSink::removeFolder(const TString& folder) {
    return Remove(wxFileName::DirName(nativeFolder(folder)));
}

bool TFileMonitorSink::translate(int changeFlags, const wxString& path, const wxString& newPath, TString& outPath,
                                 TFileChangeType& outType) {
    // Compares the whole value, not single bits, so a combination of flags ends in default.
    switch (changeFlags) {
    case wxFSW_EVENT_CREATE:
        outType = fctCreate;
        break;
    case wxFSW_EVENT_MODIFY:
        outType = fctChange;
        break;
    case wxFSW_EVENT_RENAME:
        outType = fctRename;
        break;
    case wxFSW_EVENT_ATTRIB:
        outType = fctAttrib;
        break;
    default:
        return false;
    }
    // Renaming "a.tmp" to "a.txt" reports "a.txt"; a rename without a new path falls back to the
    // old one. outType is already set even if an empty path makes the result false.
    outPath = internalPath(outType == fctRename && !newPath.empty() ? newPath : path);
    return !outPath.isEmpty();
}

void TFileMonitorSink::onFileSystemEvent(wxFileSystemWatcherEvent& event) {
    // Keeps the receiver from being entered again from a nested event loop.
    if (busy_ || !receiver_)
        return;
    TString path;
    TFileChangeType type = fctChange;
    if (!translate(event.GetChangeType(), event.GetPath().GetFullPath(), event.GetNewPath().GetFullPath(), path,
                   type))
        return;
    busy_ = true;
    receiver_->onFileChange(path, type);
    busy_ = false;
}
