/*
 * Fills a colour from a definition line, from its bare code or from other colours, then applies it
 * to a render target or describes it as text. Each way of filling sets the main colour first,
 * since a calculated edge is derived from it, and ends by deriving the renderer material from the
 * material kind. Every field that matters is written each time, so a placeholder can be refilled
 * in place.
 */
#include "ldraw/library/TLDrawColor.h"

#include "ldraw/meta/TColorDefMetaLine.h"

namespace {

// For 0xFF8000, shift 16 gives 1.0, shift 8 gives 128/255 (about 0.502) and shift 0 gives 0.
float byteOf(uint32_t rgb, int shift) { return float((rgb >> shift) & 0xFF) / 255.0f; }

// The hexadecimal digit n places from the right, with 0 the lowest.
int nibble(uint32_t code, int n) { return int((code >> (4 * n)) & 0xF); }

TString codeRef(uint32_t code) {
    TString out("#");
    out += TLDrawColor::codeText(code);
    return out;
}

}  // namespace

const char* const materialKindNames[materialKindCount] = {"plain",  "plastic",    "chrome", "pearl",
                                                           "rubber", "matteMetal", "metal"};

namespace {

// The renderer material of each material kind 0..6.
constexpr int glMaterialOfKind[] = {1, 2, 3, 4, 5, 6, 1};
// The material code of each material kind in the flags text.
constexpr const char* materialFlag[] = {"P", "C", "PL", "R", "MM", "M", ""};

}  // namespace

void TLDrawColor::setFromDef(const TColorDefMetaLine& line) {
    // An unknown material falls back to kind 0, which keeps the table look-ups in range.
    materialKind_ = line.material >= 0 && line.material <= 6 ? line.material : 0;
    code_ = static_cast<uint32_t>(line.code);
    // The line's name is ignored for these two codes, but its colour values and material are still
    // used.
    if (code_ == 16 || code_ == 24) {
        name_ = TString("Inherited");
        kind_ = ckInherited;
    } else {
        name_ = line.name;
        name_.tidyName();
        kind_ = ckDefined;
    }
    // Must come before calcEdge, which reads color_.
    color_ = TVec4(byteOf(line.value, 16), byteOf(line.value, 8), byteOf(line.value, 0), float(line.alpha) / 255.0f);
    if (line.hasEdge)
        edgeColor_ = TVec4(byteOf(line.edge, 16), byteOf(line.edge, 8), byteOf(line.edge, 0), 1.0f);
    else
        calcEdge();
    updateGLMaterial();
}

void TLDrawColor::setCode(uint32_t code) {
    code_ = code;
    materialKind_ = 0;
    // The top byte: 1 to 7 for seven-digit codes, so 0x2RRGGBB is family 2. Families outside 2 to
    // 7 end as the placeholder, unless the code is 16 or 24.
    const uint32_t family = code >> 24;
    if (code == 16 || code == 24) {
        kind_ = ckInherited;
        name_ = TString("Inherited");
        color_ = TVec4(0.75f, 0.75f, 0.75f, 1.0f);
        edgeColor_ = TVec4(1.0f, 1.0f, 1.0f, 1.0f);
    } else if (family >= 2 && family <= 7) {
        kind_ = ckDecoded;
        name_ = TString("Decoded");
        switch (family) {
        case 2:
        case 3:
            color_ = TVec4(byteOf(code, 16), byteOf(code, 8), byteOf(code, 0), family == 2 ? 1.0f : 0.75f);
            break;
        case 4:  // 0x4RGBRGB: each component the sum of its two nibbles over 30
            // 0x4F0000F mixes F00 with 00F: red is (15 + 0) / 30 = 0.5, green 0 and blue 0.5.
            color_ = TVec4(float(nibble(code, 5) + nibble(code, 2)) / 30.0f,
                           float(nibble(code, 4) + nibble(code, 1)) / 30.0f,
                           float(nibble(code, 3) + nibble(code, 0)) / 30.0f, 1.0f);
            break;
        case 5:  // 0x5RGBxxx
            // 0x5F80000 gives red 1, green 8/15 (about 0.533) and blue 0; the last three digits
            // are ignored.
            color_ = TVec4(float(nibble(code, 5)) / 15.0f, float(nibble(code, 4)) / 15.0f,
                           float(nibble(code, 3)) / 15.0f, 0.75f);
            break;
        case 6:  // 0x6xxxRGB
            color_ = TVec4(float(nibble(code, 2)) / 15.0f, float(nibble(code, 1)) / 15.0f,
                           float(nibble(code, 0)) / 15.0f, 0.75f);
            break;
        default:  // 0x7: invisible
            color_ = TVec4(0, 0, 0, 0);
            break;
        }
        // Runs for family 7 as well: black has lightness 0, so its edge becomes a dark grey of
        // 0.25.
        calcEdge();
    } else {
        kind_ = ckMissing;
        name_ = TString("MISSING");
        color_ = TVec4(0.3f, 0.3f, 0.3f, 1.0f);
        edgeColor_ = TVec4(1.0f, 1.0f, 1.0f, 1.0f);
    }
    updateGLMaterial();
}

// The base's material is dropped for kind 0. Since code_ is overwritten first, base must be
// another object, or the name would show the new code. A base of code 4 gives "Auto trans (#4)".
void TLDrawColor::makeAutoTrans(uint32_t code, const TLDrawColor& base) {
    code_ = code;
    materialKind_ = 0;
    kind_ = ckAutoTrans;
    color_ = TVec4(base.color_.x, base.color_.y, base.color_.z, 0.75f);
    edgeColor_ = TVec4(base.edgeColor_.x, base.edgeColor_.y, base.edgeColor_.z, 1.0f);
    name_ = TString("Auto trans (");
    name_ += codeRef(base.code_);
    name_ += u')';
    updateGLMaterial();
}

