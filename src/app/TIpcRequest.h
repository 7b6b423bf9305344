// One request of the single-instance hand-over, as it travels: UTF-8 text ending in a zero
// byte, either the show command or the absolute native path of a file (a connection's first
// request is the channel's topic). The receiving side
// reads it with readIpcRequest and acts only on a show command or the name of an existing
// regular file; everything else comes back refused, with the reason for the log.
#pragma once

#include <cstddef>
#include <string>

#include "foundation/TString.h"

// Longest request, in bytes with its zero byte: a path of the longest length Linux allows.
inline constexpr size_t ipcMaxRequestBytes = 4096;
// File names taken from one connection; later ones are refused.
inline constexpr int ipcMaxNamesPerConnection = 1000;
// Time a connection has for each request, from its start or the previous request.
inline constexpr int ipcRequestTimeoutMs = 2000;
// Connections served at once; more are closed at once.
inline constexpr size_t ipcMaxConnections = 8;
// How long a second start waits for each answer of the running instance.
inline constexpr int ipcClientTimeoutMs = 5000;

enum class TIpcRequestKind { show, openFile, refused };

struct TIpcRequest {
    TIpcRequestKind kind = TIpcRequestKind::refused;
    TString fileName;     // openFile: the file as an internal path
    std::string problem;  // refused: a log line saying what was ignored and why
};

// Reads one request as it arrived.
TIpcRequest readIpcRequest(const char* data, size_t size);

// The bytes to send for a file name (an internal path): its absolute native form, a relative
// name made absolute against baseFolder, then a zero byte. False, with out empty, when the
// name cannot be made absolute or does not fit a request.
bool ipcRequestForFile(const TString& fileName, const TString& baseFolder, std::string& out);
// The show command with its zero byte.
std::string ipcShowRequest();

// The text with control characters shown as "?", for a log line.
std::string printableForLog(const std::string& text);
