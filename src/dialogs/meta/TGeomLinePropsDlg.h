// The property dialog of a line, triangle, quad or conditional line: its colour code and
// points, with a button that reverses the winding. Coordinates show with three decimals; a
// field the user did not change keeps the line's exact value.
#pragma once

#include <wx/string.h>

#include "dialogs/meta/TMetaLineDlg.h"

class TGeomLinePropsDlg : public TMetaLineDlg {
public:
    using TMetaLineDlg::TMetaLineDlg;
    void buildRows() override;

    // Reverses the rows of the points that take part in the winding.
    void flipWinding();

protected:
    void loadValues() override;
    void setInitialFocus() override;
    void applyValues() override;

private:
    // A coordinate field with the exact value behind the text it shows.
    struct Coordinate {
        wxTextCtrl* field = nullptr;
        float exact = 0;
        wxString shown;
    };
    float read(const Coordinate& c) const;
    void write(Coordinate& c, float value);

    wxTextCtrl* colour_ = nullptr;
    Coordinate points_[4][3];
    int pointCount_ = 0;
};

bool runGeomLinePropsDlg(wxWindow* parent, TLDLineBase* line, TEditManagerSession* session);
