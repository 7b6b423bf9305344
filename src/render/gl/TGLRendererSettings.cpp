// Rendering settings of "main.cfg", the material table of "material.cfg", and the run-time
// changes of the frame render method, hot tracking and the sample count.
#include <GL/glew.h>

#include <cmath>

#include "foundation/Conversions.h"
#include "foundation/TIniFile.h"
#include "foundation/TLogManager.h"
#include "foundation/TSettingsTable.h"
#include "foundation/platform/FileSys.h"
#include "render/gl/TGLContextLock.h"
#include "render/gl/TGLRenderer.h"

// Listed in the order of the method numbers, 0 to 2; a new method needs its name at the matching
// place.
const char* const frameRenderMethodNames[3] = {"basic", "reUseFront", "FBO"};

namespace {

// The one spec value fills red, green and blue of the specular colour. Shininess is on OpenGL's
// scale of 0 to 128, not the 0 to 1 of the material file.
struct TMaterialDefault {
    float spec;
    float shininess;
    float colorMul;
};
// One row per material kind, in the index order shared with materials and materialKindNames.
// Should materialKindCount grow without a new row, the added kind would be all zero, including its
// colour factor.
const TMaterialDefault materialDefaults[materialKindCount] = {
    {0, 0, 1.0f},        {0.5f, 64, 1.0f},   {2.0f, 5.12f, 0.5f}, {1, 15.36f, 0.7f},
    {0.1f, 12.8f, 1.0f}, {0.25f, 32, 0.9f}, {1.25f, 10.24f, 0.75f},
};

// Integer part of log2 of a positive count.
int log2Floor(int count) {
    int e = 0;
    // 6 shifts to 3 and then to 1, giving 2. A count of 1 or less skips the loop and gives 0.
    while (count > 1) {
        count >>= 1;
        ++e;
    }
    return e;
}

using TRenderingTable = TSettingsTable<TGLRenderSettings>;

// The "rendering" group in its written order. Missing keys keep the renderer's value.
const TRenderingTable& renderingTable() {
    using T = TRenderingTable;
    using R = TGLRenderSettings;
    static const T table({
        T::flag("shadingEnabled", &R::shadingEnabled, true),
        T::flag("useVBO", &R::useVBO, true),
        T::choice("frameRenderMethod", &R::frameRenderMethod, frameRenderMethodNames, frameFBO),
        T::flag("allowHotTracking", &R::allowHotTracking, true),
        T::number("msaaSampleCnt", &R::msaaSampleCnt, 4),
        T::version("reqVersion", &R::reqVersion, TVersionNr())
            .corrected([](R& r, const T::Value& was) {
                // A negative part makes the version invalid. The value held before is then
                // restored, or an empty version if that one was invalid too: reading -1.3 over 3.0
                // leaves 3.0.
                if (r.reqVersion.major >= 0 && r.reqVersion.minor >= 0)
                    return;
                logIf(defaultLog(), logLevelWarning,
                      "The requested OpenGL version %i.%i of the rendering settings is invalid, it will be ignored.",
                      r.reqVersion.major, r.reqVersion.minor);
                const TVersionNr before = std::get<TVersionNr>(was);
                r.reqVersion = before.major < 0 || before.minor < 0 ? TVersionNr() : before;
            }),
    });
    return table;
}

}  // namespace

// Has to run before configIO and materialFileIO, which keep the present value wherever a key is
// missing.
void TGLRenderer::initDefaults() {
    renderingTable().setDefaults(editSettings());
    polygonOffsetFactor = 1;
    polygonOffsetUnits = 1;
    for (int k = 0; k < materialKindCount; ++k) {
        const TMaterialDefault& d = materialDefaults[k];
        materials[k].specular[0] = materials[k].specular[1] = materials[k].specular[2] = d.spec;
        materials[k].specular[3] = 1;
        materials[k].shininess = d.shininess;
        materials[k].colorMul = d.colorMul;
    }
}

// Loads or saves the group through one table, so both directions use the same keys. Loaded values
// are not yet matched to the hardware; probeCapabilities later fits the sample count and the frame
// render method, so loading belongs before it.
void TGLRenderer::configIO(TIniFile& file, bool load) {
    TIniKeyGroup* group = file.getKeyGroup(TString("rendering"));
    if (!group)
        return;
    if (load)
        renderingTable().read(group->store, editSettings());
    else
        renderingTable().write(group->store, editSettings());
}

