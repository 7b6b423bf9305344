// The export frame of a view: a size ("1920x1080") or an aspect ratio ("16:9", "1.85") that the
// view outlines so that the user can compose an exported picture.
#pragma once

#include "foundation/TRect.h"
#include "foundation/TString.h"

enum class TExportFrameKind : int { size = 0, aspect = 1, decimal = 2 };

class TExportFrame {
public:
    int a = 1920;  // width, or the ratio's numerator
    int b = 1080;  // height, or the ratio's denominator
    double ratio = 16.0 / 9.0;
    TExportFrameKind kind = TExportFrameKind::size;

    bool operator==(const TExportFrame& o) const {
        return a == o.a && b == o.b && ratio == o.ratio && kind == o.kind;
    }
    bool operator!=(const TExportFrame& o) const { return !(*this == o); }

    // Reads the text form; true when it gives a ratio above 0. The record is filled either way.
    bool parse(const TString& text);
    // "1920x1080", "16:9", or the ratio with two decimals ("1.50").
    TString toText() const;

    // The largest rectangle of the frame's ratio inside view, border pixels in from its sides,
    // centred (integer division). False, nothing drawn, when border is 0 and the view already
    // has the ratio within tol, or when the view or the ratio is empty.
    bool fitRect(const TRect& view, TRect& frame, bool ignoreOrigin, int border, double tol) const;
    // The rectangle a pane shows: margin 4 at the pane's origin.
    bool paneRect(int width, int height, TRect& frame) const {
        return fitRect(TRect(0, 0, width, height), frame, true, kPaneMargin, 0);
    }

    static constexpr int kPaneMargin = 4;
};
