// The single OpenGL renderer: what the driver offers (probed once a context exists), the
// fixed-function state the program assumes, a cache of enable flags and client arrays, the
// rendering settings with the material table, the frame buffer object of frame presentation
// and the conditional-line shader programs. GUI thread only, with the canvas's context current.
//
// State cache: drawing code compares the wanted state with a flag, calls OpenGL only when they
// differ and then sets the flag; every change of those states goes through the flags.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/TRect.h"
#include "foundation/TString.h"
#include "render/gl/TFrameBuffer.h"
#include "render/gl/TGLRendererLinks.h"
#include "render/gl/TShader.h"

class TIniFile;
class TImageData;
class TTexture;
class TGLProbeApi;
class TLogSink;

// Surface material of an LDraw colour's material kind.
struct TGLMaterial {
    float specular[4] = {0, 0, 0, 1};
    float shininess = 0;  // OpenGL range 0..128
    float colorMul = 1;   // scales an LDraw colour's red, green and blue
};

constexpr int materialKindCount = 7;
// "plain", "plastic", "chrome", "pearl", "rubber", "matteMetal", "metal"; shared with the export.
extern const char* const materialKindNames[materialKindCount];

enum TFrameRenderMethod : int { frameBasic = 0, frameReUseFront = 1, frameFBO = 2 };
// "basic", "reUseFront", "FBO"
extern const char* const frameRenderMethodNames[3];

class TGLRenderer {
public:
    TGLRenderer();
    virtual ~TGLRenderer();
    TGLRenderer(const TGLRenderer&) = delete;
    TGLRenderer& operator=(const TGLRenderer&) = delete;

    void setLinks(const TGLRendererLinks& links) { links_ = links; }
    const TGLRendererLinks& links() const { return links_; }
    // Folder of "main.cfg" (internal path); "material.cfg" is read from it.
    void setConfigFolder(const TString& folder) { configFolder_ = folder; }

    // ---- capabilities (valid while platformReady)
    bool platformReady = false;
    TVersionNr glVersion;
    bool vboAvailable = false;
    bool fboSupported = false;
    bool blitAvailable = false;
    bool doubleBuffered = false;
    uint32_t stipplePattern[32] = {};
    int drawBuffer = 0;
    int depthBits = 0;
    int maxSamples = 0;
    int maxLights = 0;
    TFrameBuffer frameBuffer;
    TVersionNr glslVersion;
    bool geometryShaderAvailable = false;
    bool glslUsable = false;
    bool attribArraysUsable = false;
    int maxTextureSize = 0;
    bool npotWorkaround = false;
    // Textures of named images, at most one per image.
    std::vector<std::unique_ptr<TTexture>> textures;

    // ---- settings ("rendering" group of "main.cfg")
    bool shadingEnabled = true;
    bool useVBO = true;
    int frameRenderMethod = frameFBO;
    bool allowHotTracking = true;
    float polygonOffsetFactor = 1;
    float polygonOffsetUnits = 1;
    int msaaSampleCnt = 4;
    TVersionNr reqVersion;
    TGLMaterial materials[materialKindCount];

    // ---- state cache
    bool depthTestOn = false;
    bool lightingOn = false;
    bool twoSideLightingOn = false;
    bool stippleOn = false;
    bool texture2DOn = false;
    bool vertexArrayOn = false;
    bool colorArrayOn = false;
    bool normalArrayOn = false;
    bool texCoordArrayOn = false;
    bool blendOn = false;
    bool wireframeOn = false;
    int texEnvMode = 0;
    int currentMaterial = 0;

    std::unique_ptr<TConLineShaderVer> conLineShaderVer;
    std::unique_ptr<TConLineShaderGeo> conLineShaderGeo;

