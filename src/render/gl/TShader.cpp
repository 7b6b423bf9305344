/*
 * Turns shader text files into linked GL programs and switches the arrays that one of them draws
 * from. An init takes its files through a fixed chain: create, load from the resources folder,
 * compile, attach, link, with a 0 object or a false result ending it early. The entry family
 * chosen for a program is handed on to its shaders, since each GL call here branches on it.
 * Creating, compiling, linking and deleting share one process-wide lock, and the vertex program
 * also shares its attribute array flags with the current renderer.
 */
#include "render/gl/TShader.h"

#include <GL/glew.h>

#include <cstdlib>
#include <mutex>

#include "foundation/TLogManager.h"
#include "foundation/platform/SpecialFolders.h"
#include "foundation/platform/FileSys.h"
#include "render/gl/TGLRenderer.h"
#include "render/gl/TLineBufferLayout.h"

// ---------------------------------------------------------------- resources folder

namespace {
TString& resourcesOverride() {
    static TString folder;
    return folder;
}
}  // namespace

// Looks the folder up afresh on each call, so a changed override or environment variable takes
// effect at the next shader load. An environment variable that is set but empty counts as unset.
TString resourcesFolder() {
    TString folder = resourcesOverride();
    if (folder.isEmpty()) {
        if (const char* env = std::getenv("ZARVO_RESOURCES_DIR"); env && *env) {
            folder = TString(env, true);
            folder.setPathDelim(true);
        } else {
            // The folder name is appended without a separator, so this relies on folderOf(true)
            // keeping the trailing one.
            folder = TString(zplat::executablePath(), true).folderOf(true);
            folder += TString("resources");
        }
    }
    // loadFile appends the bare file name to this result, so the path must end in a separator
    // whichever branch supplied it.
    folder.toFolderPath(true);
    return folder;
}

void setResourcesFolder(const TString& folder) {
    resourcesOverride() = folder;
    resourcesOverride().setPathDelim(true);
}

// ---------------------------------------------------------------- TShader

std::vector<std::string> shaderSourceLines(const TStringList& lines) {
    std::vector<std::string> out;
    for (int i = 0; i < lines.count(); ++i) {
        const TString& line = lines[i];
        int first = 0;
        int last = line.length();
        while (first < last && TString::isWhitespace(line[first]))
            ++first;
        while (last > first && TString::isWhitespace(line[last - 1]))
            --last;
        if (first == last)
            continue;
        std::string narrow;
        narrow.reserve(size_t(last - first) + 1);
        for (int k = first; k < last; ++k)
            narrow += line[k] < 128 ? char(line[k]) : '_';
        narrow += '\n';
        out.push_back(std::move(narrow));
    }
    return out;
}

std::string boundedInfoLog(const char* buffer, int reportedLength) {
    constexpr int maxText = 1023;
    // Clamps the driver's figure before it is used as an index: -1 gives 0, 5000 gives 1023. The
    // buffer must have that many readable bytes.
    int n = reportedLength < 0 ? 0 : reportedLength > maxText ? maxText : reportedLength;
    // Some drivers count the terminator, some do not; stop at the first one.
    for (int i = 0; i < n; ++i)
        if (buffer[i] == '\0') {
            n = i;
            break;
        }
    return std::string(buffer, size_t(n));
}

namespace {
GLenum shaderType(int kind) {
    switch (kind) {
        case shaderVertex: return GL_VERTEX_SHADER;
        case shaderGeometry: return GL_GEOMETRY_SHADER;
        case shaderFragment: return GL_FRAGMENT_SHADER;
        default: return 0;
    }
}

// The driver's info log of a shader or program, core or ARB entries.
std::string driverInfoLog(GLuint object, bool core, bool program) {
    // Zero-filled, so a query that writes nothing yields an empty text.
    char buffer[1024] = {};
    GLsizei length = 0;
    // The ARB query serves shaders and programs alike, so the program flag matters for the core
    // entries only.
    if (!core)
        glGetInfoLogARB(object, sizeof buffer - 1, &length, buffer);
    else if (program)
        glGetProgramInfoLog(object, sizeof buffer - 1, &length, buffer);
    else
        glGetShaderInfoLog(object, sizeof buffer - 1, &length, buffer);
    buffer[sizeof buffer - 1] = '\0';
    return boundedInfoLog(buffer, length);
}

// Contexts sharing objects (the tiles') make and compile programs on their own threads. Mesa
// guards its shared names and compiler state with locks the thread sanitizer cannot see, so
// those calls take this lock too: one at a time, and seen to be.
std::mutex& glslLock() {
    static std::mutex lock;
    return lock;
}
}  // namespace

