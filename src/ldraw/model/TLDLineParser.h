// Turning one LDraw text line into a line object, and making default lines by kind.
#pragma once

#include <memory>

#include "foundation/TString.h"
#include "ldraw/model/TLDLineKinds.h"

class TLDFile;
class TLDSubFile;
class TLDLineBase;

// Reads whitespace-separated tokens from the front of a text. A missing or malformed
// number takes the given default; a malformed token is consumed all the same.
class TLDTokenReader {
public:
    explicit TLDTokenReader(const TString& text, int pos = 0) : text_(&text), pos_(pos) {}

    TString next();  // empty when nothing is left
    int readInt(int def);
    unsigned readUInt(unsigned def);
    double readDouble(double def);
    float readFloat(float def) { return float(readDouble(def)); }
    // Everything from the current position to the end (not trimmed).
    TString rest() const;
    int pos() const { return pos_; }

private:
    const TString* text_;  // not owned; must outlive the reader
    int pos_;
};

// Picks the class of a line from its type token (and for type 0 from its keywords), makes
// the object with the whole line as raw text and hands back the unread remainder, which the
// caller passes to the object's parseLine. Never answers null.
std::unique_ptr<TLDLineBase> parseLDLine(TLDFile* file, TLDSubFile* subFile, const TString& text, TString& rest);

// A new default line of a line kind for a subfile (owner file taken from the subfile, empty
// raw text, not inserted). Null without a subfile, for values outside the kinds, for the
// kinds made only from text (lkNone, lkSubFile, lkUnknownMLCadMeta, lkUnknownZarvoMeta) and
// for the meta kinds without a class of their own (see newMetaLineOfKind).
std::unique_ptr<TLDLineBase> newLDLine(TLDLineKind lineKind, TLDSubFile* subFile);
