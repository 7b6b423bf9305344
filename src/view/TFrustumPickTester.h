// The selection-volume test of a subfile's content (TLDSubFile::pickTest) on a frustum stack:
// whether anything the subfile shows lies in the volume. Subfiles are rejected by their bounding
// box first; a mesh counts when one of its vertices lies in the volume, a triangle, quad or edge
// line when one of its points does, a reference when its subfile's content does (the stack
// carries the volume into the subfile's space).
//
//     TFrustumStack stack;
//     screenRectVolume(projection, x0, y0, x1, y1, stack);
//     TFrustumPickTester tester(stack, session subfile, hidden stamp);
//     linesInVolume(*subFile, tester, lines);   // the top-level lines whose content meets it
//
// GUI thread; the stack's base must be set.
#pragma once

#include <vector>

#include "ldraw/model/TLDSubFile.h"

class TFrustumStack;
class TGLProjection;
class TLDLineBase;

class TFrustumPickTester : public TLDPickTester {
public:
    // ownSubFile: the subfile whose lines count by their step visibility; hideStamp: lines
    // carrying it are skipped (-2: none).
    TFrustumPickTester(TFrustumStack& stack, const TLDSubFile* ownSubFile, int hideStamp);

    bool acceptsSubFile(const TLDSubFile& subFile) override;
    bool pickGenerated(const TLDSubFile& subFile) override;
    bool hasMesh(const TLDSubFile& subFile) override;
    bool pickMesh(const TLDSubFile& subFile) override;
    bool clearsSnaps() const override { return false; }
    int hideStamp() const override { return hideStamp_; }
    bool isOwnSubFile(const TLDSubFile& subFile) const override { return &subFile == own_; }
    bool preTest(TLDLineBase& line) override;
    bool pickLine(TLDLineBase& line) override;

    // Whether the one line's content meets the volume (the visibility of the line itself is
    // not judged).
    bool lineMeets(TLDLineBase& line) { return preTest(line) && pickLine(line); }

private:
    TFrustumStack& stack_;
    const TLDSubFile* own_;
    int hideStamp_;
    int depth_ = 0;  // references entered
};

// The volume under the window rectangle (x0, y0)-(x1, y1) (window coordinates, y from the
// bottom; either corner order) between the near and far planes, in the model-view's input
// space, as the stack's base. False (stack left empty) for a rectangle without area or a
// projection that cannot be inverted.
bool screenRectVolume(const TGLProjection& projection, double x0, double y0, double x1, double y1,
                      TFrustumStack& stack);

// The valid, visible lines of subFile (not hidden by the tester's stamp) whose content meets the
// tester's volume, in line order.
void linesInVolume(TLDSubFile& subFile, TFrustumPickTester& tester, std::vector<TLDLineBase*>& out);
