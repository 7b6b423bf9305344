// The walks of a subfile's content for drawing and measuring: from a subfile through its
// reference lines into the referenced subfiles, down to the subfiles at mesh level, which are
// placed as one prepared mesh each. Subfiles that are not drawable yet (loading, to prepare,
// failed, missing) are shown by their state's placeholder box.
//
// Lines are skipped when the helper says so: beyond the step limit of the root subfile, not
// visible in animation mode, hidden (hide stamp), excluded (exclusion tag), or with the
// visibility bit clear (bit value 2 for lines of the root subfile in editing views, else 1).
//
// The walks recurse per reference level; a reference back into a subfile on the current walk
// path, and a chain deeper than TLDSubFile::kMaxReferenceDepth, end there (the cycle check of
// the subfile normally cuts them first), so hostile files neither loop nor overflow.
#pragma once

#include <cstdint>
#include <unordered_set>

class TBoundBox;
class TLDLineBase;
class TLDSubFile;
class TLDrawColor;
class TLDSubFileRenderHelper;
class TMatrix;

// Adds the subfile's content to the helper's lists under the matrix (null: identity) with the
// colour standing for 16. False when a part of the content is not drawable yet.
bool drawSubFileContent(TLDSubFile& subFile, TLDSubFileRenderHelper& helper, const TMatrix* matrix,
                        const TLDrawColor* color);

// The same for the listed lines of the subfile only (the helper's own subfile, at the root),
// with the step limit and skip rules of the whole walk.
bool drawSubFileLines(TLDSubFile& subFile, TLDSubFileRenderHelper& helper, const TLDrawColor* color,
                      const std::unordered_set<const TLDLineBase*>& lines);

// The overlay items (markers) of the content, the last line first, through references.
// False when an overlay item could not be reached (content still loading).
bool drawSubFileOverlay(TLDSubFile& subFile, TLDSubFileRenderHelper& helper, const TMatrix* matrix,
                        const TLDrawColor* color);

// The box of the content under the matrix (null: identity): at mesh level the mesh's box, a
// placeholder's box for subfiles not ready; model level adds the boxes of the references (not
// those of type 2 to 5 lines), up to the step limit (0: all), skipping lines carrying the
// excluded tag (negative: none) or whose visibility bit is clear (value 2 for lines of the
// context subfile, else 1). True when the box is final (nothing still loading).
bool calcSubFileBounds(TLDSubFile& subFile, TBoundBox& box, const TMatrix* matrix, int stepLimit,
                       intptr_t excludedTag, const TLDSubFile* context);

// A reference line's matrix placed under an outer matrix (null: the line's own).
TMatrix placedMatrix(TLDLineBase& ref, const TMatrix* outer);
// The colour a reference line gives its content: its own, or the inherited one for 16 and 24.
const TLDrawColor* effectiveColor(const TLDLineBase& ref, const TLDrawColor* inherited);
