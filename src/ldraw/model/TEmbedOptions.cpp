/*
 * Holds the options of a file clean-up: presets them for a document, tells whether they ask for
 * work and moves them to and from a configuration group. configIO runs one key sequence for both
 * directions, and reading starts from clear. The removal mode is stored by name, so the order of
 * kRemovalNames must match the values of TUnusedSubfileMode.
 */
#include "ldraw/model/TEmbedOptions.h"

#include <vector>

#include "foundation/TIniValueIO.h"
#include "ldraw/model/TLDFile.h"

namespace {

const char* const kRemovalNames[4] = {"none", "nonMainDep", "nonDepEmbParts", "embParts"};

void textIO(TIniValueIO& group, const char* key, TString& value, bool read) {
    if (read) {
        group.ioExactString(true, TString(key), value, TString());
    } else {
        // Switches omitDefaults off for this one value so that an empty text, which equals the
        // default given, is still written; the group's own setting is then restored.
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

void TEmbedOptions::clear() {
    const int keptKind = kind;
    *this = TEmbedOptions();
    kind = keptKind;
}

void TEmbedOptions::setDefaultsFor(const TLDFile* document, const TString& defAuthor, const TString& defUser,
                                   bool defUserIsLDraw) {
    prefixDel = TString();
    prefixAdd = TString();
    std::vector<TLDSubFile*> subFiles;
    if (document)
        document->getSubFiles(subFiles);
    // The size test also covers a null document, whose list stays empty. A found prefix such as
    // "Car - " ends up in both fields, to be removed and added again; one without " - " leaves
    // both empty.
    if (subFiles.size() >= 2 && document->suggestNamePrefix(prefixDel, 2, 5)) {
        if (prefixDel.find(TString(" - ")) >= 0)
            prefixAdd = prefixDel;
        else
            prefixDel = TString();
    } else {
        prefixDel = TString();
    }
    embedUnOffParts = true;
    subtMov = true;
    subtAlias = false;
    subtCol = false;
    sfDel = sfrNone;
    forceLineOrder = true;
    syncName = true;
    syncDescr = true;
    author = defAuthor;
    user = defUser;
    userIsLDraw = defUserIsLDraw;
    forceAuthor = false;
    license = TString("Redistributable under CCAL version 2.0 : see CAreadme.txt");
    forceLicense = false;
}

bool TEmbedOptions::hasWork() const {
    // The range test makes an sfDel outside 1 to 3 count as no work, in line with configIO, which
    // writes such a value as "none".
    return !prefixDel.isEmpty() || !prefixAdd.isEmpty() || embedUnOffParts || subtMov || subtAlias || subtCol ||
           (sfDel >= sfrNonMainDep && sfDel <= sfrEmbParts) || forceLineOrder || syncName || syncDescr ||
           !author.isEmpty() || !user.isEmpty() || !license.isEmpty();
}

void TEmbedOptions::configIO(TIniValueIO& group, bool read) {
    if (read)
        clear();
    textIO(group, "prefixDel", prefixDel, read);
    textIO(group, "prefixAdd", prefixAdd, read);
    boolIO(group, "embedUnOffParts", embedUnOffParts, read);
    boolIO(group, "subtMov", subtMov, read);
    boolIO(group, "subtAlias", subtAlias, read);
    boolIO(group, "subtCol", subtCol, read);
    if (read) {
        const TString name = group.getValue(TString("sfDel"), TString());
        // Set before the search, so a missing or unknown name ends as sfrNone.
        sfDel = sfrNone;
        for (int i = 0; i < 4; ++i)
            if (name == TString(kRemovalNames[i]))
                sfDel = i;
    } else {
        // A mode outside the table, say 7, gives a null name and is written as "none".
        const char* name = subFileRemovalName(sfDel);
        group.setValue(TString("sfDel"), TString(name ? name : kRemovalNames[0]));
    }
    boolIO(group, "forceLineOrder", forceLineOrder, read);
    boolIO(group, "syncName", syncName, read);
    boolIO(group, "syncDescr", syncDescr, read);
    textIO(group, "author", author, read);
    textIO(group, "user", user, read);
    boolIO(group, "userIsLDraw", userIsLDraw, read);
    boolIO(group, "forceAuthor", forceAuthor, read);
    textIO(group, "license", license, read);
    boolIO(group, "froceLicense", forceLicense, read);
}
