// Names of the single-instance hand-over: the user part, the instance name and the file names
// its lock and socket get, and the fixed texts of the channel. Both instances compute the same
// names from the same user and the same "ipcIDStr", so they find each other.
#pragma once

#include <string>

#include "foundation/TString.h"

// The channel's topic; a connection asking for any other is refused.
inline constexpr const char* ipcTopic = "Zarvo-IPC-V1";
// The request that brings the running instance to the front.
inline constexpr const char* ipcShowCommand = "::SHOW::";
// Longest user name taken, in characters.
inline constexpr int ipcUserNameMax = 256;
// Name of the folder of the hand-over's socket and lock inside the user's runtime folder.
inline constexpr const char* ipcFolderName = "zarvo";

// The effective user's login name (password database, else $USER), else "uid" and the user
// id, so the lock stays per user when the system gives no name.
TString getIpcUserName();
// At most ipcUserNameMax characters of the name, every character but an ASCII letter, digit,
// "-" and "_" replaced by "_", then trimmed.
TString ipcUserPart(const TString& userName);
// The id part of one session: idPart, "-", the X display without its screen number (every
// character but an ASCII letter or digit as "_"), "-" and a hash of the configuration folder
// (16 hex digits). Starts on other displays or with other settings do not see each other.
TString ipcSessionIdPart(const TString& idPart, const std::string& display, const std::string& configFolder);
// idPart + "-" + userPart.
TString ipcInstanceName(const TString& idPart, const TString& userPart);
// instanceName + ".lock".
TString ipcLockName(const TString& instanceName);

// The instance name as a file name of at most maxBytes bytes (at least 24): characters other
// than ASCII letters, digits, ".", "-" and "_" become "_", a leading "." too; a longer name is
// cut and ends in a hash of the whole name, so distinct names stay distinct.
std::string ipcFileStem(const TString& instanceName, size_t maxBytes);
