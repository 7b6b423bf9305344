// The capability probe and the fixed-function set-up of a new context.
#include <GL/glew.h>

#include <cstring>
#include <string>

#include "foundation/TLogManager.h"
#include "render/gl/TGLProbeApi.h"
#include "render/gl/TGLRenderer.h"
#include "render/gl/TModelPainter.h"
#include "render/texture/TTexture.h"

// Reduces a driver's version string to the leading text that TVersionNr reads. Everything from the
// first ": " on is cut, then everything behind the digits that follow the first dot: "4.6.0 Vendor
// 1.2" keeps "4.6", because the scan starts after that dot and stops at the second one. Without a
// dot the scan starts at the first character, so "4 beta" keeps "4". A null text is treated as an
// empty one.
TVersionNr parseGLVersionText(const char* text) {
    std::string s = text ? text : "";
    const size_t colon = s.find(": ");
    if (colon != std::string::npos)
        s.resize(colon);
    const size_t dot = s.find('.');
    const size_t from = dot == std::string::npos ? 0 : dot + 1;
    const size_t cut = s.find_first_not_of("0123456789", from);
    if (cut != std::string::npos)
        s.resize(cut);
    TVersionNr v;
    v.fromText(TString(s));
    return v;
}

namespace {

// Keys count major * 10000 + minor, so one integer comparison orders two versions: 3.2 is 30002
// and lies above 3.0 at 30000. The bare numbers compared with keys further down are on the same
// scale.
constexpr long long v1_5 = 10005, v2_0 = 20000, v3_0 = 30000, v3_2 = 30002;

bool allEntries(TGLProbeApi& api, std::initializer_list<TGLEntry> entries) {
    for (TGLEntry e : entries)
        if (!api.hasEntry(e))
            return false;
    return true;
}

bool anyEntry(TGLProbeApi& api, std::initializer_list<TGLEntry> entries) {
    for (TGLEntry e : entries)
        if (api.hasEntry(e))
            return true;
    return false;
}

// glGetString returns null on an error, while the %s of the log and std::string both need a real
// pointer.
const char* orEmpty(const char* s) { return s ? s : ""; }

// A feature found usable is told at information level, one that is not with the warning.
void logProbeOutcome(TLogSink* log, bool usable, const char* usableText, const char* warning) {
    if (usable)
        logIf(log, logLevelInfo, "%s", usableText);
    else
        logIf(log, logLevelWarning, "%s", warning);
}

}  // namespace