void TShader::create(bool coreEntries, int kind) {
    // Must come before core_ is overwritten, because release picks the delete call by the family
    // the old object was made with. It must also stay ahead of the lock below: release takes the
    // same non-recursive mutex and would deadlock.
    release();
    core_ = coreEntries;
    // For an unknown kind this is 0, and create returns with shader_ still 0 from the release
    // above. The other methods then do nothing or answer false.
    const GLenum type = shaderType(kind);
    if (type == 0)
        return;
    std::lock_guard<std::mutex> guard(glslLock());
    shader_ = core_ ? glCreateShader(type) : glCreateShaderObjectARB(type);
}

bool TShader::loadFile(const TString& fileName, TLogSink* log) {
    if (shader_ == 0)
        return false;
    TString path = resourcesFolder();
    path += fileName;
    TStringList lines;
    if (!lines.loadFromFile(path)) {
        logIf(log, logLevelError, "Could not open shader file \"%s\".", zplat::toNativePath(path.toUtf8()).c_str());
        return false;
    }
    const std::vector<std::string> source = shaderSourceLines(lines);
    if (source.empty()) {
        logIf(log, logLevelError, "Shader file\"%s\" seems to be empty.", zplat::toNativePath(path.toUtf8()).c_str());
        return false;
    }
    // These point into the strings of source, which must stay unchanged until the GL call has
    // copied the text. A null length array tells GL that each string is zero-terminated.
    std::vector<const GLchar*> pointers;
    pointers.reserve(source.size());
    for (const std::string& s : source)
        pointers.push_back(s.c_str());
    if (core_)
        glShaderSource(shader_, GLsizei(pointers.size()), pointers.data(), nullptr);
    else
        glShaderSourceARB(shader_, GLsizei(pointers.size()), pointers.data(), nullptr);
    return true;
}

bool TShader::compile(TLogSink* log, const char* label) {
    if (shader_ == 0)
        return false;
    // Starts as failure, so a status query that writes nothing is not taken for success.
    GLint status = 0;
    std::unique_lock<std::mutex> guard(glslLock());
    if (core_) {
        glCompileShader(shader_);
        glGetShaderiv(shader_, GL_COMPILE_STATUS, &status);
    } else {
        glCompileShaderARB(shader_);
        glGetObjectParameterivARB(shader_, GL_OBJECT_COMPILE_STATUS_ARB, &status);
    }
    // Unlocked before reporting, so other threads need not wait for the log to be written.
    guard.unlock();
    if (status)
        return true;
    logIf(log, logLevelError, "Compiling of shader \"%s\" failed, driver reports: %s", label,
          driverInfoLog(shader_, core_, false).c_str());
    return false;
}

// A missing shader or program is passed over silently. Both objects must come from the same entry
// family, which the init methods ensure by creating shaders with core().
void TShader::attachTo(unsigned program) {
    if (shader_ == 0 || program == 0)
        return;
    if (core_)
        glAttachShader(program, shader_);
    else
        glAttachObjectARB(program, shader_);
}

void TShader::release() {
    if (shader_ == 0)
        return;
    std::lock_guard<std::mutex> guard(glslLock());
    if (core_)
        glDeleteShader(shader_);
    else
        glDeleteObjectARB(shader_);
    shader_ = 0;
}

// ---------------------------------------------------------------- TGLProgram

TGLProgram::TGLProgram(bool coreEntries) : core_(coreEntries) {
    std::lock_guard<std::mutex> guard(glslLock());
    program_ = core_ ? glCreateProgram() : glCreateProgramObjectARB();
}

TGLProgram::~TGLProgram() {
    if (program_ == 0)
        return;
    std::lock_guard<std::mutex> guard(glslLock());
    if (core_)
        glDeleteProgram(program_);
    else
        glDeleteObjectARB(program_);
}

// Shaders have to be attached beforehand, and attribute locations can be asked for only after this
// succeeds.
bool TGLProgram::link(TLogSink* log) {
    if (program_ == 0)
        return false;
    GLint status = 0;
    std::unique_lock<std::mutex> guard(glslLock());
    if (core_) {
        glLinkProgram(program_);
        glGetProgramiv(program_, GL_LINK_STATUS, &status);
    } else {
        glLinkProgramARB(program_);
        glGetObjectParameterivARB(program_, GL_OBJECT_LINK_STATUS_ARB, &status);
    }
    guard.unlock();
    if (status)
        return true;
    logIf(log, logLevelError, "Linking of shader program failed, driver reports: %s",
          driverInfoLog(program_, core_, true).c_str());
    return false;
}

