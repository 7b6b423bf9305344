#include "edit/TFileCleanup.h"

#include <algorithm>

#include "app/TEnvironmentManager.h"
#include "edit/TEditFileCommands.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSettings.h"
#include "edit/TEditSubmodels.h"
#include "foundation/TIniValueIO.h"
#include "ldraw/library/TCleanUpTemplates.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

const char* const kRemovalNames[4] = {"none", "nonMainDep", "nonDepEmbParts", "embParts"};

// Blanks at either end survive the file (an OMR prefix ends with " - ").
void textIO(TIniValueIO& group, const char* key, TString& value, bool read) {
    if (read) {
        group.ioExactString(true, TString(key), value, TString());
    } else {
        const bool omit = group.omitDefaults;
        group.omitDefaults = false;
        group.ioExactString(false, TString(key), value, TString());
        group.omitDefaults = omit;
    }
}

void boolIO(TIniValueIO& group, const char* key, bool& value, bool read) {
    if (read)
        value = group.getBool(TString(key), false);
    else
        group.setBool(TString(key), value);
}

}  // namespace

const char* subFileRemovalName(int mode) { return mode >= 0 && mode < 4 ? kRemovalNames[mode] : nullptr; }

void resetCleanupOptions(TEmbedOptions& options) {
    const int kind = options.kind;
    options = TEmbedOptions();
    options.kind = kind;
}

void setCleanupDefaultsFor(TEmbedOptions& options, const TLDFile* document, const TEditSettings* settings) {
    options.prefixDel = TString();
    options.prefixAdd = TString();
    std::vector<TLDSubFile*> subFiles;
    if (document)
        document->getSubFiles(subFiles);
    if (subFiles.size() >= 2 && document->suggestNamePrefix(options.prefixDel, 2, 5)) {
        if (options.prefixDel.find(TString(" - ")) >= 0)
            options.prefixAdd = options.prefixDel;
        else
            options.prefixDel = TString();
    } else {
        options.prefixDel = TString();
    }
    options.embedUnOffParts = true;
    options.subtMov = true;
    options.subtAlias = false;
    options.subtCol = false;
    options.sfDel = sfrNone;
    options.forceLineOrder = true;
    options.syncName = true;
    options.syncDescr = true;
    options.author = settings ? settings->defAuthor : TString();
    options.user = settings ? settings->defUser : TString();
    options.userIsLDraw = settings ? settings->defUserIsLDraw : false;
    options.forceAuthor = false;
    options.license = TString("Redistributable under CCAL version 2.0 : see CAreadme.txt");
    options.forceLicense = false;
}

bool cleanupHasWork(const TEmbedOptions& o) {
    return !o.prefixDel.isEmpty() || !o.prefixAdd.isEmpty() || o.embedUnOffParts || o.subtMov || o.subtAlias ||
           o.subtCol || (o.sfDel >= sfrNonMainDep && o.sfDel <= sfrEmbParts) || o.forceLineOrder || o.syncName ||
           o.syncDescr || !o.author.isEmpty() || !o.user.isEmpty() || !o.license.isEmpty();
}

void cleanupConfigIO(TEmbedOptions& o, TIniValueIO& group, bool read) {
    if (read)
        resetCleanupOptions(o);
    textIO(group, "prefixDel", o.prefixDel, read);
    textIO(group, "prefixAdd", o.prefixAdd, read);
    boolIO(group, "embedUnOffParts", o.embedUnOffParts, read);
    boolIO(group, "subtMov", o.subtMov, read);
    boolIO(group, "subtAlias", o.subtAlias, read);
    boolIO(group, "subtCol", o.subtCol, read);
    if (read) {
        const TString name = group.getValue(TString("sfDel"), TString());
        o.sfDel = sfrNone;
        for (int i = 0; i < 4; ++i)
            if (name == TString(kRemovalNames[i]))
                o.sfDel = i;
    } else {
        const char* name = subFileRemovalName(o.sfDel);
        group.setValue(TString("sfDel"), TString(name ? name : kRemovalNames[0]));
    }
    boolIO(group, "forceLineOrder", o.forceLineOrder, read);
    boolIO(group, "syncName", o.syncName, read);
    boolIO(group, "syncDescr", o.syncDescr, read);
    textIO(group, "author", o.author, read);
    textIO(group, "user", o.user, read);
    boolIO(group, "userIsLDraw", o.userIsLDraw, read);
    boolIO(group, "forceAuthor", o.forceAuthor, read);
    textIO(group, "license", o.license, read);
    boolIO(group, "froceLicense", o.forceLicense, read);
}

bool TEditManager::cleanupCurrentFile() {
    TEditManagerSession* session = currentSession();
    TLDSubFile* subFile = session ? session->subFile() : nullptr;
    TLDFile* file = subFile ? subFile->file() : nullptr;
    if (!file || !file->ready() || subFile->generator() || TEditFileCommands::isLibraryFile(file, false))
        return false;
    TEnvironmentManager* env = environmentManager();
    if (TEditFileCommands::hasChanges(file) &&
        (!env || env->confirm(TString("Confirm"),
                              TString("Warning: The current file has changes and there is no undo for this "
                                      "operation, continue?"),
                              0) != qaYes))
        return false;
    TEmbedOptions options;
    resetCleanupOptions(options);
    if (TCleanUpTemplates* templates = cleanUpTemplates_; templates && templates->defaultIndex() >= 0) {
        TIniValueIO stored = templates->optionsAt(templates->defaultIndex());
        cleanupConfigIO(options, stored, true);
    }
    TStructureDialogs* dialogs = structureDialogs();
    if (!dialogs || !dialogs->runFileCleanupDlg(options, file))
        return false;
    // No undo: nothing recorded or selected may keep pointing at the file's lines.
    std::vector<TLDSubFile*> subFiles;
    file->getSubFiles(subFiles);
    for (int i = 0; i < sessionCount(); ++i)
        for (TLDSubFile* s : subFiles)
            sessionAt(i)->forgetSubFile(s);
    TLDChangeGroupScope expected(*file);
    return file->cleanUp(options);
}
