/*
 * Answers the capability probe from the current OpenGL context and from the flags and function
 * pointers that glewInit filled in. One macro list generates the enum, the name table and the
 * pointer checks, so an entry added there reaches all three. The probe object holds no data, but
 * its two methods that switch to ARB entries change GLEW's own pointers, and so affect later
 * OpenGL calls throughout the program.
 */
#include "render/gl/TGLProbeApi.h"

#include <GL/glew.h>

const char* glEntryName(TGLEntry entry) {
    static const char* const names[] = {
#define ZARVO_GL_ENTRY_NAME(name) "gl" #name,
        ZARVO_GL_PROBED_ENTRIES(ZARVO_GL_ENTRY_NAME)
#undef ZARVO_GL_ENTRY_NAME
    };
    static_assert(sizeof names / sizeof names[0] == size_t(TGLEntry::count), "one name per entry");
    // The table follows the enum's order, so BindBufferARB, value 4, finds "glBindBufferARB";
    // count and values out of range give an empty string.
    const int i = int(entry);
    return i >= 0 && i < int(TGLEntry::count) ? names[i] : "";
}

namespace {

class TGlewProbeApi : public TGLProbeApi {
public:
    const char* getString(unsigned name) override {
        return reinterpret_cast<const char*>(glGetString(name));
    }

    int getInteger(unsigned name) override {
        // Stays 0 when the driver rejects the name. Ask only for names with a single value, as
        // more would be written past v.
        GLint v = 0;
        glGetIntegerv(name, &v);
        return v;
    }

    bool hasExtension(TGLExtension extension) override {
        switch (extension) {
            case TGLExtension::textureNonPowerOfTwo: return GLEW_ARB_texture_non_power_of_two;
            case TGLExtension::framebufferObject: return GLEW_ARB_framebuffer_object;
            case TGLExtension::framebufferBlit: return GLEW_EXT_framebuffer_blit;
            case TGLExtension::vertexBufferObject: return GLEW_ARB_vertex_buffer_object;
            case TGLExtension::geometryShader4: return GLEW_ARB_geometry_shader4;
            case TGLExtension::count: break;
        }
        return false;
    }

    bool hasEntry(TGLEntry entry) override {
        switch (entry) {
            // gl##name expands to GLEW's function pointer.
#define ZARVO_GL_ENTRY_CHECK(name) \
    case TGLEntry::name: return gl##name != nullptr;
            ZARVO_GL_PROBED_ENTRIES(ZARVO_GL_ENTRY_CHECK)
#undef ZARVO_GL_ENTRY_CHECK
            case TGLEntry::count: break;
        }
        return false;
    }

    // Check the ARB entries with hasEntry() first, since a null one would replace the core
    // pointer. Afterwards hasEntry() on a core name reports on the ARB function.
    void useArbBufferEntries() override {
        __glewBindBuffer = __glewBindBufferARB;
        __glewBufferData = __glewBufferDataARB;
        __glewGenBuffers = __glewGenBuffersARB;
        __glewDeleteBuffers = __glewDeleteBuffersARB;
    }

    void useArbAttribEntries() override {
        __glewVertexAttribPointer = __glewVertexAttribPointerARB;
        __glewEnableVertexAttribArray = __glewEnableVertexAttribArrayARB;
        __glewDisableVertexAttribArray = __glewDisableVertexAttribArrayARB;
    }
};

}  // namespace

TGLProbeApi& glewProbeApi() {
    static TGlewProbeApi api;
    return api;
}
