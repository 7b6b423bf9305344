// The single OpenGL renderer: what the driver offers (probed once a context exists), the
// fixed-function state the program assumes, a cache of enable flags and client arrays, the
// rendering settings with the material table, the frame buffer object of frame presentation
// and the conditional-line shader programs. GUI thread only, with the canvas's context current.
//
// State cache: drawing code asks the renderer for a state (setCap, setClientArray, ...); the
// renderer calls OpenGL only when it differs from the cached one. Every change of those
// states goes through these methods.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "render/TSceneLight.h"
#include "foundation/TRect.h"
#include "foundation/TString.h"
#include "ldraw/library/TLDrawColor.h"
#include "render/TRenderColors.h"
#include "render/gl/TFrameBuffer.h"
#include "render/gl/TGLRendererLinks.h"
#include "render/gl/TLibraryGLData.h"
#include "render/gl/TShader.h"

class TIniFile;
class TImageData;
class TTexture;
class TGLProbeApi;
class TFrontBufferProbe;
class TLogSink;

// Surface material of an LDraw colour's material kind.
struct TGLMaterial {
    float specular[4] = {0, 0, 0, 1};
    float shininess = 0;  // OpenGL range 0..128
    float colorMul = 1;   // scales an LDraw colour's red, green and blue
};


enum TFrameRenderMethod : int { frameBasic = 0, frameReUseFront = 1, frameFBO = 2 };
// "basic", "reUseFront", "FBO"
extern const char* const frameRenderMethodNames[3];

// What the driver offers, probed once a context exists (valid while platformReady).
struct TGLCapabilities {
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
    TVersionNr glslVersion;
    bool geometryShaderAvailable = false;
    bool glslUsable = false;
    bool attribArraysUsable = false;
    int maxTextureSize = 0;
    bool npotWorkaround = false;
};

// The "rendering" group of "main.cfg" with the material table.
struct TGLRenderSettings {
    bool shadingEnabled = true;
    bool useVBO = true;
    int frameRenderMethod = frameFBO;
    bool allowHotTracking = true;
    float polygonOffsetFactor = 1;
    float polygonOffsetUnits = 1;
    int msaaSampleCnt = 4;
    TVersionNr reqVersion;
    TGLMaterial materials[materialKindCount];
};

// Fixed-function switches the state cache tracks (glEnable / glDisable).
enum class TGLCap : int { depthTest, lighting, polygonStipple, texture2D, blend, colorLogicOp };
constexpr int glCapCount = 6;
// Client arrays the state cache tracks (glEnableClientState / glDisableClientState).
enum class TGLClientArray : int { vertex, color, normal, texCoord };
constexpr int glClientArrayCount = 4;

// The probe and the settings code fill the two records as members; everyone else reads them
// through caps() and settings().
class TGLRenderer : private TGLCapabilities, private TGLRenderSettings {
public:
    TGLRenderer();
    virtual ~TGLRenderer();
    TGLRenderer(const TGLRenderer&) = delete;
    TGLRenderer& operator=(const TGLRenderer&) = delete;

    void setLinks(const TGLRendererLinks& links) { links_ = links; }
    const TGLRendererLinks& links() const { return links_; }
    // The GUI colours the drawing code paints with; the GUI colour table plugs in as its source.
    TRenderColors& colors() { return renderColors(); }
    // The renderer's side of the library's GL data, for the library manager's links.
    TLibraryGLData& libraryGLData() { return libraryGLData_; }
    // Folder of "main.cfg" (internal path); "material.cfg" is read from it.
    void setConfigFolder(const TString& folder) { configFolder_ = folder; }

    const TGLCapabilities& caps() const { return *this; }
    // An animation's lights (model coordinates) that the next view passes light the model with
    // in place of the head light; empty: the head light.
    void setSceneLights(std::vector<TSceneLight> lights) { sceneLights_ = std::move(lights); }
    const std::vector<TSceneLight>& sceneLights() const { return sceneLights_; }
    // OpenGL lights the scene lights took in the last view pass (loadProjection).
    int sceneLightsUsed() const { return sceneLightsUsed_; }
    void setSceneLightsUsed(int count) { sceneLightsUsed_ = count; }
    // Plain access to what the probe found: drivers faked by tests.
    TGLCapabilities& editCaps() { return *this; }
    const TGLRenderSettings& settings() const { return *this; }
    // Plain access without the notifications of the setters below: start-up defaults and tests.
    TGLRenderSettings& editSettings() { return *this; }

    // The frame buffer object of frame presentation.
    TFrameBuffer& frameBufferObject() { return frameBuffer; }
    const TFrameBuffer& frameBufferObject() const { return frameBuffer; }
    // Textures of named images, at most one per image.
    const std::vector<std::unique_ptr<TTexture>>& namedTextures() const { return textures; }
    // Counts the times the named textures were freed: a texture kept from before is gone.
    unsigned texturesFreed() const { return texturesFreed_; }
    // The conditional-line shaders; null when the driver lacks them.
    TConLineShaderVer* vertexConLineShader() const { return conLineShaderVer.get(); }
    TConLineShaderGeo* geometryConLineShader() const { return conLineShaderGeo.get(); }

