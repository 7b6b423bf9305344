// The grid frame of a session: the origin and orientation in which grid snapping, grid steps,
// moves by steps and rotations by steps are measured. It starts as the world frame. The
// inverse orientation and the placement are recomputed lazily after a change.
#pragma once

#include "foundation/TMatrix.h"
#include "foundation/TVector.h"

class TEditManagerSession;

// Grid planes (axes of the frame); gpAll stands for all three axes in snapping.
enum TGridPlane : int { gpYZ = 0, gpXZ = 1, gpXY = 2, gpAll = 3 };

class TEditFrame {
public:
    explicit TEditFrame(TEditManagerSession* session) : session_(session) {}

    const TPoint3& origin() const { return origin_; }
    const TMatrix& orientation() const { return orientation_; }
    // Stores both (the orientation's translation is dropped); no notification.
    void set(const TPoint3& origin, const TMatrix& orientation);
    void reset() { set(TPoint3(0, 0, 0), TMatrix()); }
    const TMatrix& inverseOrientation();
    const TMatrix& placement();
    // The placement is exactly the identity.
    bool isWorld();

    // matrix = matrix x inverse orientation, respectively x orientation.
    void toLocal(TMatrix& m);
    void toWorld(TMatrix& m);
    void pointToLocal(TPoint3& p);
    void pointToWorld(TPoint3& p);
    // Position through pointToLocal (pointToWorld), rotation through toLocal (toWorld).
    void matrixToLocal(TMatrix& m);
    void matrixToWorld(TMatrix& m);
    // The orientation of a grid plane inside the frame, followed by the frame's orientation.
    void planeMatrix(int plane, TMatrix& m, bool flip);

    // Steps of the session's current move and rotation presets; values snap to the nearest
    // multiple of their step, halves away from zero. The point is in frame coordinates.
    void snapToGrid(TPoint3& p, int plane) const;
    void gridPoint(int plane, double u, double v, TPoint3& out, bool rotate, double w) const;
    void gridStep(int axis, double count, TPoint3& out, bool rotate) const;
    // Snapped to the rotation step and brought into (-180, 180].
    double snapAngle(double degrees) const;

    void updateInverse();
    // Posts kind 68 for the session.
    void notifyChanged();

private:
    void ensure() {
        if (dirty_)
            updateInverse();
    }

    TEditManagerSession* session_;  // not owned
    TPoint3 origin_{0, 0, 0};
    TMatrix orientation_;
    TMatrix inverseOrientation_;
    TMatrix placement_;
    bool isWorld_ = true;
    bool dirty_ = true;
};

// value snapped to the nearest multiple of step (halves away from zero); a step of 0 keeps it.
double snapToStep(double value, double step);
// An angle in degrees brought into (-180, 180].
double normaliseAngle(double degrees);
