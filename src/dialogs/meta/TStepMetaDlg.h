// The property dialog of a STEP or ROTSTEP line: the step kind and three angles, which it can
// sample from the last used editing view, apply to that view, and copy to and paste from the
// clipboard (the dialog's context menu).
#pragma once

#include <functional>
#include <memory>

#include "dialogs/meta/TMetaLineDlg.h"
#include "foundation/TMatrix.h"
#include "ldraw/meta/TRotStepInfo.h"

class wxMenu;

// The editing view the step dialog samples and turns.
class TStepViewLink {
public:
    virtual ~TStepViewLink() = default;
    virtual bool is2D() const = 0;
    // The camera's current orientation.
    virtual TMatrix orientation() = 0;
    // Takes the orientation, switching a 2D view to 3D first, and redraws.
    virtual void applyOrientation(const TMatrix& matrix) = 0;
};

// The last used editing view, or null; installed at start-up.
void setStepViewSource(std::function<TStepViewLink*()> source);

class TStepMetaDlg : public TMetaLineDlg {
public:
    TStepMetaDlg(wxWindow* parent, TLDLineBase* line, TEditManagerSession* session, const TString& title);
    ~TStepMetaDlg() override;
    void buildRows() override;

    // The commands of the buttons and of the context menu.
    void sampleView();
    void applyToView();
    void copyAngles();
    void pasteAngles();
    wxMenu* contextMenu() const { return menu_.get(); }

protected:
    void loadValues() override;
    void setInitialFocus() override;
    void applyValues() override;

private:
    void transfer(TRotStepInfo& info, bool toControls);
    // The rotation in force before this line, and the default orientation.
    TMatrix rotationBefore() const;
    static TMatrix defaultOrientation();
    void onRightUp(wxMouseEvent& event);

    wxChoice* kind_ = nullptr;
    wxTextCtrl* angle_[3] = {};
    std::unique_ptr<wxMenu> menu_;
};

bool runStepMetaDlg(wxWindow* parent, TLDLineBase* line, TEditManagerSession* session);
