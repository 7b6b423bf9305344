// One LDraw colour of the library's colour table (TLDColorTable): its code, main and edge
// colour, material and where it came from. The table owns every colour and hands out pointers
// that stay valid for its whole life; a colour is filled once when it is made, and a missing
// code's placeholder is filled again in place when a definition for it arrives.
#pragma once

#include <cstdint>

#include "foundation/TString.h"
#include "foundation/TVector.h"

class TColorDefMetaLine;

// The renderer materials of glMaterial(), by index: "plain", "plastic", "chrome", "pearl",
// "rubber", "matteMetal", "metal" (the renderer's material table and the export share them).
constexpr int materialKindCount = 7;
extern const char* const materialKindNames[materialKindCount];

// Where a colour came from.
enum TLDColorKind : int {
    ckInherited = 0,  // code 16 (main colour) or 24 (edge colour)
    ckDefined = 1,    // a !COLOUR line
    ckDithered = 2,   // a mix of two colours
    ckAutoTrans = 3,  // the transparent variant of a colour
    ckDecoded = 4,    // decoded from a direct-colour code
    ckMissing = 5     // a placeholder for a code without definition
};

// The renderer state glApply sets the colour through: its current material, the materials'
// colour multipliers and the current colour. The render layer implements it.
class TLDColorTarget {
public:
    virtual ~TLDColorTarget() = default;
    virtual int currentMaterial() const = 0;
    virtual void applyMaterial(int glMaterial) = 0;
    virtual float colorMultiplier(int glMaterial) const = 0;
    virtual void setColor3(float red, float green, float blue) = 0;
    virtual void setColor4(float red, float green, float blue, float alpha) = 0;
};

class TLDrawColor {
public:
    // Black and opaque with a black opaque edge, no name, material kind 0.
    TLDrawColor() = default;

    // Fills the colour from a definition line: codes 16 and 24 become the inherited colour,
    // any other code a defined colour named after the line (tidied). Without an EDGE value the
    // edge colour is calculated.
    void setFromDef(const TColorDefMetaLine& line);
    // Decodes a code without definition: inherited, a direct colour, or the grey placeholder.
    void setCode(uint32_t code);
    // The transparent variant of base (alpha 0.75).
    void makeAutoTrans(uint32_t code, const TLDrawColor& base);
    // The even mix of two colours, opaque.
    void makeDithered(uint32_t code, const TLDrawColor& first, const TLDrawColor& second);
    // The edge colour from the main colour: lightness moved towards the middle, saturation halved.
    void calcEdge();
    // The renderer material from the material kind.
    void updateGLMaterial();

    // Sets the current colour: the edge colour under material 0, or the main colour under the
    // colour's own material, scaled by that material's multiplier (with alpha when asked).
    void glApply(TLDColorTarget& target, bool edge, bool withAlpha) const;

    // "T" for a transparent colour, then the material code ("P", "C", "PL", "R", "MM", "M"),
    // joined with "/".
    void getFlags(TString& out) const;
    // "4(P): Red": code text, flags in brackets when any, ": " and the name when it has one.
    TString getCaption() const;
    // "Red (4, P)".
    void getInfoText(TString& out) const;
    // Whether the colour belongs to the colour group of that index in colorGroupKeys.
    bool matchesFilterKind(int filterKind) const;

    // The decimal code, or "0x" and at least seven upper-case hexadecimal digits above 0x1FFFFFF.
    static TString codeText(uint32_t code);

    TLDColorKind kind() const { return kind_; }
    uint32_t code() const { return code_; }
    const TVec4& color() const { return color_; }          // main red, green, blue, alpha (0..1)
    const TVec4& edgeColor() const { return edgeColor_; }  // edge red, green, blue; alpha 1, unused
    const TString& name() const { return name_; }
    int materialKind() const { return materialKind_; }  // 0 none, 1 chrome ... 6 custom material
    int glMaterial() const { return glMaterial_; }
    bool isTransparent() const { return color_.w < 1.0f; }

private:
    TLDColorKind kind_ = ckInherited;
    uint32_t code_ = 0;
    TVec4 color_{0, 0, 0, 1};
    TVec4 edgeColor_{0, 0, 0, 1};
    TString name_;
    int materialKind_ = 0;
    int glMaterial_ = 1;
};
