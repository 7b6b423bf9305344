// The "grid" key of the cylinder and include snap metas: a lattice of cells in the meta's own
// frame on which everything the meta contributes is repeated.
#pragma once

#include "foundation/TIniValueIO.h"
#include "foundation/TLogManager.h"
#include "foundation/TMatrix.h"

struct TSnapGridRepeat {
    // Upper bounds on what one meta may repeat; larger grids are refused with the warning.
    static constexpr int maxAxisCount = 256;
    static constexpr int maxCellCount = 65536;

    int count[3] = {1, 1, 1};
    double step[3] = {0, 0, 0};
    bool centre[3] = {false, false, false};

    bool repeats() const { return count[0] > 1 || count[1] > 1 || count[2] > 1; }
    int cellCount() const { return count[0] * count[1] * count[2]; }

    // Reads (then validates with the log) or writes the record under the key.
    void ioGridKey(TIniValueIO& store, bool reading, TLogSink* log, const TString& key);
    // Counts of 1 and above, steps only on repeated axes; a negative count or one beyond
    // the limits is invalid (the axis falls back to one cell) and warned about.
    void validate(TLogSink* log);
    void getMinCorner(double& x, double& y, double& z) const;
    void getMaxCorner(double& x, double& y, double& z) const;
    // The local offset of a cell; cells are visited with X fastest, then Y, then Z.
    TPoint3 cellOffset(int ix, int iy, int iz) const;
    // The cell offsets in visiting order.
    template <class F>
    void forEachCell(F f) const {
        for (int iz = 0; iz < count[2]; ++iz)
            for (int iy = 0; iy < count[1]; ++iy)
                for (int ix = 0; ix < count[0]; ++ix)
                    f(cellOffset(ix, iy, iz));
    }
    // The same until f answers false.
    template <class F>
    void forEachCellWhile(F f) const {
        for (int iz = 0; iz < count[2]; ++iz)
            for (int iy = 0; iy < count[1]; ++iy)
                for (int ix = 0; ix < count[0]; ++ix)
                    if (!f(cellOffset(ix, iy, iz)))
                        return;
    }
    TString toText() const;

    bool operator==(const TSnapGridRepeat& o) const;
};

// The translation of a cell applied in the local frame of matrix m.
TMatrix snapCellMatrix(const TPoint3& offset, const TMatrix& m);