void TGLProgram::use() {
    if (core_)
        glUseProgram(program_);
    else
        glUseProgramObjectARB(program_);
}

void TGLProgram::unuse() {
    if (core_)
        glUseProgram(0);
    else
        glUseProgramObjectARB(0);
}

// ---------------------------------------------------------------- conditional-line programs


bool TConLineShaderGeo::init() {
    TLogWriter log(logLevelProgress, TLogWriter::closeWithResult,
                   "Initialization of conditional line geometry shader program");
    bool ok = true;
    if (program() == 0) {
        logIf(&log, logLevelError, "Creation of program failed.");
        ok = false;
    } else {
        // These locals are deleted when the block ends, after linking. GL keeps an attached shader
        // alive until its program lets go of it, so the linked program stays usable.
        TShader vs, gs;
        vs.create(core(), shaderVertex);
        gs.create(core(), shaderGeometry);
        if (vs.shader() == 0 || gs.shader() == 0) {
            logIf(&log, logLevelError, "Creation of (one of) the shader(s) failed.");
            ok = false;
        } else {
            // The chain stops at the first failure, so nothing is compiled unless both files were
            // loaded.
            ok = vs.loadFile(TString("conLine_geoMethod.vsl"), &log) &&
                 gs.loadFile(TString("conLine_geoMethod.gsl"), &log) && vs.compile(&log, "geoVS") &&
                 gs.compile(&log, "geoGS");
            if (ok) {
                vs.attachTo(program());
                gs.attachTo(program());
                ok = link(&log);
            }
        }
    }
    ok = ok && log.isOk();
    if (!ok)
        logIf(&log, logLevelProgress,
              "Conditional line rendering using the geometry shader(GS) method, will not be available.");
    // The ready flag is not touched here; setReady is a separate step for whoever calls init.
    return ok;
}

bool TConLineShaderVer::init() {
    TLogWriter log(logLevelProgress, TLogWriter::closeWithResult,
                   "Initialization of conditional line vertex shader program");
    bool ok = true;
    if (program() == 0) {
        logIf(&log, logLevelError, "Creation of program failed.");
        ok = false;
    } else {
        TShader vs;
        vs.create(core(), shaderVertex);
        if (vs.shader() == 0) {
            logIf(&log, logLevelError, "Creation of shader failed.");
            ok = false;
        } else {
            ok = vs.loadFile(TString("conLine_verMethod.vsl"), &log) && vs.compile(&log, "verVS");
            if (ok) {
                vs.attachTo(program());
                ok = link(&log);
            }
            if (ok) {
                const char* const* names = conLineAttributeNames;
                // The loop goes on after a missing name, so each one is logged. The count must not
                // exceed the five slots of attribLocations_.
                for (int i = 0; i < conLineAttributes; ++i) {
                    attribLocations_[i] =
                        core() ? glGetAttribLocation(program(), names[i]) : glGetAttribLocationARB(program(), names[i]);
                    // GL also answers -1 for an attribute that is declared but has no effect on
                    // the shader's output, so an edit that stops using one makes init fail.
                    if (attribLocations_[i] == -1) {
                        logIf(&log, logLevelError, "Invalid attrib index returned by driver for \"%s\".", names[i]);
                        ok = false;
                    } else if (TGLRenderer* r = glRenderer()) {
                        r->reserveAttribFlag(attribLocations_[i]);
                    }
                }
            }
        }
    }
    ok = ok && log.isOk();
    if (!ok)
        logIf(&log, logLevelProgress,
              "Conditional line rendering using the vertex shader(VS) method, will not be available.");
    return ok;
}

// Enables the attribute arrays, then binds the program. Arrays the renderer has flagged as on are
// skipped, so a flag that disagrees with the GL state would leave an array off while drawing.
void TConLineShaderVer::begin() {
    TGLRenderer* r = glRenderer();
    for (int location : attribLocations_) {
        if (location < 0)
            continue;
        if (r && r->attribArrayFlag(location))
            continue;
        glEnableVertexAttribArray(GLuint(location));
        if (r)
            r->setAttribArrayFlag(location, true);
    }
    use();
}

// Turns off each flagged array of these locations, including one that was already on before begin.
// Pairs therefore do not nest: an inner end would disable the arrays for the outer one.
void TConLineShaderVer::end() {
    unuse();
    TGLRenderer* r = glRenderer();
    for (int location : attribLocations_) {
        if (location < 0 || !r || !r->attribArrayFlag(location))
            continue;
        glDisableVertexAttribArray(GLuint(location));
        r->setAttribArrayFlag(location, false);
    }
}
