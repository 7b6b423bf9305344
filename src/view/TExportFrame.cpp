/*
 * Converts an export frame between its text and its numbers, and fits its ratio into a view.
 * Parsing overwrites the record even when it returns false, and the ratio it leaves there is what
 * the fit uses.
 */
#include "view/TExportFrame.h"

#include <algorithm>
#include <cmath>

bool TExportFrame::parse(const TString& text) {
    int sep = text.find(u'x', 0, true);
    char16_t sepChar = u'x';
    if (sep < 0) {
        sep = text.find(u':');
        sepChar = u':';
    }
    // "16:9" gives a = 16, b = 9 and a ratio of about 1.78. A zero on either side gives ratio 0,
    // which fitRect rejects, and also avoids dividing by zero.
    if (sep >= 0) {
        kind = sepChar == u'x' ? TExportFrameKind::size : TExportFrameKind::aspect;
        a = std::max(text.mid(0, sep).toInt(0), 0);
        const int height = text.mid(sep + 1).toInt(0);
        if (height < 0) {
            b = 0;
            ratio = 0;
            return false;
        }
        b = height;
        if (a > 0 && b > 0) {
            ratio = double(a) / b;
            return ratio > 0;
        }
        ratio = 0;
        return false;
    }
    const double number = text.toDouble(0);
    kind = TExportFrameKind::decimal;
    a = b = 0;
    ratio = number < 0 ? 0 : number;
    return number > 0;
}

TString TExportFrame::toText() const {
    TString t;
    switch (kind) {
    case TExportFrameKind::size:
    case TExportFrameKind::aspect:
        t.appendInt(a);
        t += kind == TExportFrameKind::size ? "x" : ":";
        t.appendInt(b);
        break;
    case TExportFrameKind::decimal:
        t.appendFloat(ratio, 2, true, false);
        break;
    }
    return t;
}

bool TExportFrame::fitRect(const TRect& view, TRect& frame, bool ignoreOrigin, int border, double tol) const {
    if (view.w <= 0 || view.h <= 0 || !(ratio > 0) || !std::isfinite(ratio))
        return false;
    const double f = double(view.w) / view.h, e = ratio;
    if (border == 0 && std::fabs(f - e) <= tol)
        return false;
    // The tighter side is filled and the other follows from the ratio. An 800x600 view with border
    // 4 and ratio 16:9 gives w = 792, h = 445, placed at x = 4, y = 77.
    if (e > f) {
        frame.w = view.w - 2 * border;
        frame.h = int(std::floor(frame.w / e));
    } else {
        frame.h = view.h - 2 * border;
        frame.w = int(std::floor(e * frame.h));
    }
    if (frame.w <= 0 || frame.h <= 0)
        return false;
    frame.x = (ignoreOrigin ? 0 : view.x) + (view.w - frame.w) / 2;
    frame.y = (ignoreOrigin ? 0 : view.y) + (view.h - frame.h) / 2;
    return true;
}
