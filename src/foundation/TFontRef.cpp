/*
 * Keeps a font's family list and size in step with one stored text, and asks the font manager for
 * the face when none is held yet. Both ways of setting the size go through boundedSize, so size_
 * stays within minSize and maxSize whatever the caller or the settings give.
 */
#include "foundation/TFontRef.h"

#include "foundation/TIniValueIO.h"
#include "foundation/TLogManager.h"

namespace {

const TString comma(u",");

int boundedSize(const TString& id, int size) {
    if (size > TFontRef::maxSize) {
        logMessage(defaultLog(), logLevelWarning, "Font size %i of \"%s\" is too large, using %i.", size,
                   id.toUtf8().c_str(), TFontRef::maxSize);
        return TFontRef::maxSize;
    }
    return size < TFontRef::minSize ? TFontRef::minSize : size;
}

}  // namespace

void TFontRef::set(const TString& id, const TString& families, int size) {
    id_ = id;
    size_ = boundedSize(id_, size);
    faces_.split(families, comma, true, 0, false, false);
}

void TFontRef::configIO(TIniValueIO& store, bool read) {
    if (read) {
        TStringList pieces;
        pieces.split(store.getValue(id_, TString()), comma, true, 0, false, false);
        if (pieces.count() > 0) {
            // The last piece is removed even when it is no number: "verdana,20" gives size 20 and
            // one family, while "verdana" alone changes neither the size nor faces_.
            size_ = pieces[pieces.count() - 1].toInt(size_);
            pieces.removeAt(pieces.count() - 1);
        }
        if (pieces.count() > 0) {
            faces_.clear();
            for (int i = 0; i < pieces.count(); ++i)
                faces_.add(pieces[i]);
        }
        size_ = boundedSize(id_, size_);
        return;
    }
    TString text;
    faces_.join(text, comma, true);
    text += comma;
    text += TString(std::to_string(size_));
    store.setValue(id_, text);
}

TFontTexture* TFontRef::prepFace(TFontFaceSource& source) {
    if (!face_)
        face_ = source.prepFace(*this);
    // A null face is not remembered as an answer, so the next call asks the source again.
    return face_;
}