    // ---- platform
    // The capability probe and fixed-function set-up; the context is current.
    bool initPlatform();
    // Steps of initPlatform that only ask the driver (no OpenGL object is made, no state set).
    bool probeCapabilities(TGLProbeApi& api, TLogSink* log);
    // Releases every OpenGL resource of the renderer and of the linked managers.
    void deinitPlatform();
    // Buffer objects are offered by the driver and wanted by the settings.
    bool vboInUse() const { return vboAvailable && useVBO; }
    // Conditional-line method 1 (vertex shader) or 2 (geometry shader) can be used; 0 always.
    bool conLineMethodAvailable(int method) const;

    // ---- named textures
    // The texture of a named image resource; with useBlank a missing image is replaced by a plain
    // one of width x height (a negative height means height = width).
    TTexture* getTexture(const TString& name, bool load, bool useBlank, int width, int height);
    // The texture whose image this is, made on first request; null for no image.
    TTexture* textureFor(const TImageData* image);
    // Deletes the OpenGL texture of every texture that has one and empties the list.
    void freeTextures();

    // ---- vertex attribute array flags
    void reserveAttribFlag(int location);
    int attribArrayCapacity() const { return int(attribArrayOn_.size()); }
    bool attribArrayFlag(int location) const;
    void setAttribArrayFlag(int location, bool on);

    // ---- settings and materials
    void initDefaults();
    // The "reqVersion" setting when its major or minor is above 0: out = {major, minor}.
    bool getRequestedVersion(int out[2]) const;
    void configIO(TIniFile& file, bool load);
    void materialFileIO();
    // Reads "material.cfg" at that path (internal form) when it exists.
    void materialFileIO(const TString& path);
    void applyMaterial(int kind);
    bool prepareFrameRenderMethod(int method);
    bool setFrameRenderMethod(int method);
    bool stepFrameRenderMethod(int direction);
    void setAllowHotTracking(bool on);
    void postSettingsChanged(int what);
    void normaliseMsaaSampleCnt(int& count) const;
    bool setMsaaSampleExponent(int exponent);
    bool stepMsaaSampleCnt(int direction);
    // An LDraw display option changed (kind 27); option 9 is the anti-aliasing mode.
    void libraryOptionChanged(int option);

    // ---- frame presentation
    void presentFrame(int width, int height);
    // The message that a failed frame buffer object leaves for after the paint; "" when none.
    TString takePendingNotice();
    bool hasPendingNotice() const { return !pendingNotice_.isEmpty(); }
    // Shows a pending notice through the window host (called after the paint handler returned).
    void showPendingNotice();
    // Method 1 needs the front buffer to hold the last frame after a swap; the canvas checks it
    // once: pixels of the back buffer before the swap against the front buffer after it.
    void sampleBackBufferBeforeSwap(int width, int height);
    void checkFrontBufferAfterSwap();
    bool frontBufferReuseChecked() const { return frontChecked_; }
    // Restores a window's area from the front buffer (method 1) through the state cache.
    void copyFromFrontBuffer(const TRect& rect);

private:
    void setupFixedFunction(TLogSink* log);
    void createConLineShaders();

    TGLRendererLinks links_;
    TString configFolder_;
    std::vector<unsigned char> attribArrayOn_;
    TString pendingNotice_;
    bool frontChecked_ = false;
    bool frontSampled_ = false;
    int sampleWidth_ = 0;
    int sampleHeight_ = 0;
    std::vector<unsigned char> backSample_;
};

// The global renderer; null before start-up creates it and after shutdown.
TGLRenderer* glRenderer();
void setGlRenderer(TGLRenderer* renderer);

// Largest power of two not above count, kept between 2 and max(maxSamples, 2).
int normalisedSampleCount(int count, int maxSamples);
// Colour channels of two RGBA pixel runs agree within the rounding of a copy.
bool framesMatch(const unsigned char* a, const unsigned char* b, int pixels);
// The version in a GL_VERSION text: cut at ": ", then after the first "." at the first non-digit.
TVersionNr parseGLVersionText(const char* text);
