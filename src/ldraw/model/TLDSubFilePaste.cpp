// Pasting LDraw text lines into a subfile under the copy and paste options.
#include <algorithm>

#include "foundation/TLogManager.h"
#include "foundation/TStringList.h"
#include "ldraw/model/TClipboardOptions.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"

// The views point into the strings of texts and copy nothing, so texts has to stay unchanged until
// the call returns.
int TLDSubFile::addNewLinesOf(const TStringList& texts, TLDInsertPos& pos, bool append, int& stepOut,
                              const TMatrix& workMatrix, std::vector<TLDLineBase*>& added, bool* ignoreWorkOri,
                              const TMatrix* target, TClipboardOptions* remembered, TString* refusal) {
    std::vector<std::u16string_view> views;
    views.reserve(size_t(texts.count()));
    for (int i = 0; i < texts.count(); ++i)
        views.push_back(texts[i].view());
    return addNewLinesOf(views, pos, append, stepOut, workMatrix, added, ignoreWorkOri, target, remembered, refusal);
}

int TLDSubFile::addNewLinesOf(const std::vector<std::u16string_view>& texts, TLDInsertPos& pos, bool append,
                              int& stepOut, const TMatrix& workMatrix, std::vector<TLDLineBase*>& added,
                              bool* ignoreWorkOri, const TMatrix* target, TClipboardOptions* remembered,
                              TString* refusal) {
    // The outputs are reset before the early returns, so a refused call does not leave results of
    // an earlier one behind.
    added.clear();
    if (refusal)
        refusal->clear();
    if (ignoreWorkOri)
        *ignoreWorkOri = false;
    if (loadState_ <= lsLoading) {
        logShouldNotHappen("TLDSubFile::addNewLinesOf {paste}");
        return 0;
    }
    if (!canAddLines() || texts.empty())
        return 0;
    TLogContext log("LDraw lines paste");
    // Each line is checked against the subfile as it is when the line goes in. The lines in
    // between are placed as one block; a line whose check counts the lines of its kind first
    // has the block before it placed, and goes in alone.
    int count = 0;
    std::vector<std::unique_ptr<TLDLineBase>> parsed;
    // For the lines a, b, L, c with L limited, this places the blocks a b, then L, then c. The
    // vector is cleared after the move, because a moved-from vector has no guaranteed content and
    // is filled again.
    auto placeParsed = [&] {
        if (!parsed.empty())
            count += insertClones(std::move(parsed), pos, append, stepOut, &added);
        parsed.clear();
    };
    TString rest;
    for (std::u16string_view view : texts) {
        // One line's text at a time: the whole text is never held twice.
        std::unique_ptr<TLDLineBase> line = parseLDLine(file_, this, TString(view), rest);
        // A line its own parse refused would become valid once its text is regenerated.
        TString reason;
        bool limited = false;
        if (line) {
            line->parseText(rest, true, &log);
            limited = line->limitedInSubFile();
            // Has to come before isLineAllowed, so that the check already counts the earlier lines
            // of this paste.
            if (limited)
                placeParsed();
            // A malformed line is refused before isLineAllowed runs, so its reason stays empty and
            // just the general warning is logged.
            if (line->getTextState() == tsMalformed || !isLineAllowed(line.get(), !append, &reason))
                line.reset();
        }
        if (line) {
            parsed.push_back(std::move(line));
            if (limited)
                placeParsed();
        } else {
            logMessage(&log, logLevelWarning, "Line not supported for paste or not allowed in target subfile, line: %s",
                       TString(view).toUtf8().c_str());
            if (!reason.isEmpty())
                logMessage(&log, logLevelWarning, "%s", reason.toUtf8().c_str());
            // Keeps the first reason that is not empty; later refusals appear in the log alone.
            if (refusal && refusal->isEmpty())
                *refusal = reason;
        }
    }
    placeParsed();

    TClipboardOptions fresh;
    fresh.setFresh();
    TClipboardOptions& options = remembered ? *remembered : fresh;
    if (!added.empty()) {
        // The anchor is the first movable line, or simply the first line when none is movable. The
        // correction is calculated from its matrix.
        TLDLineBase* anchor = nullptr;
        for (TLDLineBase* line : added)
            if (line->isMovable()) {
                anchor = line;
                break;
            }
        if (!anchor)
            anchor = added.front();
        bool cancelled = false;
        // Without remembered options nothing is evaluated and no question is asked; the fresh
        // options apply as they are.
        if (remembered) {
            options.evalPaste(anchor, workMatrix, added);
            if (options.needsQuestion() && !ldservices::runPasteOptionsDlg(options))
                cancelled = true;
        }
        // The lines already stand in the subfile at this point, so cancelling has to delete them
        // again. With count at 0, changed is not called either.
        if (cancelled) {
            delLines(added, true);
            added.clear();
            count = 0;
        } else {
            bool corPos = options.isOn(pasteCorPos);
            bool corOri = options.isOn(pasteCorOri);
            if (ignoreWorkOri)
                *ignoreWorkOri = options.isOn(pasteIgnoreWrkOri);
            // The transform of the other lines; without an anchor matrix nothing is corrected.
            TMatrix p;
            // Calculated while the anchor still has its pasted matrix, and before the stripping
            // below may remove it.
            const bool transform = calcCorrection(anchor->getMatrix(), corPos, corOri, p, target);
            // Strip what the options take out.
            std::vector<TLDLineBase*> stripped;
            for (TLDLineBase* line : added)
                if (!keepOnPaste(*line, options))
                    stripped.push_back(line);
            if (!stripped.empty()) {
                // The anchor itself may be stripped. Its pointer is then cleared so that it is not
                // used after the deletion, while the remaining lines are still corrected with p.
                if (std::find(stripped.begin(), stripped.end(), anchor) != stripped.end())
                    anchor = nullptr;
                // added must let go of these lines before delLines removes them, or the loops
                // below would work on deleted lines.
                added.erase(std::remove_if(added.begin(), added.end(),
                                           [&](TLDLineBase* l) {
                                               return std::find(stripped.begin(), stripped.end(), l) !=
                                                      stripped.end();
                                           }),
                            added.end());
                count -= int(stripped.size());
                delLines(stripped, true);
            }
            if (!added.empty()) {
                refsChecked_ = false;
                for (TLDLineBase* line : added) {
                    line->markChanged();
                    const TMatrix* m = line->getMatrix();
                    if (!m)
                        continue;
                    TMatrix placed = *m;
                    // The anchor is reset directly instead of going through p. With position
                    // correction alone, an anchor at (10, 0, 0) ends at (0, 0, 0). The target is
                    // multiplied in last, as a reset after it would wipe out what it contributed.
                    if (line == anchor) {
                        if (corOri)
                            placed.resetRotation();
                        if (corPos)
                            placed.setPos(TPoint3{0, 0, 0});
                        if (target)
                            placed.mul(placed, *target);
                    } else if (transform) {
                        placed.mul(placed, p);
                    }
                    line->setMatrix(placed);
                }
                // A pass of its own, run once the pasted lines have their final matrices.
                for (TLDLineBase* line : added)
                    if (line->refersToSubFile())
                        line->reresolveRef(&log);
            }
        }
    }
    logMessage(&log, logLevelInfo, "Pasted %i line(s).", count);
    if (count > 0)
        changed(true, true);
    return count;
}
