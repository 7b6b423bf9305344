/*
 * Finds Lua templates below a base folder and copies a chosen one to a destination. The relative
 * names that listScriptTemplates puts out are those createScriptFromTemplate expects with the same
 * base folder.
 */
#include "script/TScriptTemplates.h"

#include <string>

#include "app/TEnvironmentManager.h"
#include "foundation/TStringList.h"
#include "foundation/platform/FileSys.h"

void listScriptTemplates(const TString& baseDir, TStringList& out) {
    if (baseDir.isEmpty())
        return;
    TString base = baseDir;
    if (!base.endsWith(TString("\\")))
        base += TString("\\");
    TStringList found;
    zplat::listDirKinds(base.toUtf8(), [&](const std::string& folder, zplat::EntryKind kind) {
        if (kind != zplat::EntryKind::folder)
            return;
        // Relative to base: the folder "tools" gives "tools\templates\", and a.lua in it is listed
        // as "tools\templates\a.lua".
        const TString sub = TString(folder, true) + TString("\\templates\\");
        zplat::listDirKinds((base + sub).toUtf8(), [&](const std::string& name, zplat::EntryKind entry) {
            const TString file = TString(name, true);
            if (entry == zplat::EntryKind::file && file.isLuaFile())
                found.add(sub + file);
        });
    });
    // Sorted apart from out, so entries already in out keep their place.
    found.sort();
    for (int i = 0; i < found.count(); ++i)
        out.add(found[i]);
}

bool createScriptFromTemplate(const TString& baseDir, const TString& name, const TString& destination, bool ask) {
    TString source = baseDir;
    if (!source.isEmpty() && !source.endsWith(TString("\\")))
        source += TString("\\");
    source += name;
    TEnvironmentManager* env = environmentManager();
    TStringList lines;
    // Loaded before the question, so an unreadable template leads to the error message without
    // asking about overwriting.
    const bool readable = !name.isEmpty() && zplat::fileInfo(source.toUtf8()).isFile && lines.loadFromFile(source);
    if (readable && ask && zplat::fileInfo(destination.toUtf8()).exists) {
        const std::string question = "File \"" + zplat::toNativePath(destination.toUtf8()) + "\" exists, overwrite?";
        // Without an environment manager nobody can be asked, so the existing file is kept.
        // Declining returns false without the error message.
        if (!env || env->confirm(TString("Confirm"), TString(question, true), 0) != qaYes)
            return false;
    }
    if (readable && lines.saveToFile(destination, "\r\n"))
        return true;
    const std::string message = "Could not copy file \"" + zplat::toNativePath(source.toUtf8()) + "\" to \"" +
                                zplat::toNativePath(destination.toUtf8()) + "\"";
    if (env)
        env->showMessage(TString(message, true), TString());
    return false;
}