// Fills the capability fields and returns false only for a version that is too old; any other
// missing feature just clears its flag and is logged. The order matters, since later steps read
// glVersion and flags set earlier. An early false leaves the fields further down as they were, so
// they must not be relied on then.
bool TGLRenderer::probeCapabilities(TGLProbeApi& api, TLogSink* log) {
    using E = TGLEntry;
    const char* vendor = orEmpty(api.getString(GL_VENDOR));
    const char* renderer = orEmpty(api.getString(GL_RENDERER));
    const char* version = orEmpty(api.getString(GL_VERSION));
    logIf(log, logLevelInfo, "OpenGL platform information: vendor \"%s\" renderer \"%s\" version \"%s\".", vendor,
          renderer, version);

    glVersion = parseGLVersionText(version);
    const long long v = glVersion.key();
    // The bound is exclusive: 1.0 gives 10000 and fails, 1.1 gives 10001 and passes, which is the
    // minimum named in the message.
    platformReady = v > 10000;
    if (!platformReady) {
        logIf(log, logLevelError,
              "Your OpenGL implementation (v%i.%i) is too old, this application at least needs version %i.%i, "
              "consider upgrading your VGA driver",
              glVersion.major, glVersion.minor, 1, 1);
        return false;
    }

    depthBits = api.getInteger(GL_DEPTH_BITS);
    if (depthBits != 24)
        logIf(log, logLevelWarning,
              "Context has been given %i bit depth buffer, though %i bit was requested. Be aware, this different "
              "value might 'hurt' performance and/or rendering quality.",
              depthBits, 24);

    drawBuffer = api.getInteger(GL_DRAW_BUFFER);
    // checkFrontBufferReuse depends on this flag: without a back buffer it skips its swap test and
    // accepts re-use.
    doubleBuffered = drawBuffer == GL_BACK;
    if (!doubleBuffered)
        logIf(log, logLevelWarning,
              "Context doesn't seem to be double buffered, even while it was requested. Single buffering might "
              "cause degraded quality and/or image flickering.");

    maxTextureSize = api.getInteger(GL_MAX_TEXTURE_SIZE);
    if (maxTextureSize <= 255)
        logIf(log, logLevelWarning,
              "Max texture size of %i is too small for some of the default images (minimum is %i), they will be "
              "scaled down. This will affect image quality.",
              maxTextureSize, 256);
    else
        logIf(log, logLevelInfo, "Max texture size is %i", maxTextureSize);

    // Textures of any size became core with 2.0, so either the extension or that version is
    // enough. initPlatform hands the flag on to the texture code.
    npotWorkaround = !(api.hasExtension(TGLExtension::textureNonPowerOfTwo) || v >= v2_0);
    if (npotWorkaround)
        logIf(log, logLevelWarning,
              "The driver doesn't seem to support non power of two image sizes, a workaround will be used it "
              "might cause minor loss of image quality though.");

    fboSupported = TFrameBuffer::isSupported(glVersion, api.hasExtension(TGLExtension::framebufferObject), log);

    // A maxSamples of 0 marks multisampling as unavailable, and the sample count setters then
    // refuse every change. Otherwise the configured count is fitted to the maximum at once: 6 with
    // a maximum of 8 becomes 4.
    if (v >= v3_0) {
        maxSamples = api.getInteger(GL_MAX_SAMPLES);
        logIf(log, logLevelInfo, "MSAA supported, max sample count: %i", maxSamples);
        normaliseMsaaSampleCnt(msaaSampleCnt);
    } else {
        maxSamples = 0;
        logIf(log, logLevelWarning, "MSAA not available trough core functions, related features will not be used.");
    }

    blitAvailable = api.hasExtension(TGLExtension::framebufferBlit) || v >= v3_0;
    if (!blitAvailable)
        logIf(log, logLevelWarning, "glBlitFrameBuffer function is not available, related features will not be used.");

    // The configured method may ask for more than this context offers. The FBO method needs both
    // the object and the blit that brings it to the window, so this has to follow both checks. The
    // field is assigned directly, without the notification and redraw request that
    // setFrameRenderMethod would cause.
    if (frameRenderMethod == frameFBO && !(blitAvailable && fboSupported))
        frameRenderMethod = frameBasic;

    vboAvailable = v >= v1_5;
    if (vboAvailable) {
        logIf(log, logLevelInfo, "VBO supported (core).");
    } else if (api.hasExtension(TGLExtension::vertexBufferObject)) {
        // Comes before the entry check below, which tests the core names whichever way the
        // functions were found.
        api.useArbBufferEntries();
        vboAvailable = true;
        logIf(log, logLevelWarning,
              "VBO supported (ARB). Note: ARB usage might be unstable with 'buggy' drivers and or "
              "implementations. Upgrading your drivers might fix this.");
    } else {
        logIf(log, logLevelWarning,
              "VBO not supported, LDraw rendering will be relatively slow. Upgrading your drivers might fix this.");
    }
    // A driver can report a version or extension and still return null entry points; calling one
    // would crash, so a single missing entry turns buffer objects off.
    if (vboAvailable && !allEntries(api, {E::GenBuffers, E::BindBuffer, E::BufferData, E::DeleteBuffers})) {
        vboAvailable = false;
        logIf(log, logLevelWarning,
              "Invalid (NULL) entry points detected for VBO functions. VBO will not be used. LDraw rendering will "
              "be relatively slow. Upgrading your drivers might fix this.");
    }

    // Vertex attribute arrays, needed by the conditional-line shaders.
    bool checkAttribEntries = false;
    const std::initializer_list<TGLEntry> attribCore = {E::VertexAttribPointer, E::EnableVertexAttribArray,
                                                        E::DisableVertexAttribArray};
    if (v >= v2_0) {
        logIf(log, logLevelInfo, "Attribute arrays are supported (core).");
        checkAttribEntries = true;
    } else if (!allEntries(api, attribCore)) {
        // One ARB entry is enough to try this route; whether the set is complete is decided by the
        // check after the branches.
        if (anyEntry(api, {E::VertexAttribPointerARB, E::EnableVertexAttribArrayARB, E::DisableVertexAttribArrayARB})) {
            api.useArbAttribEntries();
            logIf(log, logLevelWarning,
                  "Attribute arrays are supported (ARB). Note: ARB usage might be unstable with 'buggy' drivers "
                  "and or implementations. Upgrading your drivers might fix this.");
            checkAttribEntries = true;
        } else {
            logIf(log, logLevelWarning, "Attribute arrays are not supported. Upgrading your drivers might fix this.");
        }
    } else {
        logIf(log, logLevelWarning, "Attribute arrays are not supported. Upgrading your drivers might fix this.");
    }
    // Cleared first so that a second probe does not keep the answer of an earlier context.
    // createConLineShaders creates nothing while this is false.
    attribArraysUsable = false;
    if (checkAttribEntries) {
        attribArraysUsable = allEntries(api, attribCore);
        if (!attribArraysUsable)
            logIf(log, logLevelWarning,
                  "Invalid (NULL) entry points detected for Attribute array functions. Attribute arrays will not "
                  "be used. Upgrading your drivers might fix this.");
    }

    // Shading.
    bool shading = false;
    // Switched off in the settings, shading stays false, so the GLSL version is not even queried
    // and no conditional-line shader is created.
    if (!shadingEnabled) {
        logIf(log, logLevelWarning,
              "Shading support has been disabled through the main.cfg file, skipping detection altogether.");
    } else if (v >= v2_0) {
        // The whole chain must be there, from compiling and linking to reading the error logs,
        // since a program cannot be built with part of it.
        shading = allEntries(api, {E::CreateShader, E::DeleteShader, E::ShaderSource, E::CompileShader,
                                   E::GetShaderiv, E::GetShaderInfoLog, E::AttachShader, E::LinkProgram,
                                   E::GetProgramiv, E::GetProgramInfoLog, E::CreateProgram, E::DeleteProgram,
                                   E::GetAttribLocation, E::UseProgram});
        logProbeOutcome(log, shading, "Shading supported (core).",
                        "Invalid (NULL) entry points detected for shading functions. shading will not be used. "
                        "Upgrading your drivers might fix this.");
    } else {
        shading = allEntries(api, {E::CreateShaderObjectARB, E::DeleteObjectARB, E::ShaderSourceARB,
                                   E::CompileShaderARB, E::GetObjectParameterivARB, E::GetInfoLogARB,
                                   E::AttachObjectARB, E::LinkProgramARB, E::CreateProgramObjectARB,
                                   E::GetAttribLocationARB, E::UseProgramObjectARB});
        if (shading)
            logIf(log, logLevelWarning,
                  "Shading supported (ARB). Note: ARB usage might be unstable with 'buggy' drivers and or "
                  "implementations. Upgrading your drivers might fix this.");
        else
            logIf(log, logLevelWarning,
                  "Shading not supported, some rendering options will be disabled. Upgrading your drivers might "
                  "fix this.");
    }

    // Reset before the test, so that without shading these fields do not describe a previous
    // context.
    glslUsable = false;
    geometryShaderAvailable = false;
    glslVersion = TVersionNr();
    if (shading) {
        // Keeps the first word only, as drivers may append their own text: " 4.60 Vendor" becomes
        // "4.60". A string of nothing but blanks becomes empty.
        std::string text = orEmpty(api.getString(GL_SHADING_LANGUAGE_VERSION));
        const size_t start = text.find_first_not_of(" \t\r\n");
        text = start == std::string::npos ? std::string() : text.substr(start);
        const size_t end = text.find_first_of(" \t\r\n");
        if (end != std::string::npos)
            text.resize(end);
        glslVersion.fromText(TString(text));
        logIf(log, logLevelInfo, "GLSL version: %i.%i", glslVersion.major, glslVersion.minor);
        const long long g = glslVersion.key();
        // Exclusive again: a key of exactly 10001 is still too low.
        glslUsable = g > 10001;
        if (!glslUsable) {
            logIf(log, logLevelWarning, "GLSL version is to low to be useful, shading will not be used.");
        } else {
            // Geometry shaders through the extension, or through core OpenGL 3.2 with GLSL 1.50
            // in the compatibility context.
            geometryShaderAvailable =
                (g > 30000 && api.hasExtension(TGLExtension::geometryShader4)) || (v >= v3_2 && g >= 10005);
            logProbeOutcome(log, geometryShaderAvailable, "Geometry shader is supported.",
                            "Geometry shader is not (fully) supported. Note: Zarvo only supports geometry shaders "
                            "through core functions and requires 'ARB_geometry_shader4'.");
        }
    }
    return true;
}

