// Writing an LDraw file: the main content to the file, the shadow content to its shadow
// file, each only when it changed and never into a zip library.
#include <string>
#include <unordered_set>
#include <vector>

#include "foundation/TLogManager.h"
#include "foundation/TStringList.h"
#include "foundation/platform/FileSys.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"
#include "foundation/TShownPath.h"

namespace {

// The part of the line array before (main) or after (shadow) the shadow marker at markerAt
// (-1 for none).
void partRange(const TLDFile& file, int markerAt, bool shadowPart, int& from, int& to) {
    from = 0;
    to = file.lineCount();
    if (markerAt >= 0) {
        if (shadowPart)
            from = markerAt + 1;
        else
            to = markerAt;
    }
}

// UTF-8 of a text appended to out; plain ASCII goes in unit by unit.
void appendUtf8(std::string& out, const TString& text) {
    const std::u16string& units = text.str();
    const size_t old = out.size();
    out.resize(old + units.size());
    for (size_t k = 0; k < units.size(); ++k) {
        if (units[k] >= 0x80) {
            out.resize(old);
            out += text.toUtf8();
            return;
        }
        out[old + k] = char(units[k]);
    }
}

// Writes the lines from .. to-1 that are written at all, each followed by lineEnd, no byte order
// mark (unless the text starts with one's bytes), through a temporary file renamed over the
// target. An existing target that may not be written is left alone. why gets the reason of a
// failure.
bool writeLines(const TString& path, const TLDFile& file, int from, int to, const char* lineEnd, std::string& why) {
    const std::string target = path.toUtf8();
    zplat::FileInfo info = zplat::fileInfo(target);
    if (info.exists && !zplat::isWritable(target)) {
        why = info.isDir ? "the target is a folder" : "the file is read-only";
        return false;
    }
    zplat::AtomicFileWriter writer(target);
    if (!writer.isOpen()) {
        why = writer.error();
        return false;
    }
    constexpr size_t chunk = 64 * 1024;
    std::string buf;
    buf.reserve(chunk + 1024);
    TString text;
    bool ok = true;
    bool wroteAny = false;
    for (int i = from; i < to && ok; ++i) {
        const TLDLineBase* line = file.lineAt(i);
        if (line->getTextState() == tsSuppressed || !line->isSavable())
            continue;
        line->getFileText(text);
        const bool firstText = !wroteAny;
        wroteAny = true;
        const size_t lineStart = buf.size();
        appendUtf8(buf, text);
        // A line written as several (a split quad) separates them with the file's line end too.
        if (lineEnd[0] == '\n')
            for (size_t at = buf.find("\r\n", lineStart); at != std::string::npos; at = buf.find("\r\n", at))
                buf.erase(at, 1);
        // A file that itself starts with the byte order mark's bytes gets one in front: the
        // reader strips exactly one, so the text reads back as written.
        if (firstText && buf.size() >= 3 && buf.compare(0, 3, "\xEF\xBB\xBF") == 0)
            buf.insert(0, "\xEF\xBB\xBF");
        buf += lineEnd;
        if (buf.size() >= chunk) {
            ok = writer.write(buf.data(), buf.size());
            buf.clear();
        }
    }
    if (!ok || !writer.write(buf.data(), buf.size()) || !writer.commit()) {
        why = writer.error();
        return false;
    }
    return true;
}

void reportWriteFailure(TLogContext& log, const TString& target, const std::string& why, TString* errorText) {
    logMessage(&log, logLevelError, "Could not open or write to file.");
    if (!why.empty())
        logText(&log, logLevelError, why);
    if (errorText) {
        TString shown = target;
        shown.setPathDelim(false);
        *errorText = TString("Could not open or write to file \"");
        *errorText += shown;
        *errorText += "\".";
    }
}

}  // namespace

void TLDFile::getLines(TStringList& list, bool shadowPart) const {
    list.clear();
    int from = 0, to = 0;
    partRange(*this, indexOfLine(shadowMarker_), shadowPart, from, to);
    TString text;
    for (int i = from; i < to; ++i) {
        const TLDLineBase* line = lineAt(i);
        if (line->textState == tsSuppressed || !line->isSavable())
            continue;
        line->getFileText(text);
        list.add(text);
    }
}

void TLDFile::regenerateContent(TLogSink* log) {
    if (!mainChanged_)
        return;
    for (size_t i = 0; i < subFiles_.size(); ++i) {
        TLDSubFile* s = subFiles_[i].get();
        TGeneratorBase* generator = s->generator();
        if (!generator || generator->getContentType() == ckNone)
            continue;
        holdGeneratedPrep(s);
        s->getGenMetaLine();
        generator->regenerate(log);
        releaseGeneratedPrep();
    }
}

