// GLSL shader and program objects through the core entry points (OpenGL 2.0 and newer) or
// the ARB shader-object ones, and the two programs that draw conditional lines.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "foundation/TString.h"
#include "foundation/TStringList.h"

class TLogSink;

enum TShaderKind : int { shaderVertex = 0, shaderGeometry = 1, shaderFragment = 2 };

class TShader {
public:
    TShader() = default;
    ~TShader() { release(); }
    TShader(const TShader&) = delete;
    TShader& operator=(const TShader&) = delete;

    // Any other kind, or a driver that gives no object, leaves shader 0.
    void create(bool core, int kind);
    // Reads the named file of the resources folder into the shader's source.
    bool loadFile(const TString& fileName, TLogSink* log);
    bool compile(TLogSink* log, const char* label);
    void attachTo(unsigned program);
    void release();

    bool core() const { return core_; }
    unsigned shader() const { return shader_; }  // 0: none

private:
    bool core_ = true;
    unsigned shader_ = 0;
};

// The source lines as they go to the driver: trimmed of blanks, tabs, CR and LF, every
// character from 128 up as "_", each ended by a line feed; empty lines dropped.
std::vector<std::string> shaderSourceLines(const TStringList& lines);

// The resources folder (internal path with a trailing separator) the shader files are read from.
TString resourcesFolder();
// Set by start-up (and by tests, to the source tree); "" goes back to the default lookup:
// the environment variable ZARVO_RESOURCES_DIR, else "resources" beside the executable.
void setResourcesFolder(const TString& folder);

class TGLProgram {
public:
    explicit TGLProgram(bool core);
    virtual ~TGLProgram();
    TGLProgram(const TGLProgram&) = delete;
    TGLProgram& operator=(const TGLProgram&) = delete;

    virtual bool init() = 0;
    bool link(TLogSink* log);
    void use();
    void unuse();

    bool core() const { return core_; }
    unsigned program() const { return program_; }  // 0: the driver gave none
    // Initialised and usable.
    bool ready() const { return ready_; }
    void setReady(bool ready) { ready_ = ready; }

private:
    bool core_ = true;
    bool ready_ = false;
    unsigned program_ = 0;
};

// Vertex and geometry shader; conditional lines arrive as lines with adjacency.
class TConLineShaderGeo : public TGLProgram {
public:
    using TGLProgram::TGLProgram;
    bool init() override;
};

// Vertex shader alone; the four points of a conditional line arrive as attributes.
class TConLineShaderVer : public TGLProgram {
public:
    using TGLProgram::TGLProgram;
    bool init() override;
    void begin();
    void end();

    // Of conLineAttributeNames (render/gl/TLineBufferLayout.h); -1: unknown.
    const std::array<int, 5>& attribLocations() const { return attribLocations_; }

private:
    std::array<int, 5> attribLocations_{{-1, -1, -1, -1, -1}};
};

// The driver's info log read into a bounded, terminated buffer (at most 1023 bytes of text).
std::string boundedInfoLog(const char* buffer, int reportedLength);
