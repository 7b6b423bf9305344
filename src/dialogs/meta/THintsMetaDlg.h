// The dialogs of the HINTS and MIRROR_INFO metas: each record's fields, an orientation as nine
// numbers with a button that resets it to the identity.
#pragma once

#include "dialogs/meta/TMetaLineDlg.h"

struct TMirrorInfo;
struct TPartHints;

class THintsMetaDlg : public TMetaLineDlg {
    ZARVO_META_LINE_DLG_MEMBERS

private:
    void transfer(TPartHints& hints, bool toControls);

    wxChoice* fakeSeam_ = nullptr;
    wxTextCtrl* binOri_ = nullptr;
};

class TMirrorInfoMetaDlg : public TMetaLineDlg {
    ZARVO_META_LINE_DLG_MEMBERS

private:
    void transfer(TMirrorInfo& info, bool toControls);

    wxChoice* baseFlip_ = nullptr;
    wxChoice* kind_ = nullptr;
    wxTextCtrl* name_ = nullptr;
    wxTextCtrl* centre_ = nullptr;
    wxTextCtrl* orientation_ = nullptr;
    wxCheckBox* inheritable_ = nullptr;
};

// A counterpart name makes the kind "static"; no name with "static" makes it "self".
void normalizeMirrorKind(TMirrorInfo& info);

bool runHintsMetaDlg(wxWindow* parent, TLDLineBase* line, TEditManagerSession* session);
bool runMirrorInfoMetaDlg(wxWindow* parent, TLDLineBase* line, TEditManagerSession* session);
