// The multi-part split: cutting a freshly read line array into subfile windows at the
// FILE and NOFILE metas and merging GENERATED slave blocks into their masters.
#include "ldraw/model/TLDMpdSplit.h"

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "foundation/TIniValueIO.h"
#include "foundation/TLogManager.h"
#include "ldraw/meta/TLDGenericMetaLine.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/meta/TLDSimpleMetaLine.h"
#include "ldraw/meta/TLDVocabulary.h"
#include "ldraw/meta/TZarvoMetaLine.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

// The bracketed properties of one of our own metas, whether it has a class of its own or is
// kept as read.
TIniValueIO propertiesOf(const TLDLineBase* line) {
    TIniValueIO store;
    if (auto* own = dynamic_cast<const TZarvoMetaLine*>(line))
        store.assignFrom(own->props);
    else if (auto* kept = dynamic_cast<const TLDGenericMetaLine*>(line))
        store.fromBracketText(kept->restText);
    return store;
}

const TString masterKey("master");

void warn(TLogContext* log, const char* message) {
    if (log && logAdmits(logLevelWarning))
        logText(log, logLevelWarning, message);
}

bool isFileMeta(const TLDLineBase* line) { return line && line->category == lcMeta && line->getMetaID() == metaFile; }

TString fileMetaName(const TLDLineBase* line) { return static_cast<const TLDMPDMetaLine*>(line)->getMetaText(); }

std::u16string lowerName(TString name) {
    name.setCase(-1);
    return name.str();
}

}  // namespace

void flushSubFileRange(int first, int last, TLDLineBase*& pendingGenerated, TLDLineBase*& pendingContent,
                       TLDSubFileRanges& ranges) {
    if (first < 0)
        return;
    ranges.firsts.push_back(first);
    ranges.counts.push_back(last < 0 ? 0 : last - first + 1);
    ranges.generated.push_back(pendingGenerated);
    ranges.contentTypes.push_back(pendingContent ? contentTypeOf(pendingContent) : 0);
    ++ranges.count;
    pendingGenerated = nullptr;
    pendingContent = nullptr;
}

int contentTypeOf(const TLDLineBase* contentMeta) {
    if (!contentMeta)
        return 0;
    TString type = propertiesOf(contentMeta).getValue(TString("type"), TString());
    return findInTable(type, contentTypeKeys, 0, false);
}

TString generatedMasterOf(const TLDLineBase* generatedMeta) {
    if (!generatedMeta)
        return TString();
    return propertiesOf(generatedMeta).getValue(masterKey, TString());
}

void clearGeneratedMaster(TLDLineBase* generatedMeta) {
    if (auto* own = dynamic_cast<TZarvoMetaLine*>(generatedMeta)) {
        own->props.remove(masterKey);
    } else if (auto* kept = dynamic_cast<TLDGenericMetaLine*>(generatedMeta)) {
        TIniValueIO store;
        store.fromBracketText(kept->restText);
        store.remove(masterKey);
        kept->restText = store.toBracketText();
    } else {
        return;
    }
    generatedMeta->markChanged();
}

TLDSubFile* TLDFile::makeSubFile(int first, int count, bool& useMain) {
    if (first < 0)
        return nullptr;
    TLDSubFile* s;
    if (useMain) {
        s = mainSubFile();
        useMain = false;
    } else {
        s = appendSubFile(name.isEmpty(), lsLoading, 4, 0);
    }
    s->fileLine = isFileMeta(lineAt(first)) ? lines[first] : nullptr;
    s->firstIndex = first;
    s->lineCount = count;
    for (int i = 0; i < count && first + i < lines.count; ++i) {
        TLDLineBase* line = lines[first + i];
        line->subFile = s;
        line->index = i;
    }
    return s;
}

