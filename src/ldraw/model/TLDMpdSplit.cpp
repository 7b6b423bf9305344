// The multi-part split: cutting a freshly read line array into subfile windows at the
// FILE and NOFILE metas and merging GENERATED slave blocks into their masters.
#include "ldraw/model/TLDMpdSplit.h"

#include "ldraw/model/TContentKind.h"

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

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

bool isFileMeta(const TLDLineBase* line) {
    return line && line->getCategory() == lcMeta && line->getMetaID() == metaFile;
}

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
    ranges.contentTypes.push_back(pendingContent ? contentTypeOf(pendingContent) : ckNone);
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
        own->parseProperty(own->props, true, nullLogSink(), false);  // the fields follow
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
        s = appendSubFile(name_.isEmpty(), lsLoading, dkUnknown, 0);
    }
    s->fileLine_ = isFileMeta(lineAt(first)) ? lineAt(first) : nullptr;
    s->firstIndex_ = first;
    s->lineCount_ = count;
    for (int i = 0; i < count && first + i < lineCount(); ++i) {
        TLDLineBase* line = lineAt(first + i);
        line->subFile = s;
        line->index = i;
    }
    return s;
}

void TLDFile::splitMPD(TLogContext* log) {
    auto holdsDrawableLines = [this](int from, int to) {
        for (int i = from; i < to; ++i)
            if (lineAt(i)->category >= lcRef && lineAt(i)->category <= lcCondLine)
                return true;
        return false;
    };
    isMPD_ = false;
    int state = 0;  // 0 nothing yet, 1 main content without FILE, 2 inside a FILE block, 3 after NOFILE
    int start = -1;
    TLDLineBase* pendingGenerated = nullptr;
    TLDLineBase* pendingContent = nullptr;
    TLDSubFileRanges ranges;
    // Lines from the shadow marker on are plain content: a FILE or NOFILE line there was
    // refused while reading and must not cut the model.
    const int markerAt = indexOfLine(shadowMarker_);

    for (int pos = 0; pos < lineCount(); ++pos) {
        TLDLineBase* line = lineAt(pos);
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
            } else if (!holdsDrawableLines(start, pos)) {
                // Only header lines in front: they stay as read outside every subfile, and the
                // first FILE block is the main model.
                pendingGenerated = pendingContent = nullptr;
                state = 2;
                start = pos;
            } else {
                logIf(log, logLevelWarning,
                      "First \"FILE\" meta found after valid content, will force a new \"FILE\" meta for "
                      "preceding subfile.");
                // A name no FILE line of the file uses, so that no reference is caught by the wrong subfile.
                std::unordered_set<std::u16string> used;
                for (int i = 0; i < lineCount(); ++i)
                    if (isFileMeta(lineAt(i)))
                        used.insert(lowerName(fileMetaName(lineAt(i))));
                TString forced("main.ldr");
                for (int k = 1; used.count(lowerName(forced)) > 0; ++k)
                    forced = TString("main") + TString(std::to_string(k)) + TString(".ldr");
                auto fileLine = std::make_unique<TLDMPDMetaLine>(this, TString("0 FILE ") + forced, nullptr, false);
                fileLine->parseLine(forced, nullLogSink());
                insertAt(start, std::move(fileLine), true);
                mainChanged_ = true;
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
                logIf(log, logLevelWarning,
                      "\"NOFILE\" meta found before any valid content. This will result in a empty main "
                      "subfile.");
                flushSubFileRange(pos, pos, pendingGenerated, pendingContent, ranges);
            } else {
                logIf(log, logLevelWarning, "Duplicate \"NOFILE\" found, ignored.");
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
                logIf(log, logLevelWarning, "Content after \"NOFILE\" without leading \"FILE\", ignoring.");
            }
        }
    }
    if (log) {
        log->line = 0;
        log->subText.clear();
        log->hasSubText = false;
    }
    if (start != -1)
        flushSubFileRange(start, lineCount() - 1, pendingGenerated, pendingContent, ranges);

    if (ranges.count == 0) {
        if (lineCount() > 0) {
            // Only empty lines: the main subfile gets a NOFILE line of its own, which is never
            // written, so that the file saves as it was read.
            auto noFile = std::make_unique<TLDMPDMetaLine>(this, TString(), nullptr, true);
            noFile->parseLine(TString(), nullLogSink());
            noFile->textState = tsSuppressed;
            lines_.insert(lines_.begin(), std::move(noFile));
            ranges.firsts.push_back(0);
            ranges.counts.push_back(1);
            ranges.generated.push_back(nullptr);
            ranges.contentTypes.push_back(ckNone);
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

    isMPD_ = ranges.count > 1;
    if (isMPD_)
        logIf(log, logLevelInfo, "File is a multi part document (MPD), containing %i subfiles.", ranges.count);

    // Names and identity paths depend on the FILE lines and on the multi-part flag.
    for (TLDSubFile* s : subFiles())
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
            names[size_t(k)] = name_;
            fileNameGiven = true;
        }
    }

    // The first range of each name, found ignoring case.
    std::unordered_map<std::u16string, int> rangeOfName;
    for (int k = 0; k < ranges.count; ++k)
        if (!names[size_t(k)].isEmpty())
            rangeOfName.emplace(lowerName(names[size_t(k)]), k);

    // The range each range names as its master (-1 when none can be used), and why not.
    enum Problem { none, unknownMaster, pointsToSelf, unknownType, inCycle, masterIsSlave };
    const int n = ranges.count;
    const size_t rangeCount = size_t(n);
    std::vector<int> master(rangeCount, -1);
    std::vector<Problem> problem(rangeCount, none);
    std::vector<TString> masterNames(rangeCount);
    for (int j = 0; j < n; ++j) {
        TString named = generatedMasterOf(ranges.generated[size_t(j)]);
        if (named.isEmpty())
            continue;
        const auto found = rangeOfName.find(lowerName(named));
        const int l = found != rangeOfName.end() ? found->second : -1;
        if (l < 0)
            problem[size_t(j)] = unknownMaster;
        else if (l == j)
            problem[size_t(j)] = pointsToSelf;
        else if (ranges.contentTypes[size_t(l)] == ckNone)
            problem[size_t(j)] = unknownType;
        else
            master[size_t(j)] = l;
        masterNames[size_t(j)] = named;
    }

    // Masters naming each other in a cycle: the range of the cycle that comes first in the
    // file ignores its master, so the same range leads the cycle at every load.
    {
        std::vector<char> state(rangeCount, 0);  // 0 not seen, 1 on the current chain, 2 done
        std::vector<int> chain;
        for (int j = 0; j < n; ++j) {
            chain.clear();
            int k = j;
            while (k >= 0 && state[size_t(k)] == 0) {
                state[size_t(k)] = 1;
                chain.push_back(k);
                k = master[size_t(k)];
            }
            if (k >= 0 && state[size_t(k)] == 1) {
                int first = k;
                for (auto c = chain.rbegin(); c != chain.rend() && *c != k; ++c)
                    first = std::min(first, *c);
                master[size_t(first)] = -1;
                problem[size_t(first)] = inCycle;
            }
            for (int c : chain)
                state[size_t(c)] = 2;
        }
    }

    // A slave joins its master only when that master is no slave joining another itself.
    std::vector<char> joins(rangeCount, 0);
    {
        std::vector<char> known(rangeCount, 0);
        std::vector<int> chain;
        for (int j = 0; j < n; ++j) {
            for (int k = j; k >= 0 && !known[size_t(k)]; k = master[size_t(k)])
                chain.push_back(k);
            while (!chain.empty()) {
                const int k = chain.back();
                chain.pop_back();
                const int l = master[size_t(k)];
                joins[size_t(k)] = l >= 0 && !joins[size_t(l)];
                if (l >= 0 && !joins[size_t(k)])
                    problem[size_t(k)] = masterIsSlave;
                known[size_t(k)] = 1;
            }
        }
    }

    // The new order of the line array in one pass: every slave right behind its master (slaves
    // in file order), everything else in the order read.
    std::vector<std::vector<int>> slaves(rangeCount);
    for (int j = 0; j < n; ++j)
        if (joins[size_t(j)])
            slaves[size_t(master[size_t(j)])].push_back(j);
    std::vector<int> order;  // flat indices in their new order
    order.reserve(size_t(lineCount()));
    std::vector<int> newFirsts(ranges.firsts);
    auto append = [&](int from, int count) {
        for (int i = from; i < from + count; ++i)
            order.push_back(i);
    };
    int pos = 0;
    for (int k = 0; k < n; ++k) {
        const int first = ranges.firsts[size_t(k)];
        append(pos, first - pos);  // lines of no range
        pos = first + ranges.counts[size_t(k)];
        if (joins[size_t(k)])
            continue;
        newFirsts[size_t(k)] = int(order.size());
        append(first, ranges.counts[size_t(k)]);
        for (int j : slaves[size_t(k)]) {
            newFirsts[size_t(j)] = int(order.size());
            append(ranges.firsts[size_t(j)], ranges.counts[size_t(j)]);
        }
    }
    append(pos, lineCount() - pos);

    bool moveReported = false;
    for (int j = 0; j < n; ++j) {
        if (joins[size_t(j)]) {
            if (!moveReported && newFirsts[size_t(j)] != ranges.firsts[size_t(j)]) {
                logIf(log, logLevelWarning,
                      "GENERATED slave content not directly behind its master, will move it internally. This "
                      "might cause wrong line number reporting on some or all remaning log lines for this file.");
                moveReported = true;
            }
            continue;
        }
        if (problem[size_t(j)] == none)
            continue;
        if (log) {
            log->subText = names[size_t(j)].toUtf8();
            log->hasSubText = true;
        }
        switch (problem[size_t(j)]) {
        case unknownMaster:
            if (logWanted(log, logLevelWarning))
                logMessage(log, logLevelWarning, "Unkown GENERATED master \"%s\", subfile will be used as is.",
                           masterNames[size_t(j)].toUtf8().c_str());
            break;
        case pointsToSelf:
            logIf(log, logLevelWarning, "Invalid use of GENERATED master property (points to self).");
            clearGeneratedMaster(ranges.generated[size_t(j)]);
            break;
        case inCycle:
            logIf(log, logLevelWarning,
                  "GENERATED masters name each other in a cycle, the master of this subfile is ignored.");
            break;
        default:  // no content type, or a master that joins another master itself
            logIf(log, logLevelWarning,
                  "GENERATED master is of an unknown type, will use subfile as is. Upgrading Zarvo to the "
                  "latest version might fix this.");
            break;
        }
        if (log) {
            log->subText.clear();
            log->hasSubText = false;
            log->line = 0;
        }
    }

    for (int k = 0; k < n; ++k) {
        if (joins[size_t(k)]) {
            ranges.counts[size_t(master[size_t(k)])] += ranges.counts[size_t(k)];
            ranges.firsts[size_t(k)] = -1;
        } else {
            ranges.firsts[size_t(k)] = newFirsts[size_t(k)];
        }
    }
    std::vector<std::unique_ptr<TLDLineBase>> reordered;
    reordered.reserve(lines_.size());
    for (int i : order)
        reordered.push_back(std::move(lines_[size_t(i)]));
    lines_ = std::move(reordered);
}