// Rebuilds both conditional-line shaders for the current context. It needs the flags set by
// probeCapabilities, and the old objects go first, so a pointer left null afterwards means that
// shader cannot be used here.
void TGLRenderer::createConLineShaders() {
    conLineShaderVer.reset();
    conLineShaderGeo.reset();
    if (!attribArraysUsable || !glslUsable)
        return;
    // The same version bound by which the probe chose between the core and the ARB shading
    // functions.
    const bool core = glVersion.key() >= v2_0;
    auto ver = std::make_unique<TConLineShaderVer>(core);
    // Two things can fail, creating the program and initialising it, and init is not tried without
    // a program. A shader that fails either stays in the local pointer and is destroyed at the end
    // of the scope, leaving the member null.
    if (ver->program() != 0)
        ver->setReady(ver->init());
    if (ver->program() != 0 && ver->ready())
        conLineShaderVer = std::move(ver);
    // Independent of the shader above: either one can exist without the other.
    if (geometryShaderAvailable) {
        auto geo = std::make_unique<TConLineShaderGeo>(core);
        if (geo->program() != 0)
            geo->setReady(geo->init());
        if (geo->program() != 0 && geo->ready())
            conLineShaderGeo = std::move(geo);
    }
}

void TGLRenderer::setupFixedFunction(TLogSink* log) {
    // A new context starts with the default OpenGL state, so cached values from before must not
    // suppress the calls that follow.
    resetStateCache();
    glShadeModel(GL_SMOOTH);
    // Has to run before applyMaterial(0) below, which sends the values of the table to OpenGL;
    // read later, the file would not affect the material already set.
    materialFileIO();
    glEnable(GL_COLOR_MATERIAL);
    // Ambient and diffuse follow the current colour, which is why applyMaterial sets just the
    // specular colour and the shininess.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    applyMaterial(0);
    GLint lights = 0;
    glGetIntegerv(GL_MAX_LIGHTS, &lights);
    maxLights = lights;
    logIf(log, logLevelInfo, "Max number of lights: %i.", maxLights);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
    // The specular part is added after texturing, so highlights on textured faces are not tinted
    // by the texture.
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    glFrontFace(GL_CCW);
    glEnable(GL_CULL_FACE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
    // Light 0: a white light with a faint ambient part.
    setDefaultLight();
    // Alternating rows of 0101 and 1010 bits form a checkerboard that lets half of the pixels
    // through. The four bytes of a row are equal, so the cast below gives the same pattern on
    // either byte order.
    for (int row = 0; row < 32; ++row)
        stipplePattern[row] = row % 2 == 0 ? 0x55555555u : 0xAAAAAAAAu;
    glPolygonStipple(reinterpret_cast<const GLubyte*>(stipplePattern));
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The scissor test stays on from here; presentFrame turns it off just for its blit, which
    // would otherwise be clipped too.
    glEnable(GL_SCISSOR_TEST);
    // Sets the amounts only; they take effect where a polygon offset capability is enabled.
    glPolygonOffset(polygonOffsetFactor, polygonOffsetUnits);
}

// Sets up a context in a fixed order: the probe first, as everything after it reads its flags,
// then the texture limits, the shaders and the fixed-function state. If the version is too old it
// stops before any of these.
bool TGLRenderer::initPlatform() {
    TLogWriter log(logLevelProgress, TLogWriter::closeDone, "Initializing render manager");
    if (!probeCapabilities(glewProbeApi(), &log))
        return false;
    TTextureLimits limits;
    limits.npotWorkaround = npotWorkaround;
    limits.maxTextureSize = maxTextureSize;
    setTextureLimits(limits);
    createConLineShaders();
    setupFixedFunction(&log);
    // Must follow createConLineShaders, because which conditional-line methods are available
    // depends on the shaders that were created.
    if (links_.library)
        links_.library->dropUnavailableConLineMethod();
    // Front-buffer behaviour belongs to the context, so checkFrontBufferReuse has to test the new
    // one before re-use is relied on.
    frontChecked_ = false;
    return platformReady;
}