void TLDFile::splitMPD(TLogContext* log) {
    isMPD = false;
    int state = 0;  // 0 nothing yet, 1 main content without FILE, 2 inside a FILE block, 3 after NOFILE
    int start = -1;
    TLDLineBase* pendingGenerated = nullptr;
    TLDLineBase* pendingContent = nullptr;
    TLDSubFileRanges ranges;
    // Lines from the shadow marker on are plain content: a FILE or NOFILE line there was
    // refused while reading and must not cut the model.
    const int markerAt = shadowMarker ? lines.indexOf(shadowMarker) : -1;

    for (int pos = 0; pos < lines.count; ++pos) {
        TLDLineBase* line = lines[pos];
        if (log)
            log->line = pos + 1;
        if (line->category != lcMeta && line->category < lcRef)
            continue;  // empty and unclassifiable lines
        const bool inShadow = markerAt >= 0 && pos >= markerAt;
        const int id = line->category == lcMeta && !inShadow ? line->getMetaID() : -1;

        if (id == metaFile) {
            if (state == 0 || state == 3) {
                pendingGenerated = pendingContent = nullptr;
                state = 2;
                start = pos;
            } else if (state == 2) {
                flushSubFileRange(start, pos - 1, pendingGenerated, pendingContent, ranges);
                start = pos;
            } else {
                warn(log, "First \"FILE\" meta found after valid content, will force a new \"FILE\" meta for "
                          "preceding subfile.");
                // A name no FILE line of the file uses, so that no reference is caught by the wrong subfile.
                std::unordered_set<std::u16string> used;
                for (int i = 0; i < lines.count; ++i)
                    if (isFileMeta(lines[i]))
                        used.insert(lowerName(fileMetaName(lines[i])));
                TString forced("main.ldr");
                for (int k = 1; used.count(lowerName(forced)) > 0; ++k)
                    forced = TString("main") + TString(std::to_string(k)) + TString(".ldr");
                auto* fileLine = new TLDMPDMetaLine(this, TString("0 FILE ") + forced, nullptr, false);
                fileLine->parseLine(forced, nullptr);
                insertAt(start, fileLine, true);
                mainChanged = true;
                flushSubFileRange(start, pos, pendingGenerated, pendingContent, ranges);
                state = 2;
                start = pos + 1;
                ++pos;  // the FILE line found now sits at pos + 1
            }
        } else if (id == metaNoFile) {
            if (state == 2) {
                flushSubFileRange(start, pos - 1, pendingGenerated, pendingContent, ranges);
            } else if (state == 1) {
                flushSubFileRange(start, pos, pendingGenerated, pendingContent, ranges);
            } else if (state == 0) {
                warn(log, "\"NOFILE\" meta found before any valid content. This will result in a empty main "
                          "subfile.");
                flushSubFileRange(pos, pos, pendingGenerated, pendingContent, ranges);
            } else {
                warn(log, "Duplicate \"NOFILE\" found, ignored.");
            }
            state = 3;
            start = -1;
        } else {
            if (id == metaContent)
                pendingContent = line;
            else if (id == metaGenerated)
                pendingGenerated = line;
            if (state == 0) {
                state = 1;
                start = pos;
            } else if (state == 3) {
                warn(log, "Content after \"NOFILE\" without leading \"FILE\", ignoring.");
            }
        }
    }
    if (log) {
        log->line = 0;
        log->subText.clear();
        log->hasSubText = false;
    }
    if (start != -1)
        flushSubFileRange(start, lines.count - 1, pendingGenerated, pendingContent, ranges);

    if (ranges.count == 0) {
        if (lines.count > 0) {
            // Only empty lines: the main subfile gets a NOFILE line of its own, which is never
            // written, so that the file saves as it was read.
            auto* noFile = new TLDMPDMetaLine(this, TString(), nullptr, true);
            noFile->parseLine(TString(), nullptr);
            noFile->textState = tsSuppressed;
            lines.insert(0, noFile);
            ranges.firsts.push_back(0);
            ranges.counts.push_back(1);
            ranges.generated.push_back(nullptr);
            ranges.contentTypes.push_back(0);
            ranges.count = 1;
        }
    } else {
        bool hasGenerated = false;
        for (TLDLineBase* g : ranges.generated)
            hasGenerated = hasGenerated || g;
        if (hasGenerated)
            resolveGeneratedMasters(log, ranges);
    }

    bool useMain = true;
    for (int k = 0; k < ranges.count; ++k)
        makeSubFile(ranges.firsts[size_t(k)], ranges.counts[size_t(k)], useMain);

    isMPD = ranges.count > 1;
    if (isMPD && log && logAdmits(logLevelInfo))
        logMessage(log, logLevelInfo, "File is a multi part document (MPD), containing %i subfiles.", ranges.count);

    // Names and identity paths depend on the FILE lines and on the multi-part flag.
    for (TLDSubFile* s : subFiles)
        s->updatePathDepsCore();
}