// Red (1, 0, 0) and blue (0, 0, 1) give (0.5, 0, 0.5). The alpha of both sources is ignored, so
// two transparent colours still mix to an opaque one.
void TLDrawColor::makeDithered(uint32_t code, const TLDrawColor& first, const TLDrawColor& second) {
    code_ = code;
    materialKind_ = 0;
    kind_ = ckDithered;
    auto mix = [](const TVec4& a, const TVec4& b) {
        return TVec4(0.5f * (a.x + b.x), 0.5f * (a.y + b.y), 0.5f * (a.z + b.z), 1.0f);
    };
    color_ = mix(first.color_, second.color_);
    edgeColor_ = mix(first.edgeColor_, second.edgeColor_);
    name_ = TString("Dithered (");
    name_ += codeRef(first.code_);
    name_ += u'+';
    name_ += codeRef(second.code_);
    name_ += u')';
    updateGLMaterial();
}

void TLDrawColor::calcEdge() {
    float hue = 0, saturation = 0, lightness = 0;
    THslColor(color_.x, color_.y, color_.z).toHsl(hue, saturation, lightness);
    // Shifts by band: 0.2 becomes 0.45, 0.4 becomes 0.525, 0.5 becomes 0.375 and 0.9 becomes 0.65.
    // A lightness within 0..1 ends between 0.25 and 0.75, so no clamping is needed.
    if (lightness < 0.33f)
        lightness += 0.25f;
    else if (lightness < 0.43f)
        lightness += 0.125f;
    else if (lightness < 0.66f)
        lightness -= 0.125f;
    else
        lightness -= 0.25f;
    saturation *= 0.5f;
    THslColor edge;
    edge.setFromHsl(hue, saturation, lightness);
    // The edge's alpha is left as it was.
    edgeColor_.x = edge.red;
    edgeColor_.y = edge.green;
    edgeColor_.z = edge.blue;
}

void TLDrawColor::updateGLMaterial() {
    // Kinds 0 to 5 map to the next higher number and kind 6 shares material 1 with kind 0.
    // Material 0 is never the result; glApply uses it for edges.
    glMaterial_ = materialKind_ >= 0 && materialKind_ <= 6 ? glMaterialOfKind[materialKind_] : 1;
}

void TLDrawColor::glApply(TLDColorTarget& target, bool edge, bool withAlpha) const {
    if (edge) {
        // The material is switched only when it differs from the current one; the colour is set on
        // every call.
        if (target.currentMaterial() != 0)
            target.applyMaterial(0);
        target.setColor3(edgeColor_.x, edgeColor_.y, edgeColor_.z);
        return;
    }
    if (target.currentMaterial() != glMaterial_)
        target.applyMaterial(glMaterial_);
    // The multiplier scales red, green and blue but not alpha, and edge colours are not scaled at
    // all.
    const float m = target.colorMultiplier(glMaterial_);
    if (withAlpha)
        target.setColor4(m * color_.x, m * color_.y, m * color_.z, color_.w);
    else
        target.setColor3(m * color_.x, m * color_.y, m * color_.z);
}

void TLDrawColor::getFlags(TString& out) const {
    out.clear();
    if (isTransparent())
        out = TString("T");
    // A transparent chrome colour gives "T/C". Kind 6 has an empty code, so an opaque colour of
    // that kind has no flags.
    const char* flag = materialKind_ >= 0 && materialKind_ <= 6 ? materialFlag[materialKind_] : "";
    if (*flag)
        out.appendPart(TString(flag), TString("/"));
}

TString TLDrawColor::getCaption() const {
    TString out = codeText(code_);
    TString flags;
    getFlags(flags);
    // Without flags the brackets are dropped, as in "4: Red".
    if (!flags.isEmpty()) {
        out += u'(';
        out += flags;
        out += u')';
    }
    if (!name_.isEmpty()) {
        out += ": ";
        out += name_;
    }
    return out;
}

void TLDrawColor::getInfoText(TString& out) const {
    // The name is written without a check, so a nameless colour starts with the blank before the
    // bracket.
    out = name_;
    out += " (";
    out += codeText(code_);
    TString flags;
    getFlags(flags);
    if (!flags.isEmpty()) {
        out += ", ";
        out += flags;
    }
    out += u')';
}

bool TLDrawColor::matchesFilterKind(int filterKind) const {
    switch (filterKind) {
    case 0: return true;
    case 1: return isTransparent();
    case 2: return materialKind_ == 0;
    case 3: return materialKind_ == 1;
    case 4: return materialKind_ == 2;
    case 5: return materialKind_ == 3;
    // Groups 6 and 7 are crossed against the kinds: 6 selects kind 5 ("M") and 7 selects kind 4
    // ("MM").
    case 6: return materialKind_ == 5;
    case 7: return materialKind_ == 4;
    // The code is tested too, so a colour made under 16 or 24 belongs here even if its kind says
    // otherwise.
    case 8: return kind_ == ckInherited || code_ == 16 || code_ == 24;
    case 9: return kind_ == ckDecoded;
    case 10: return kind_ == ckDithered;
    case 11: return kind_ == ckAutoTrans;
    default: return false;
    }
}

TString TLDrawColor::codeText(uint32_t code) {
    // The limit lies just below family 2, the first direct colours: 0x1FFFFFF prints as 33554431,
    // the next code as 0x2000000.
    if (code > 0x1FFFFFF)
        return TString(static_cast<unsigned long>(code), 2, 7);
    return TString(static_cast<unsigned long>(code));
}