bool TGLRenderer::getRequestedVersion(int out[2]) const {
    // With neither part positive no particular version is requested, and out is left untouched.
    if (reqVersion.major <= 0 && reqVersion.minor <= 0)
        return false;
    out[0] = reqVersion.major;
    out[1] = reqVersion.minor;
    return true;
}

void TGLRenderer::materialFileIO() {
    TString path = configFolder_;
    if (path.isEmpty())
        return;
    path.toFolderPath(true);
    path += TString("material.cfg");
    materialFileIO(path);
}

void TGLRenderer::materialFileIO(const TString& path) {
    if (!path.exists())
        return;
    TLogWriter log(logLevelProgress, TLogWriter::closeDone, "Loading material definition file \"%s\"",
                   zplat::toNativePath(path.toUtf8()).c_str());
    TIniFile ini;
    if (!ini.loadFromFile(path)) {
        logIf(&log, logLevelError, "Could not open or read from file.");
        // After a failed load, whatever was read so far is dropped, so no half-read group reaches
        // the materials.
        ini.clear();
    }
    for (int k = 0; k < materialKindCount; ++k) {
        TString groupName("ldraw");
        TString kindName(materialKindNames[k]);
        // Builds the group name with a capital after the prefix: a kind called "metal" would be
        // looked up as "ldrawMetal". The name must not be empty, as its first character is read.
        groupName += TString(std::u16string(1, TString::upperAscii(kindName[0])));
        groupName += kindName.mid(1);
        TIniKeyGroup* group = ini.getKeyGroup(groupName);
        if (!group)
            continue;
        TGLMaterial& m = materials[k];
        TVec4 spec(m.specular[0], m.specular[1], m.specular[2], m.specular[3]);
        const TVec4 oldSpec = spec;
        group->store.ioVec4(true, TString("matSpec"), spec, &oldSpec, true);
        // The vector is taken whole or not at all: one infinite or NaN component keeps the old
        // colour.
        if (std::isfinite(spec.x) && std::isfinite(spec.y) && std::isfinite(spec.z) && std::isfinite(spec.w)) {
            m.specular[0] = spec.x;
            m.specular[1] = spec.y;
            m.specular[2] = spec.z;
            m.specular[3] = spec.w;
        }
        // The file holds shininess as 0 to 1, the table as 0 to 128, so a stored 64 is offered as
        // the default 0.5. A value of 0.25 becomes 32, while -1 and 3 are clamped to 0 and 128,
        // the range glMaterialf accepts. NaN would slip through both comparisons and is therefore
        // tested first.
        double shine = m.shininess / 128.0;
        group->store.ioDouble(true, TString("matShine"), shine, shine);
        if (!std::isnan(shine))
            m.shininess = shine < 0 ? 0.0f : shine > 1 ? 128.0f : float(shine * 128);
        double mul = m.colorMul;
        group->store.ioDouble(true, TString("matColMul"), mul, mul);
        // The second test catches a number such as 1e300, finite as a double but too large for a
        // float.
        if (std::isfinite(mul) && std::isfinite(float(mul)))
            m.colorMul = float(mul);
    }
}

// An unknown kind falls back to kind 0, and that replacement is what currentMaterial_ records. The
// values go straight to OpenGL, so a context must be current.
void TGLRenderer::applyMaterial(int kind) {
    if (kind < 0 || kind >= materialKindCount)
        kind = 0;
    currentMaterial_ = kind;
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, materials[kind].shininess);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, materials[kind].specular);
}

// ---------------------------------------------------------------- frame render method

bool TGLRenderer::prepareFrameRenderMethod(int method) {
    // The buffer is not created here: its size is known only in presentFrame, which initialises it
    // with the first frame.
    if (method == frameFBO)
        return fboSupported;
    frameBuffer.release();
    return true;
}

