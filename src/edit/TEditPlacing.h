// Helpers shared by the commands that place new lines: inserting the working part (at the
// pointer or at a source-window row) and duplicating the selection.
#pragma once

#include <memory>
#include <utility>
#include <vector>

class TChangeList;
class TEditManagerSession;
class TLDFile;
class TLDLineBase;
class TLDRefChain;
class TLDSubFile;
class TMatrix;
class TString;
class TWorkPart;
class TLDrawColor;

namespace editplace {

// The working part's line text: a reference to its subfile, named as seen from dest, in the
// colour's code (16 without one), or its line's own text.
TString workPartText(const TWorkPart& part, const TLDrawColor* color, const TLDSubFile* dest);
using TLinePairs = std::vector<std::pair<TLDLineBase*, TLDLineBase*>>;

// Inserts copies into dest from index at on, in order; they enter deleted. Answers the copies
// aligned with sources, null where there was no copy or dest did not take it. move: the sources leave, so one
// standing in dest adds nothing to a kind dest limits; with memberships, such a source's group
// membership line is copied in front of its copy and linked to it, and the pair (old, copy)
// appended.
std::vector<TLDLineBase*> insertAligned(TLDFile& file, TLDSubFile* dest, int at,
                                        std::vector<std::unique_ptr<TLDLineBase>>& copies,
                                        const std::vector<TLDLineBase*>& sources, bool move, TLinePairs* memberships);
// Moves the main line to the front, so that it becomes the main item of a selection.
void mainFirst(std::vector<TLDLineBase*>& lines, const TLDLineBase* mainLine);
// Inserts copies into dest from index at on, in order; they enter deleted and additions
// brings them in (removals, when given, takes their sources out). Answers the lines that
// landed in dest, the copy of mainLine first.
std::vector<TLDLineBase*> insertCopies(TLDFile& file, TLDSubFile* dest, int at,
                                       std::vector<std::unique_ptr<TLDLineBase>>& copies,
                                       const std::vector<TLDLineBase*>& sources, const TLDLineBase* mainLine,
                                       TChangeList* removals, TChangeList& additions);
// The lines' own matrices followed by m, applied now; null when none of them has a matrix.
std::unique_ptr<TChangeList> moveLines(TEditManagerSession* session, const std::vector<TLDLineBase*>& lines,
                                       const TMatrix& m);

// A copy of the chain's last line for dest, its matrix or points placed where the line stands
// in the session's space (toDest: that space in dest's) and its colour resolved through the
// chain; null for a line with neither, or when the chain's placement cannot be had.
std::unique_ptr<TLDLineBase> placedClone(const TLDRefChain& chain, TLDSubFile* dest, const TMatrix& toDest);

}  // namespace editplace