void TLDFile::resolveGeneratedMasters(TLogContext* log, TLDSubFileRanges& ranges) {
    std::vector<TString> names(size_t(ranges.count));
    bool fileNameGiven = false;
    for (int k = 0; k < ranges.count; ++k) {
        TLDLineBase* first = lineAt(ranges.firsts[size_t(k)]);
        if (isFileMeta(first)) {
            names[size_t(k)] = fileMetaName(first);
        } else if (!fileNameGiven) {
            names[size_t(k)] = name;
            fileNameGiven = true;
        }
    }

    // The first range of each name, found ignoring case.
    std::unordered_map<std::u16string, int> rangeOfName;
    for (int k = 0; k < ranges.count; ++k)
        if (!names[size_t(k)].isEmpty())
            rangeOfName.emplace(lowerName(names[size_t(k)]), k);

    bool moveReported = false;
    for (int j = 0; j < ranges.count; ++j) {
        TString master = generatedMasterOf(ranges.generated[size_t(j)]);
        if (master.isEmpty())
            continue;
        const auto named = rangeOfName.find(lowerName(master));
        const int l = named != rangeOfName.end() ? named->second : -1;
        // A master that was merged into another block itself can take no slave.
        if (l < 0 || l == j || ranges.contentTypes[size_t(l)] == 0 || ranges.firsts[size_t(l)] < 0) {
            if (log) {
                log->subText = names[size_t(j)].toUtf8();
                log->hasSubText = true;
            }
            if (l < 0) {
                if (log && logAdmits(logLevelWarning))
                    logMessage(log, logLevelWarning, "Unkown GENERATED master \"%s\", subfile will be used as is.",
                               master.toUtf8().c_str());
            } else if (l == j) {
                warn(log, "Invalid use of GENERATED master property (points to self).");
                clearGeneratedMaster(ranges.generated[size_t(j)]);
            } else {
                warn(log, "GENERATED master is of an unknown type, will use subfile as is. Upgrading Zarvo to the "
                          "latest version might fix this.");
            }
            if (log) {
                log->subText.clear();
                log->hasSubText = false;
                log->line = 0;
            }
            continue;
        }

        const int n = ranges.counts[size_t(j)];
        const int masterFirst = ranges.firsts[size_t(l)];
        const int behind = masterFirst + ranges.counts[size_t(l)];
        const int slaveFirst = ranges.firsts[size_t(j)];
        if (slaveFirst != behind) {
            if (!moveReported) {
                warn(log, "GENERATED slave content not directly behind its master, will move it internally. This "
                          "might cause wrong line number reporting on some or all remaning log lines for this file.");
                moveReported = true;
            }
            const bool masterBehind = masterFirst > slaveFirst;
            lines.moveRange(slaveFirst, masterBehind ? behind - n : behind, n);
            if (masterBehind) {
                for (int k = j + 1; k <= l; ++k)
                    if (ranges.firsts[size_t(k)] >= 0)
                        ranges.firsts[size_t(k)] -= n;
            } else {
                for (int k = l + 1; k < j; ++k)
                    if (ranges.firsts[size_t(k)] >= 0)
                        ranges.firsts[size_t(k)] += n;
            }
        }
        ranges.counts[size_t(l)] += n;
        ranges.firsts[size_t(j)] = -1;
    }
}
