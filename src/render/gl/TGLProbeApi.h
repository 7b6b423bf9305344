// What the renderer's capability probe asks of the driver: strings, integers, extension flags
// and whether entry points exist. The real form asks GLEW and the current context; tests give
// a fake, so the probe's decisions are checked without a display.
#pragma once

#include <vector>

// Entry points the probe checks, named without their "gl" prefix.
#define ZARVO_GL_PROBED_ENTRIES(X)                                                                     \
    X(BindBuffer) X(BufferData) X(GenBuffers) X(DeleteBuffers)                                         \
    X(BindBufferARB) X(BufferDataARB) X(GenBuffersARB) X(DeleteBuffersARB)                             \
    X(VertexAttribPointer) X(EnableVertexAttribArray) X(DisableVertexAttribArray)                      \
    X(VertexAttribPointerARB) X(EnableVertexAttribArrayARB) X(DisableVertexAttribArrayARB)             \
    X(CreateShader) X(DeleteShader) X(ShaderSource) X(CompileShader) X(GetShaderiv)                    \
    X(GetShaderInfoLog) X(AttachShader) X(LinkProgram) X(GetProgramiv) X(GetProgramInfoLog)            \
    X(CreateProgram) X(DeleteProgram) X(GetAttribLocation) X(UseProgram)                               \
    X(CreateShaderObjectARB) X(DeleteObjectARB) X(ShaderSourceARB) X(CompileShaderARB)                 \
    X(GetObjectParameterivARB) X(GetInfoLogARB) X(AttachObjectARB) X(LinkProgramARB)                   \
    X(CreateProgramObjectARB) X(GetAttribLocationARB) X(UseProgramObjectARB)

enum class TGLEntry : int {
#define ZARVO_GL_ENTRY_ENUM(name) name,
    ZARVO_GL_PROBED_ENTRIES(ZARVO_GL_ENTRY_ENUM)
#undef ZARVO_GL_ENTRY_ENUM
        count
};

// "glBindBuffer" for TGLEntry::BindBuffer.
const char* glEntryName(TGLEntry entry);

enum class TGLExtension : int {
    textureNonPowerOfTwo,  // GL_ARB_texture_non_power_of_two
    framebufferObject,     // GL_ARB_framebuffer_object
    framebufferBlit,       // GL_EXT_framebuffer_blit
    vertexBufferObject,    // GL_ARB_vertex_buffer_object
    geometryShader4,       // GL_ARB_geometry_shader4
    count
};

class TGLProbeApi {
public:
    virtual ~TGLProbeApi() = default;
    // glGetString; null when the driver gives none.
    virtual const char* getString(unsigned name) = 0;
    // glGetIntegerv of one value.
    virtual int getInteger(unsigned name) = 0;
    virtual bool hasExtension(TGLExtension extension) = 0;
    virtual bool hasEntry(TGLEntry entry) = 0;
    // Point the core buffer-object entries at their ARB forms.
    virtual void useArbBufferEntries() = 0;
    // Point the core attribute-array entries at their ARB forms.
    virtual void useArbAttribEntries() = 0;
};

// What the front-buffer check of frame render method "reUseFront" asks of the canvas: fill the
// back buffer with a colour, swap, and read rows of the front buffer. The canvas implements it
// with its context current; tests give a fake.
class TFrontBufferProbe {
public:
    virtual ~TFrontBufferProbe() = default;
    virtual void fillBack(unsigned char red, unsigned char green, unsigned char blue) = 0;
    virtual void swapBuffers() = 0;
    // RGBA pixels of width x rows from (0, y) of the front buffer; false when reading failed.
    virtual bool readFront(int y, int width, int rows, std::vector<unsigned char>& out) = 0;
};

// The probe API of the current context through GLEW (glewInit has run).
TGLProbeApi& glewProbeApi();
