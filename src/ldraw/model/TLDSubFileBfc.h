// Back face culling (BFC) of subfiles. The analysis reads a subfile's BFC metas in line
// order, decides whether the subfile is certified and stamps its references, triangles
// and quads with the winding in force (and references with their INVERTNEXT); misplaced
// metas are reported and ignored. A render preparation then walks the reference tree of
// a part and keeps culling on only while every subfile with surfaces is certified.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/TMatrix.h"
#include "ldraw/model/TLDWinding.h"

class TLDSubFile;
class TLDLineBase;
class TLDQuadLine;
class TLDSurfaceLine;
class TLogContext;
class TLogSink;

class TLDBfcCheck {
public:
    enum : int32_t {
        stateStart = 0,       // nothing BFC related seen yet
        stateRenderSeen = 1,  // render content came before any certification
        stateCertified = 2,
        stateNoCertify = 3
    };

    // Starts a pass: the subfile is not certified until a CERTIFY says so. log may be null.
    TLDBfcCheck(TLDSubFile* subFile, TLogSink* log);

    // The pending INVERTNEXT, for a meta or reference line in tsParsed: an INVERTNEXT
    // waits for the next reference; any other meta but the "BGT" group meta cancels it.
    void takePending(TLDLineBase* line);
    // The BFC rules for a line in tsParsed: certify, clip and winding metas, and the
    // stamps of references, triangles and quads.
    void takeLine(TLDLineBase* line);
    // The first GENERATED meta starts over: not certified, counter-clockwise.
    void restart();

    TLDSubFile* subFile;  // not owned
    TLogSink* log;        // not owned
    int32_t state = stateStart;
    bool ccw = true;                        // the winding in force
    TLDLineBase* pendingInvert = nullptr;   // an INVERTNEXT waiting for its reference
    bool invertNextRef = false;             // the reference being read takes an INVERTNEXT

    // The warning for a BFC meta that the state does not allow here.
    void placementWarning() const;
};

// A pass with the BFC rules alone over the subfile's lines in tsParsed, the context's
// line number following the line read (counted from the file's start when asked).
void checkSubFileBfc(TLDSubFile* subFile, TLogContext* log, bool fileLineNumbers);

// The culling decision of one render preparation of a subfile.
class TLDCullingWalk {
public:
    // Culling starts on exactly when the prepared subfile is certified.
    TLDCullingWalk(TLDSubFile* top, TLogSink* log);

    // The winding mode of a subfile's own triangles and quads, entered with the accumulated
    // matrix and inversion; an uncertified subfile with surfaces switches culling off.
    TLDWindingMode enterSubFile(TLDSubFile* s, const TMatrix& m, bool invert);
    // A valid quad met while walking: a twisted one switches culling off.
    void quadMet(const TLDQuadLine* quad);
    // The closing information of a successful preparation.
    void finish() const;

    // Walks the reference tree from the top subfile, depth first in line order: each valid
    // triangle and quad is handed to visit with the winding mode of its subfile and its
    // accumulated matrix. Missing and unloaded subfiles are skipped, a subfile already on the
    // path is not entered again, and a subfile met again with the same matrix and inversion
    // (without visit: met again at all) is walked only once.
    using Visit = std::function<void(TLDSurfaceLine* line, TLDWindingMode mode, const TMatrix& m)>;
    void walk(const Visit& visit);

    TLDSubFile* top;  // not owned
    TLogSink* log;    // not owned
    bool culling;
};
