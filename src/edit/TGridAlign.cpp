#include "edit/TGridAlign.h"

#include "edit/TEditManagerSession.h"

bool gridFrameFrom3Points(const std::vector<TPoint3>& centres, int plane, TPoint3& origin, TMatrix& orientation) {
    if (centres.size() < 3 || plane < 0 || plane > 2)
        return false;
    const TPoint3& p0 = centres[0];
    TPoint3 u = centres[1] - p0;
    TPoint3 v = centres[2] - centres[1];
    const double lu = u.length(), lv = v.length();
    if (!(lu > 1e-9) || !(lv > 1e-9))
        return false;
    u = u / lu;
    v = v / lv;
    TPoint3 normal = plane == 0 ? u.cross(v) : v.cross(u);
    // Three points on one line span no plane.
    if (!(normal.length() > 1e-9))
        return false;
    normal.normalize();
    const TPoint3& first = u;
    TPoint3 third = plane == 2 ? normal.cross(first) : first.cross(normal);
    third.normalize();
    // Axis roles by plane: (first, normal, remaining) are (Z, X, Y) for YZ, (X, Y, Z) for XZ and
    // (X, Z, Y) for XY.
    TPoint3 rows[3];
    switch (plane) {
        case 0: rows[2] = first; rows[0] = normal; rows[1] = third; break;
        case 1: rows[0] = first; rows[1] = normal; rows[2] = third; break;
        default: rows[0] = first; rows[2] = normal; rows[1] = third; break;
    }
    orientation.setIdentity();
    orientation.setAxes(rows[0], rows[1], rows[2]);
    origin = p0;
    return true;
}

bool alignGridFrameTo3Points(TEditManagerSession& session, const std::vector<TPoint3>& centres, int plane) {
    TPoint3 origin;
    TMatrix orientation;
    if (!gridFrameFrom3Points(centres, plane, origin, orientation))
        return false;
    session.setGridFrame(origin, orientation);
    return true;
}
