// Which meta class a type 0 line's keyword makes: the line parser looks the first word
// behind "0" up with findKeyword (TLDKeywordTable.h) and asks here for the object.
//
//   TLDKeywordId kw = findKeyword(word);      // kwUnknown for an empty word
//   std::unique_ptr<TLDMetaLineBase> meta = newMetaLineForKeyword(kw, file, text, subFile);
//   if (kw == kwZarvo)  meta = newZarvoMetaLine(findKeyword(nextWord), file, text, subFile);
//   if (!meta)          meta = a TLDUnknownMetaLine for a word starting with "!", else a TCommentMetaLine;
//
// A keyword with a class of its own makes that class (the switches of TLDMetaFactory.cpp
// and newMetaLineOfKind); every other keyword of the role table makes a TLDGenericMetaLine
// that keeps its line as read.
//
// ldraw/model and ldraw/meta build one library with a one-way rule: meta may use model;
// model uses from meta only the vocabulary and keyword table (TLDVocabulary.h,
// TLDKeywordTable.h), this factory and the meta classes its own passes read
// (scripts/check_layers.py lists them).
#pragma once

#include <iterator>
#include <memory>

#include "foundation/TString.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/model/TLDLineKinds.h"

class TLDFile;
class TLDSubFile;
class TLDLineBase;
class TLDMetaLineBase;

// What a keyword leads: the meta kind and line kind it makes (the first of the range
// where the class decides by its content, with lkNone).
struct TLDMetaRole {
    TLDKeywordId keywordId;
    bool ownMeta;  // a sub-keyword read behind "!ZARVO"
    TLDMetaID metaId;
    TLDLineKind lineKind;
};

extern const TLDMetaRole metaRoles[];
extern const int metaRoleCount;

// The role of a keyword as first word (ownMeta false) or behind "!ZARVO" (ownMeta true);
// null when it leads no meta there.
const TLDMetaRole* findMetaRole(TLDKeywordId keywordId, bool ownMeta);

// The meta a first keyword leads, made with the whole line as raw text and not yet
// parsed; null when the keyword leads none (including "!:" and "!ZARVO", which the
// parser handles). "OFFICIAL", "UNOFFICIAL" and "UN-OFFICIAL" lead the file type meta
// only when followed by exactly one of "PRIMITIVE", "PART", "MODEL": the parser checks.
std::unique_ptr<TLDMetaLineBase> newMetaLineForKeyword(TLDKeywordId keywordId, TLDFile* file, const TString& text,
                                                       TLDSubFile* subFile);

// The meta a sub-keyword behind "!ZARVO" leads; the meta with an unknown keyword for any
// other word (then the rest handed to it starts at that word). Never null.
std::unique_ptr<TLDMetaLineBase> newZarvoMetaLine(TLDKeywordId subKeywordId, TLDFile* file, const TString& text,
                                                  TLDSubFile* subFile);

// A new empty meta line of a line kind, for the line factory; null for kinds that are not
// metas, that are only made from text, or that only a generic meta line answers.
std::unique_ptr<TLDLineBase> newMetaLineOfKind(TLDLineKind lineKind, TLDFile* file, TLDSubFile* subFile);
