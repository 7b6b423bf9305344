// "0 !ZARVO CONTENT [type=path|spring] [addFallBack=...]": declares that a subfile's content is
// generated and how its fallback geometry is handled. The path and spring settings metas
// derive from it and add their own properties behind these two.
#pragma once

#include "ldraw/meta/TZarvoMetaLine.h"
#include "ldraw/model/TContentKind.h"

class TContentMetaLine : public TZarvoMetaLine {
public:
    TContentMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile, TLDMetaID metaID = metaContent)
        : TZarvoMetaLine(file, text, subFile, metaID, false) {}

    // "type" and "addFallBack", matched with case. Without a type the line is of an unsupported
    // version (kept as read); a word outside a table is kept and written back as read.
    void parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) override;
    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
    bool allowedInShadowContent() const override { return false; }
    bool isSceneItem() const override { return false; }
    // The settings line of a generated part stays, and stays alone: a save would make a new one
    // (with default settings, outside the undo history), and a second one is never read.
    bool canDelete() const override;
    bool isAllowedInSubFile(const TLDSubFile* subFile, TString* error) const override;
    bool limitedInSubFile() const override { return true; }

    // Whether the fallback content of the line's subfile is to be managed: "default" everywhere
    // but in files of a template location, "always" and "remove" always, "never" and unknown
    // words never.
    bool managesFallBack() const;

    int contentType = ckNone;  // TContentKind
    int fallBackMode = 0;  // 0 "default", 1 "never", 2 "always", 3 "remove"; 4 a word not in the table
};