// False means nothing was changed, also when the method is already in use. Range and support are
// checked before the context is locked, and presentFrame uses this to fall back to the basic
// method when its buffer cannot be set up.
bool TGLRenderer::setFrameRenderMethod(int method) {
    if (method < frameBasic || method > frameFBO || method == frameRenderMethod)
        return false;
    if (method == frameFBO && !(blitAvailable && fboSupported))
        return false;
    TGLContextLock lock;
    if (!prepareFrameRenderMethod(method))
        return false;
    if (method == frameFBO) {
        // The new buffer starts without the windows' contents, so drawing just the pending ones
        // would leave gaps.
        if (links_.windows)
            links_.windows->requestRedraw(-1);
    } else if (fboSupported && platformReady) {
        // The blit in presentFrame leaves the frame buffer object bound for reading. The other
        // methods draw to the window and, in copyFromFrontBuffer, read from it, so both bindings
        // go back to 0.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        frameBuffer.release();
    }
    frameRenderMethod = method;
    // A newly chosen "reUseFront" is checked again before its first frame.
    if (method == frameReUseFront)
        frontChecked_ = false;
    // Posted after the field is set, because the receivers run before this call returns and may
    // read the new method.
    postSettingsChanged(1);
    return true;
}

bool TGLRenderer::stepFrameRenderMethod(int direction) {
    int method = frameRenderMethod;
    // Three tries reach every method once.
    for (int i = 0; i < 3; ++i) {
        // Stepping forward from 1 reaches 2; without FBO or blit support the loop goes on to 0.
        method = nextCyclicIndex(method, direction, 3);
        if (method != frameFBO || (blitAvailable && fboSupported))
            break;
    }
    if (method == frameRenderMethod)
        return false;
    return setFrameRenderMethod(method);
}

void TGLRenderer::setAllowHotTracking(bool on) {
    if (on == allowHotTracking)
        return;
    allowHotTracking = on;
    if (links_.hub)
        links_.hub->hotTrackingChanged(5);
}

bool TGLRenderer::hotTracks(THotTrackWindows kind) const {
    if (!allowHotTracking)
        return false;
    // The general switch overrides the option of each window kind; with no link installed, the
    // general switch alone decides.
    return !links_.hotTrack || links_.hotTrack->hotTrackingOption(kind);
}

void TGLRenderer::postSettingsChanged(int what) {
    if (links_.hub)
        links_.hub->renderSettingsChanged(what);
}

// ---------------------------------------------------------------- sample count

int normalisedSampleCount(int count, int maxSamples) {
    // Rounds down to a power of two, then clamps: 6 becomes 4, and 12 becomes 8, or 4 when that is
    // the maximum. The limit is at least 2, so a count of 0 with a maxSamples of 0 still gives 2.
    int result = count > 0 ? 1 << log2Floor(count) : 0;
    const int limit = maxSamples < 2 ? 2 : maxSamples;
    if (result < 2)
        result = 2;
    if (result > limit)
        result = limit;
    return result;
}

void TGLRenderer::normaliseMsaaSampleCnt(int& count) const { count = normalisedSampleCount(count, maxSamples); }

bool TGLRenderer::setMsaaSampleExponent(int exponent) {
    if (!fboSupported || maxSamples <= 0)
        return false;
    // 2^e for the exponents a count can have; others clamp through normalisation.
    int count = exponent <= 0 ? 1 : exponent >= 30 ? (1 << 30) : (1 << exponent);
    // The shift was capped at 30, since 1 << 31 does not fit an int; this call brings the count
    // into the supported range.
    normaliseMsaaSampleCnt(count);
    if (count == msaaSampleCnt)
        return false;
    msaaSampleCnt = count;
    // presentFrame compares just the size of the existing buffer, not its samples, so without the
    // release it would go on using the old one. The lock ends before the notification is posted.
    if (frameRenderMethod == frameFBO) {
        TGLContextLock lock;
        frameBuffer.release();
    }
    postSettingsChanged(2);
    return true;
}

bool TGLRenderer::stepMsaaSampleCnt(int direction) {
    if (!fboSupported || maxSamples <= 0)
        return false;
    // Steps the exponent and wraps around within 1 to top, leaving out 0, a single sample. With a
    // maximum of 8, top is 3: going up runs 2, 4, 8, 2, and going down from 2 leads to 8. A
    // direction of 0 counts as down.
    int e = msaaSampleCnt > 0 ? log2Floor(msaaSampleCnt) : 0;
    const int top = log2Floor(maxSamples);
    if (direction > 0) {
        ++e;
        if (e > top)
            e = 1;
    } else {
        --e;
        if (e <= 0)
            e = top;
    }
    return setMsaaSampleExponent(e);
}
