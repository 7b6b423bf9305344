/*
 * Checks requests from another instance before they are acted on, and builds the ones to send. The
 * reader goes from cheap tests on the bytes to the file lookup last, and each failure returns at
 * once with a log line in problem. The builders end their text in the single zero byte the reader
 * demands, and the one for files keeps to the same size limit.
 */
#include "app/TIpcRequest.h"

#include <cstring>

#include "app/TIpcNames.h"
#include "foundation/platform/FileSys.h"

std::string printableForLog(const std::string& text) {
    std::string out(text);
    // Bytes from 0x80 up are kept, so UTF-8 text survives; without the cast, a signed char would
    // make them compare below 0x20.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return out;
}

namespace {

TIpcRequest refused(std::string problem) {
    TIpcRequest r;
    r.problem = std::move(problem);
    return r;
}

TIpcRequest refusedName(const std::string& name, const char* why) {
    return refused("Ignoring \"" + printableForLog(name) + "\" from another Zarvo instance: " + why + ".");
}

}  // namespace

TIpcRequest readIpcRequest(const char* data, size_t size) {
    if (!data || size == 0)
        return refused("Ignoring an empty request from another Zarvo instance.");
    if (size > ipcMaxRequestBytes)
        return refused("Ignoring a request of " + std::to_string(size) + " bytes from another Zarvo instance: too long.");
    const char* bytes = data;
    // Exactly one zero byte is allowed, at the end, so two requests in one block are refused
    // rather than cut after the first.
    if (bytes[size - 1] != '\0' || std::memchr(bytes, '\0', size - 1) != nullptr)
        return refused("Ignoring a malformed request from another Zarvo instance.");
    const std::string text(bytes, size - 1);
    if (text == ipcShowCommand) {
        TIpcRequest r;
        r.kind = TIpcRequestKind::show;
        return r;
    }
    // Reached by a lone zero byte, which passes the tests above.
    if (text.empty())
        return refused("Ignoring an empty request from another Zarvo instance.");
    if (text[0] != '/')
        return refusedName(text, "not an absolute file name");
    if (text.find('\\') != std::string::npos)
        return refusedName(text, "file names holding a backslash (\\) are not supported");
    const zplat::FileInfo info = zplat::fileInfo(zplat::fromNativePath(text));
    if (!info.exists)
        return refusedName(text, "no such file");
    if (!info.isFile)
        return refusedName(text, info.isDir ? "a folder, not a file" : "not a regular file");
    TIpcRequest r;
    r.kind = TIpcRequestKind::openFile;
    r.fileName = TString(zplat::fromNativePath(text), true);
    return r;
}

bool ipcRequestForFile(const TString& fileName, const TString& baseFolder, std::string& out) {
    out.clear();
    TString name(fileName);
    if (name.isEmpty() || !name.makeAbsolute(baseFolder))
        return false;
    std::string native = zplat::toNativePath(name.toUtf8());
    // The zero byte counts: a path of 4095 bytes fits, one of 4096 does not.
    if (native.empty() || native[0] != '/' || native.size() + 1 > ipcMaxRequestBytes ||
        native.find('\0') != std::string::npos)
        return false;
    out = std::move(native);
    out += '\0';
    return true;
}

std::string ipcShowRequest() {
    std::string out(ipcShowCommand);
    out += '\0';
    return out;
}