    // ---- state cache: OpenGL is called only when the wanted state differs from the cached one
    void setCap(TGLCap cap, bool on);
    bool capOn(TGLCap cap) const { return capOn_[int(cap)]; }
    void setClientArray(TGLClientArray array, bool on);
    bool clientArrayOn(TGLClientArray array) const { return arrayOn_[int(array)]; }
    // Two-sided lighting with back-face culling off, or one-sided with culling on.
    void setTwoSideLighting(bool on);
    bool twoSideLightingOn() const { return twoSideLightingOn_; }
    // Polygons drawn as outlines (GL_LINE) or filled.
    void setWireframe(bool on);
    bool wireframeOn() const { return wireframeOn_; }
    void setTexEnvMode(int mode);
    int texEnvMode() const { return texEnvMode_; }
    int currentMaterial() const { return currentMaterial_; }
    // The current colour; forgotten whenever a colour array is turned on (drawing with it
    // leaves the current colour undefined) and by forgetColor.
    void setColor(float red, float green, float blue, float alpha);
    // Someone set the colour behind the cache's back.
    void forgetColor() { colorKnown_ = false; }
    // The GL_TEXTURE_2D binding; 0 unbinds.
    void bindTexture2D(unsigned name);
    unsigned boundTexture2D() const { return boundTexture_; }
    // Someone bound a texture behind the cache's back (uploads bind what they fill): the next
    // bindTexture2D calls OpenGL whatever it binds.
    void forgetTextureBinding() { boundTexture_ = unknownTexture; }
    // Someone bound this texture behind the cache's back.
    void noteTextureBound(unsigned name) { boundTexture_ = name; }
    // Sets the state the cache starts from with OpenGL calls: depth test on, the other
    // switches and client arrays off, one-sided lighting, filled polygons, GL_MODULATE.
    void resetStateCache();

    // ---- platform
    // The capability probe and fixed-function set-up; the context is current.
    bool initPlatform();
    // Steps of initPlatform that only ask the driver (no OpenGL object is made, no state set).
    bool probeCapabilities(TGLProbeApi& api, TLogSink* log);
    // Releases every OpenGL resource of the renderer and of the linked managers.
    void deinitPlatform();
    // Buffer objects are offered by the driver and wanted by the settings.
    bool vboInUse() const { return vboAvailable && useVBO; }
    // Client arrays: no buffer object may be bound.
    void unbindBuffers();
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
    // Effective hot tracking of a window kind: off while "allowHotTracking" is off, else the
    // kind's own option (on when no options are linked, as their defaults are).
    bool hotTracks(THotTrackWindows kind) const;
    bool hotTrackMenus() const { return hotTracks(THotTrackWindows::menus); }
    bool hotTrackEditors() const { return hotTracks(THotTrackWindows::editors); }
    bool hotTrackPartBin() const { return hotTracks(THotTrackWindows::partBin); }
    bool hotTrackColorBin() const { return hotTracks(THotTrackWindows::colorBin); }
    bool hotTrackSourceWindows() const { return hotTracks(THotTrackWindows::sourceWindows); }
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
    // Method 1 draws over the last frame: the front buffer must still hold it after a swap (under
    // a compositor it may not). Once the method is chosen, the canvas runs this before the next
    // frame: the probe fills the back buffer with a known colour, swaps and reads the front
    // buffer; on a mismatch the basic method takes over with a warning. Every window is then
    // redrawn (the front buffer holds the probe's colour). Answers whether method 1 stays.
    bool frontBufferCheckDue() const;
    bool checkFrontBufferReuse(TFrontBufferProbe& probe, int width, int height);
    bool frontBufferReuseChecked() const { return frontChecked_; }
    // Restores a window's area from the front buffer (method 1) through the state cache.
    void copyFromFrontBuffer(const TRect& rect);

private:
    void setupFixedFunction(TLogSink* log);

    // Names kept from the public record they were: the probe, settings and presentation code
    // use them as they are.
    TFrameBuffer frameBuffer;
    std::vector<std::unique_ptr<TTexture>> textures;
    unsigned texturesFreed_ = 0;
    std::unique_ptr<TConLineShaderVer> conLineShaderVer;
    std::unique_ptr<TConLineShaderGeo> conLineShaderGeo;

    bool capOn_[glCapCount] = {};
    bool arrayOn_[glClientArrayCount] = {};
    bool twoSideLightingOn_ = false;
    int sceneLightsUsed_ = 0;
    std::vector<TSceneLight> sceneLights_;
    bool wireframeOn_ = false;
    int texEnvMode_ = 0;
    int currentMaterial_ = 0;
    bool colorKnown_ = false;
    float color_[4] = {0, 0, 0, 0};
    static constexpr unsigned unknownTexture = ~0u;
    unsigned boundTexture_ = unknownTexture;
    void createConLineShaders();

    TGLRendererLinks links_;
    TLibraryGLData libraryGLData_{*this};
    TString configFolder_;
    std::vector<unsigned char> attribArrayOn_;
    TString pendingNotice_;
    bool frontChecked_ = false;
};

// The renderer of the calling thread's context (the GUI thread's, or one set by a thread drawing
// on a context of its own); null before start-up creates it and after shutdown.
TGLRenderer* glRenderer();
void setGlRenderer(TGLRenderer* renderer);

// Largest power of two not above count, kept between 2 and max(maxSamples, 2).
int normalisedSampleCount(int count, int maxSamples);
// Colour channels of two RGBA pixel runs agree within the rounding of a copy.
bool framesMatch(const unsigned char* a, const unsigned char* b, int pixels);
// The version in a GL_VERSION text: cut at ": ", then after the first "." at the first non-digit.
TVersionNr parseGLVersionText(const char* text);