int TLDFile::regenerateDynamic(bool recursive) {
    std::vector<TLDFile*> files{this};
    std::unordered_set<const TLDFile*> seen{this};
    int count = 0;
    for (size_t f = 0; f < files.size(); ++f) {
        TLDFile* file = files[f];
        // Regeneration writes no line: it only flags the file, which its sessions expect.
        TLDChangeGroupScope expected(*file);
        for (TLDSubFile* s : file->subFiles()) {
            TGeneratorBase* generator = s->generator();
            if (generator && generator->getContentType() != ckNone) {
                if (s->session()) {
                    s->queryGenerated(true, false);
                } else {
                    // Not edited: prepared again when next drawn, written anew when its file is saved.
                    generator->setContentDirty();
                    s->changed(true, false);
                    s->resetRenderState();
                    file->lineChanged(nullptr);
                }
                ++count;
            }
            if (!recursive)
                continue;
            for (int i = 0; i < s->lineCount(); ++i) {
                const TLDLineBase* line = s->lineAt(i);
                const TLDSubFile* used = line && line->getTextState() == tsParsed ? line->getRefSubFile() : nullptr;
                TLDFile* usedFile = used ? used->file() : nullptr;
                if (usedFile && seen.insert(usedFile).second)
                    files.push_back(usedFile);
            }
        }
    }
    return count;
}

bool TLDFile::save(bool addToRecent, TString* errorText, int* outcome) {
    const TString fullPath = path_ + name_;
    TLogContext log("LDraw file save", shownPath(fullPath));
    if (outcome)
        *outcome = soNoneSkipped;
    if (headerOnly_) {
        // Only the header was read: writing it would cut the file.
        logShouldNotHappen("TLDFile::save");
        return false;
    }
    // Generated blocks are renewed first, with no worker preparing the subfile meanwhile.
    regenerateContent(&log);

    bool mainSkipped = false;
    bool shadowSkipped = false;
    int from = 0, to = 0;
    std::string why;

    if (!mainChanged_) {
        if (logWanted(&log, logLevelProgress))
            logMessage(&log, logLevelProgress, "Main content has no changes, will not save to \"%s\"",
                       shownPath(fullPath).c_str());
    } else if (locationIsArchive_) {
        logIf(&log, logLevelWarning, "Zipped main content can't be saved, skipping.");
        mainSkipped = true;
    } else {
        partRange(*this, indexOfLine(shadowMarker_), false, from, to);
        if (!writeLines(fullPath, *this, from, to, lineEnd(), why)) {
            reportWriteFailure(log, fullPath, why, errorText);
            return false;
        }
        // Our own write is no outside change, even when the shadow write fails below.
        mainFileTime_ = fullPath.fileTime();
    }

    if (shadowMarker_) {
        if (!shadowChanged_) {
            if (logWanted(&log, logLevelProgress))
                logMessage(&log, logLevelProgress, "Shadow content has no changes, will not save to \"%s\"",
                           shownPath(shadowPath_).c_str());
        } else {
            if (logWanted(&log, logLevelProgress))
                logMessage(&log, logLevelProgress, "Shadow content has changes, saving to \"%s\"",
                           shownPath(shadowPath_).c_str());
            if (!shadowIsFolder_) {
                logIf(&log, logLevelWarning, "Zipped shadow content can't be saved, skipping.");
                shadowSkipped = true;
            } else if (hasShadowContent()) {
                partRange(*this, indexOfLine(shadowMarker_), true, from, to);
                if (!writeLines(shadowPath_, *this, from, to, "\r\n", why)) {
                    reportWriteFailure(log, shadowPath_, why, errorText);
                    if (outcome)
                        *outcome = mainSkipped ? soMainSkipped : soNoneSkipped;
                    return false;
                }
            } else {
                logIf(&log, logLevelInfo,
                      "Shadow content is not or no longer useful, will delete the shadow file if it exists.");
                const std::string shadowFile = shadowPath_.toUtf8();
                if (!shadowPath_.isEmpty() && zplat::fileInfo(shadowFile).exists) {
                    if (zplat::removeFile(shadowFile)) {
                        logIf(&log, logLevelProgress, "Shadow file deleted.");
                    } else {
                        logMessage(&log, logLevelError, "Could not delete \"%s\".", shownPath(shadowPath_).c_str());
                    }
                }
            }
        }
    }

    // Content left in a zip library keeps its change flags: the edits are still unsaved.
    const int markerAt = indexOfLine(shadowMarker_);
    for (int i = 0; i < lineCount(); ++i) {
        const bool shadowLine = markerAt >= 0 && i > markerAt;
        // An unchanged line already holds the text it was written with; a dropped line was not
        // written and keeps its text, so that undoing its removal gives back the same bytes.
        if ((shadowLine ? !shadowSkipped : !mainSkipped) && lineAt(i)->changeState != csUnchanged &&
            lineAt(i)->getTextState() != tsSuppressed)
            lineAt(i)->storeSavedText();
    }
    if (!mainSkipped) {
        mainChanged_ = false;
        for (TLDSubFile* s : subFiles())
            s->isNew_ = false;
    }
    if (!shadowSkipped)
        shadowChanged_ = false;
    if (addToRecent) {
        if (TLDLibraryLink* lib = ldservices::library())
            lib->addRecentFile(fullPath);
    }
    recordFileTimes();

    if (outcome)
        *outcome = mainSkipped ? (shadowSkipped ? soBothSkipped : soMainSkipped)
                               : (shadowSkipped ? soShadowSkipped : soNoneSkipped);
    return true;
}
