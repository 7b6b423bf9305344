// The file clean-up: redirected parts replaced, unused subfiles removed, unofficial parts
// embedded, subfiles renamed by prefix and header values rewritten, in one pass.
#include <algorithm>

#include "ldraw/model/TEmbedOptions.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"
#include "ldraw/model/TTemplateUse.h"

namespace {

// In LDraw, 16 is the main colour and 24 the edge colour, both taken from the reference that uses
// the part, so neither names a colour of its own.
bool isInheritedCode(int code) { return code == 16 || code == 24; }

}  // namespace

// Walks the editable lines and points each parsed reference to a redirected subfile at the
// redirection's target. Answers how many lines were rewritten; 0 while the subfile is not loaded
// or when no flag is set.
int TLDSubFile::resolveAliasRefs(bool movedTo, bool aliases, bool qualified) {
    if (loadState_ <= lsLoading || (!movedTo && !aliases && !qualified))
        return 0;
    TLDLibraryLink* lib = ldservices::library();
    int count = 0;
    const int limit = getEditableCount();
    for (int i = 0; i < limit; ++i) {
        TLDLineBase* line = lineAt(i);
        TLDSubFile* t = line->getTextState() == tsParsed ? line->getRefSubFile() : nullptr;
        if (!t || line->getCategory() != lcRef)
            continue;
        // The first matching case decides. With movedTo set, a moved part is settled there and the
        // other flags are not asked. With aliases alone, a plain alias is replaced but a colour
        // part stays; with qualified alone, only colour parts are replaced.
        bool replace;
        if (movedTo && t->isMoved())
            replace = t->isRedirected();
        else if (aliases && t->isRedirected())
            replace = !t->isColourPart() || qualified;
        else
            replace = qualified && t->isRedirected() && t->isColourPart();
        if (!replace)
            continue;
        TMatrix folded;
        TLDrawColor* color = nullptr;
        TLDSubFile* target = nullptr;
        if (!t->getRedirection(target, folded, color, true) || target == t)
            continue;
        // The redirection may place its target with an offset or rotation, which is combined with
        // the line's own matrix so that the replacement carries both. The operand order matters,
        // as matrix products do not commute.
        if (!folded.isIdentity(false)) {
            if (const TMatrix* m = line->getMatrix()) {
                TMatrix placed;
                placed.mul(folded, *m);
                line->setMatrix(placed);
            }
        }
        line->setRefSubFile(target);
        // An inherited colour leaves the line's own colour in place. Without a library the code
        // counts as 16, so the colour is left alone then too.
        if (color && !isInheritedCode(lib ? lib->colorCode(color) : 16))
            line->setColor(color, false);
        line->markChanged();
        ++count;
    }
    if (count > 0)
        changed(true, true);
    return count;
}

// The order of the steps counts: redirecting first lets the purge judge the new references,
// purging before embedding keeps removed subfiles from pulling in parts, and embedding before the
// header pass gives the copies the same prefix and header values. False only for a file that is
// not ready.
bool TLDFile::cleanUp(const TEmbedOptions& options) {
    if (!ready_)
        return false;
    std::vector<TLDSubFile*> all;
    // 1. redirected parts
    if (options.subtMov || options.subtAlias || options.subtCol) {
        getSubFiles(all);
        for (TLDSubFile* s : all)
            s->resolveAliasRefs(options.subtMov, options.subtAlias, options.subtCol);
    }
    // 2. unused subfiles
    purgeUnusedSubFiles(options.sfDel);
    // 3. unofficial parts of the library used here become subfiles of this file
    if (options.embedUnOffParts) {
        getSubFiles(all);
        std::vector<TLDSubFile*> used;
        for (TLDSubFile* s : all)
            s->visitLines(used, true, 0, false, 0, false);
        std::vector<TLDSubFile*> sources;
        for (TLDSubFile* u : used) {
            // Takes only loaded parts of other files from an unofficial location, each once
            // however many subfiles use it.
            if (u->file() != this && isUnofficialLocation(u->file()->locationKind()) && u->loadState() > lsLoading &&
                std::find(sources.begin(), sources.end(), u) == sources.end())
                sources.push_back(u);
        }
        std::vector<TLDSubFile*> added;
        if (!sources.empty() && embedSubFiles(sources, added, TString())) {
            // The list is fetched again because embedding added subfiles, whose own references
            // must be switched as well.
            getSubFiles(all);
            for (TLDSubFile* s : all)
                for (size_t k = 0; k < sources.size() && k < added.size(); ++k)
                    s->replaceRefs(sources[k], added[k]);
        }
    }
    // 4. the header pass
    const bool renaming = !options.prefixDel.isEmpty() || !options.prefixAdd.isEmpty();
    const bool headerFlags = options.forceLineOrder || options.syncName || options.syncDescr;
    const bool setAuthor = !options.author.isEmpty() || !options.user.isEmpty();
    const bool setLicense = !options.license.isEmpty();
    if (!renaming && !headerFlags && !setAuthor && !setLicense)
        return true;
    std::vector<TString> given;
    getSubFiles(all);
    for (TLDSubFile* s : all) {
        // Starts from the subfile's present header, so values no option touches go back as they
        // were read.
        TTemplateUse record;
        record.readFrom(*s, false);
        if (renaming || options.syncDescr) {
            const TString name = s->subFileName();
            const int sep = name.findLast(u'\\');
            const TString folder = sep >= 0 ? name.mid(0, sep + 1) : TString();
            const TString ext = name.fileExt(0, true);
            TString base = name.mid(folder.length(), name.length() - folder.length() - ext.length());
            if (renaming) {
                if (!options.prefixDel.isEmpty() && base.startsWith(options.prefixDel))
                    base = base.mid(options.prefixDel.length());
                base = options.prefixAdd + base;
                TString candidate = folder + base + ext;
                // Stripping a prefix can make two names equal: with "old-" removed, "old-a.ldr"
                // and "a.ldr" both give "a.ldr", and the second becomes "a-1.ldr". Each try starts
                // from base again, so the numbers do not pile up.
                for (int n = 1; std::any_of(given.begin(), given.end(),
                                            [&](const TString& g) { return g.equals(candidate, true); });
                     ++n)
                    candidate = folder + base + TString("-") + TString(std::to_string(n), true) + ext;
                given.push_back(candidate);
                record.fileName = candidate;
                // Taken back from the final name, so a description derived below includes any
                // number added.
                base = candidate.mid(folder.length(), candidate.length() - folder.length() - ext.length());
            }
            if (options.syncDescr) {
                // "3001 - Brick" gives "Brick"; a name without " - " is used whole.
                const int dash = base.find(TString(" - "));
                record.description = (dash >= 0 ? base.mid(dash + 3) : base).trimmed();
            }
        }
        if (headerFlags) {
            record.officialLineOrder = options.forceLineOrder;
            record.nameSync = options.syncName;
        }
        // Author and user count as one entry: either one present protects both unless forced, and
        // they are replaced together.
        if (setAuthor && (options.forceAuthor || (record.author.isEmpty() && record.authorUser.isEmpty()))) {
            record.author = options.author;
            record.authorUser = options.user;
            record.authorIsLDraw = options.userIsLDraw;
        }
        if (setLicense && (options.forceLicense || record.license.isEmpty()))
            record.license = options.license;
        s->applyHeaderProps(&record, false);
    }
    return true;
}
