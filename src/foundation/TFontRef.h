// A font of the OpenGL-drawn GUI: the configuration key, the font family names in order of
// preference and the size in pixels, with the face the font manager prepared for it. Stored as
// "family,family,...,size" under the key, e.g. "DejaVuSans,FreeSans,verdana,16".
#pragma once

#include "foundation/TString.h"
#include "foundation/TStringList.h"

class TIniValueIO;
class TFontTexture;  // the font manager's face (owned there)
class TFontRef;

// The font manager, as far as a reference asks it for a face.
class TFontFaceSource {
public:
    virtual ~TFontFaceSource() = default;
    virtual TFontTexture* prepFace(TFontRef& ref) = 0;
};

class TFontRef {
public:
    static constexpr int minSize = 4;
    // No GUI text needs more; a larger size is cut to this with a warning.
    static constexpr int maxSize = 256;

    TFontRef() = default;
    TFontRef(const TFontRef&) = delete;
    TFontRef& operator=(const TFontRef&) = delete;

    // id and size as given, the families cut at "," (trimmed, empty pieces dropped); a size
    // below minSize becomes minSize, one above maxSize maxSize. The face stays.
    void set(const TString& id, const TString& families, int size);
    // Reads the reference from, or writes it to, the value stored under id. Reading takes the
    // last piece as the size (kept when it is no number) and the others, when there are any, as
    // the families; then the size is kept between minSize and maxSize (warned about above). The
    // face stays.
    void configIO(TIniValueIO& store, bool read);
    // The face prepared before, else the one the font manager prepares now.
    TFontTexture* prepFace(TFontFaceSource& source);

    const TString& id() const { return id_; }
    const TStringList& faces() const { return faces_; }
    int size() const { return size_; }
    TFontTexture* face() const { return face_; }
    void setFace(TFontTexture* face) { face_ = face; }

private:
    TString id_;
    TStringList faces_;
    int size_ = 16;
    TFontTexture* face_ = nullptr;  // not owned
};
