// The script templates below the scripts base folder: each folder directly below it may hold a
// "templates" folder of ".lua" files, and a model's new main script starts as a copy of one.
#pragma once

#include "foundation/TString.h"

class TStringList;

// Appends the templates, each named by its path relative to baseDir ("edit\templates\x.lua"),
// sorted by name.
void listScriptTemplates(const TString& baseDir, TStringList& out);
// Copies the template (baseDir followed by name) to destination as text with CR LF line ends,
// through a temporary file. An existing destination is replaced only when ask is clear or the
// user answers yes to "File "%s" exists, overwrite?"; a template that cannot be read or a
// destination that cannot be written shows "Could not copy file "%s" to "%s"" and gives false.
bool createScriptFromTemplate(const TString& baseDir, const TString& name, const TString& destination, bool ask);
