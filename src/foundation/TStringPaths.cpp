// Path operations and small file operations of TString.
//
// Inside the program the separator is "\"; an absolute path starts with it ("\home\u\a.ldr"
// is "/home/u/a.ldr" on disk). Every file-system call goes through the platform layer.
#include "foundation/TString.h"
#include "foundation/TShownPath.h"

#include <cstdio>
#include <vector>

#include "foundation/platform/FileSys.h"

namespace {

constexpr char16_t kSep = u'\\';

std::vector<std::u16string> splitParts(const std::u16string& s) {
    std::vector<std::u16string> parts;
    size_t start = 0;
    while (start <= s.size()) {
        size_t end = s.find(kSep, start);
        if (end == std::u16string::npos)
            end = s.size();
        if (end > start)
            parts.push_back(s.substr(start, end - start));
        // When the last part ends at s.size(), start becomes size + 1 and the loop ends.
        start = end + 1;
    }
    return parts;
}

// Index where the file name part starts (just after the last separator).
size_t nameStart(const std::u16string& s) {
    size_t p = s.rfind(kSep);
    return p == std::u16string::npos ? 0 : p + 1;
}

// Index of the last "." inside the file name part, npos when there is none.
size_t extDot(const std::u16string& s) {
    size_t dot = s.rfind(u'.');
    // A dot in a folder name is no extension: in "\a.b\c" the dot is at 2 but the name starts at
    // 5. A name such as ".ldr" counts as all extension, with an empty base name.
    if (dot == std::u16string::npos || dot < nameStart(s))
        return std::u16string::npos;
    return dot;
}

// Accepts both separators, because callers may pass text that has not been normalised.
bool isAbsolute(const std::u16string& s) { return !s.empty() && (s[0] == u'\\' || s[0] == u'/'); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Normalising and testing

void TString::toFolderPath(bool withTrailingSep, bool /*keepSingleLeadingSep*/) {
    // A single leading separator is the root here, never a network prefix, so it always stays.
    trim();
    if (text_.empty())
        return;
    replaceChar(u'/', kSep);
    if (withTrailingSep) {
        // An empty text has returned above, so back() is valid here. The size test in the other
        // branch keeps the root "\" from being cut down to nothing.
        if (text_.back() != kSep)
            text_ += kSep;
    } else if (text_.back() == kSep && text_.size() > 1) {
        text_.pop_back();
    }
}

bool TString::setPathDelim(bool toBackslash) {
    char16_t from = toBackslash ? u'/' : kSep;
    char16_t to = toBackslash ? kSep : u'/';
    bool changed = false;
    for (char16_t& u : text_)
        if (u == from) {
            u = to;
            changed = true;
        }
    return changed;
}

TString TString::withBackslashes() const {
    TString out(*this);
    out.replaceChar(u'/', kSep);
    return out;
}

bool TString::isAbsPath() const { return isAbsolute(text_); }

bool TString::startsWithParentRef() const {
    // At least three characters are needed, so ".." alone does not count, nor does a name like
    // "..a".
    return text_.size() > 2 && text_[0] == u'.' && text_[1] == u'.' && (text_[2] == u'/' || text_[2] == kSep);
}

bool TString::isValidFileName() const {
    if (text_.empty())
        return false;
    for (size_t i = 0; i < text_.size(); ++i) {
        char16_t u = text_[i];
        // A colon is accepted at index 1 only, as in "c:". Separators pass, so a whole path can be
        // tested too.
        if (u == u'?' || u == u'*' || (u == u':' && i != 1))
            return false;
    }
    return true;
}

// Replaces each forbidden character in place, keeping the length, and returns true when nothing
// had to be replaced.
bool TString::fixFileName(char16_t with) {
    bool clean = true;
    for (char16_t& u : text_)
        if (invalidFileNameChars.find(u) != std::u16string::npos) {
            u = with;
            clean = false;
        }
    return clean;
}

// The literals here and in isLDrawFile are lower case, so the match relies on case mode -1 turning
// the extension to lower case.
bool TString::isLuaFile() const { return fileExt(-1) == TString("lua"); }

bool TString::isLDrawFile() const {
    TString ext = fileExt(-1);
    return ext == TString("mpd") || ext == TString("ldr") || ext == TString("dat");
}

// ---------------------------------------------------------------------------------------------
// Taking apart

TString TString::fileName() const { return TString(text_.substr(nameStart(text_))); }

TString TString::folderOf(bool withSep) const {
    size_t p = text_.rfind(kSep);
    if (p == std::u16string::npos)
        return TString();
    return TString(text_.substr(0, withSep ? p + 1 : p));
}

void TString::splitPath(TString& folder, TString& name, bool withSep) const {
    size_t p = text_.rfind(kSep);
    // Text without a separator empties both results; the name is not handed back in that case.
    if (p == std::u16string::npos) {
        folder.clear();
        name.clear();
        return;
    }
    // Both pieces are cut before either output is written, since folder or name may be this very
    // object.
    std::u16string f = text_.substr(0, withSep ? p + 1 : p);
    std::u16string n = text_.substr(p + 1);
    folder = TString(std::move(f));
    name = TString(std::move(n));
}

TString TString::parentPath(int n) const {
    if (n <= 0)
        return *this;
    int end = length();
    if (end > 0 && text_.back() == kSep)
        --end;  // a trailing separator does not count
    int found = -1;
    for (int i = end - 1, k = 0; i >= 0; --i)
        if (text_[static_cast<size_t>(i)] == kSep && ++k == n) {
            found = i;
            break;
        }
    if (found < 0)
        return TString();
    if (found == 0)
        return TString(u"\\");  // the parent is the root
    return TString(text_.substr(0, static_cast<size_t>(found)));
}

TString TString::pathPart(int index, bool withSep) const {
    std::vector<std::u16string> parts = splitParts(text_);
    int n = static_cast<int>(parts.size());
    // Negative indexes count from the end: with three parts, -1 becomes 2, the last one. An index
    // still out of range gives an empty text.
    if (index < 0)
        index += n;
    if (index < 0 || index >= n)
        return TString();
    TString out(parts[static_cast<size_t>(index)]);
    if (withSep)
        out += kSep;
    return out;
}

TString TString::fileExt(int caseMode, bool withDot) const {
    size_t dot = extDot(text_);
    if (dot == std::u16string::npos)
        return TString();
    TString out(text_.substr(withDot ? dot : dot + 1));
    if (caseMode != 0)
        out.setCase(caseMode);
    return out;
}

TString TString::fileBaseName() const {
    size_t start = nameStart(text_);
    size_t dot = extDot(text_);
    if (dot == std::u16string::npos)
        return TString(text_.substr(start));
    return TString(text_.substr(start, dot - start));
}

// Drops the folders both paths share, climbs out of the remaining base folders with "..\" and then
// descends to the file. With base "\a\b\x.ldr", the path "\a\c\y.ldr" shares one part and becomes
// "..\c\y.ldr". The base counts only up to its last separator, so a base folder must end with one.
// Paths that differ in their first folder, or have no folder, come back unchanged.
TString TString::relativePath(const TString& base) const {
    if (isEmpty() || base.isEmpty() || isAbsolute(text_) != isAbsolute(base.text_))
        return *this;
    // Not trimmed: a folder name may begin or end with blanks on this file system.
    std::vector<std::u16string> baseParts = splitParts(base.folderOf(true).text_);
    std::vector<std::u16string> pathParts = splitParts(folderOf(true).text_);
    if (baseParts.empty() || pathParts.empty())
        return *this;
    // names are case-sensitive on this file system
    if (baseParts[0] != pathParts[0])
        return *this;
    size_t common = 0;
    while (common < baseParts.size() && common < pathParts.size() && baseParts[common] == pathParts[common])
        ++common;
    std::u16string out;
    for (size_t i = common; i < baseParts.size(); ++i)
        out += u"..\\";
    for (size_t i = common; i < pathParts.size(); ++i) {
        out += pathParts[i];
        out += kSep;
    }
    out += fileName().text_;
    return TString(std::move(out));
}

// ---------------------------------------------------------------------------------------------
// Changing

void TString::changeExt(const TString& ext) {
    if (ext.isEmpty())
        return;
    // ext may come with or without its dot. For "a.dat", ".ldr" cuts the text to "a" and "ldr"
    // cuts it to "a.", so both end as "a.ldr". An empty ext changes nothing.
    bool dotted = ext.text_[0] == u'.';
    size_t dot = extDot(text_);
    if (dot != std::u16string::npos) {
        text_.resize(dotted ? dot : dot + 1);
    } else if (!dotted) {
        text_ += u'.';
    }
    text_ += ext.text_;
}

// Adds ext only where none is present; an existing extension is kept, though its case may be
// changed. The result is true only when the text already had an extension and comes out unaltered.
// A dot is always supplied here, so ext is to be passed without one.
bool TString::ensureExt(const TString& ext, int caseMode) {
    size_t dot = extDot(text_);
    TString e(ext);
    e.setCase(caseMode);
    if (dot == std::u16string::npos) {
        text_ += u'.';
        text_ += e.text_;
        return false;
    }
    // A name ending in a bare dot, like "part.", needs only the letters after it.
    if (dot + 1 == text_.size()) {
        text_ += e.text_;
        return false;
    }
    if (caseMode == 0)
        return true;
    std::u16string old = text_.substr(dot + 1);
    TString now(old);
    now.setCase(caseMode);
    text_.replace(dot + 1, std::u16string::npos, now.text_);
    return now.text_ == old;
}

// Resolves a relative path against baseFolder: "..\parts\x.dat" with base "\lib\models" gives
// "\lib\parts\x.dat". Empty and absolute texts count as done and stay as they are. On false the
// text is unchanged, because the result is assigned only at the end.
bool TString::makeAbsolute(const TString& baseFolder) {
    if (text_.empty() || isAbsolute(text_))
        return true;
    std::vector<std::u16string> parts;
    // The range-for keeps the temporary vector alive for the whole loop, so moving strings out of
    // it is valid. Dropping "." parts first lets a ".." behind them still count as leading.
    for (std::u16string& p : splitParts(text_))
        if (p != u".")
            parts.push_back(std::move(p));
    if (parts.empty())
        return false;
    if (parts.size() == 1) {
        TString base(baseFolder);
        base.toFolderPath(true, true);
        text_ = base.text_ + parts[0];
        return true;
    }
    std::vector<std::u16string> baseParts = splitParts(baseFolder.text_);
    const bool rooted = isAbsolute(baseFolder.text_);
    if (baseParts.empty() && !rooted)
        return false;
    size_t first = 0;
    // Only leading ".." parts are resolved; later ones are copied into the result as written. The
    // last part is never consumed, since it serves as the name.
    while (first + 1 < parts.size() && parts[first] == u"..") {
        // an absolute base may climb up to the root, a relative one must keep a part
        if (baseParts.empty())
            return false;
        baseParts.pop_back();
        if (baseParts.empty() && !rooted)
            return false;
        ++first;
    }
    std::u16string out;
    if (rooted)
        out += kSep;
    for (const std::u16string& p : baseParts) {
        out += p;
        out += kSep;
    }
    for (size_t i = first; i + 1 < parts.size(); ++i) {
        out += parts[i];
        out += kSep;
    }
    out += parts.back();
    text_ = std::move(out);
    return true;
}

// Finds the path on disk ignoring case and rewrites it with the spelling found there, one part at
// a time. Each part is looked up in the folder named by the parts already corrected, so the order
// matters. The text is replaced only once every part has been matched; on false it keeps its old
// value.
bool TString::matchPathCase() {
    std::vector<std::u16string> parts = splitParts(text_);
    if (parts.empty())
        return true;
    const bool rooted = text_[0] == kSep;
    const bool folderPath = text_.back() == kSep;
    std::u16string result = rooted ? std::u16string(1, kSep) : std::u16string();
    for (size_t i = 0; i < parts.size(); ++i) {
        // Every part but the last must be a folder; the last must be one only if the path ends
        // with a separator. Entries of the other kind are passed over even when their names match.
        const bool wantDir = i + 1 < parts.size() || folderPath;
        if (wantDir && (parts[i] == u"." || parts[i] == u"..")) {
            result += parts[i];
            result += kSep;
            continue;
        }
        const TString part(parts[i]);
        std::string exact;
        std::string folded;
        bool found = false;
        zplat::listDir(TString(result).toUtf8(), [&](const std::string& name, bool isDir, bool) {
            if (isDir != wantDir)
                return;
            TString n(name, true);
            if (n.str() == part.str()) {
                exact = name;
                found = true;
            } else if (folded.empty() && n.equals(part, true)) {
                folded = name;
            }
        });
        if (!found && folded.empty())
            return false;
        // several names may differ only in case here: the exact spelling wins
        result += TString(found ? exact : folded, true).text_;
        if (wantDir)
            result += kSep;
    }
    text_ = std::move(result);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Files and folders

bool TString::exists() const { return !isEmpty() && zplat::fileInfo(toUtf8()).exists; }

bool TString::existsWith(const TString& name) const { return TString(*this, name).exists(); }

int64_t TString::fileTime() const {
    if (isEmpty())
        return 0;
    TString p(*this);
    // The trailing separator is removed for the query, but the length test leaves the root "\"
    // whole.
    if (p.length() > 1 && p.last() == kSep)
        p.dropEnd(1);
    zplat::FileInfo info = zplat::fileInfo(p.toUtf8());
    return info.exists ? info.mtime : 0;
}

// Opening with "wb" empties a file that already exists. With withFolders set, the missing folders
// above the file are made first.
bool TString::createFile(bool withFolders) const {
    if (isEmpty())
        return false;
    if (withFolders && !makeFolders(false))
        return false;
    FILE* f = zplat::fileOpen(toUtf8(), "wb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

bool TString::makeFolders(bool isFolder) const {
    // names are taken as written: spaces at their ends are part of a name here
    std::vector<std::u16string> parts = splitParts(text_);
    // When the path names a file, its last part must not become a folder.
    if (!isFolder && !parts.empty())
        parts.pop_back();
    if (parts.empty())
        return true;
    std::u16string path = isAbsolute(text_) ? std::u16string(1, kSep) : std::u16string();
    bool creating = false;
    for (const std::u16string& part : parts) {
        path += part;
        path += kSep;
        TString p(path);
        // Once one folder had to be created, the deeper ones cannot exist yet, so the check is
        // skipped from there on.
        if (!creating && folderExists(p))
            continue;
        creating = true;
        // A failed makeDir is accepted if the folder is there anyway, for instance because another
        // process made it in the meantime. Folders created before a real failure are left in
        // place.
        if (!zplat::makeDir(p.toUtf8()) && !folderExists(p))
            return false;
    }
    return true;
}

bool TString::isEmptyFolder() const {
    if (isEmpty())
        return false;
    bool empty = true;
    bool listed = zplat::listDir(toUtf8(), [&](const std::string&, bool, bool) { empty = false; });
    // A folder that cannot be listed is not reported as empty, which also keeps removeFolder from
    // going on.
    return listed && empty;
}

bool TString::removeFolder() const {
    if (!isEmptyFolder())
        return false;
    TString p(*this);
    if (p.length() > 1 && p.last() == kSep)
        p.dropEnd(1);
    return zplat::removeDir(p.toUtf8());
}

// Returns a name that is free in folder, without creating anything. If "a.ldr" is taken it tries
// "a1.ldr", "a2.ldr" and so on; the number is appended to the base name, so "p9.dat" leads to
// "p91.dat". An empty text starts at "_1".
TString TString::uniqueFileName(const TString& folder) const {
    if (!isEmpty() && !TString(folder, *this).exists())
        return *this;
    TString base = fileBaseName();
    TString ext = fileExt(0, true);
    for (long i = 1;; ++i) {
        TString candidate(base);
        if (isEmpty())
            candidate += u'_';
        candidate += TString(i);
        candidate += ext;
        if (!TString(folder, candidate).exists())
            return candidate;
    }
}

// ---------------------------------------------------------------------------------------------
// Free file operations

namespace {

// Compares file identities rather than spellings, so two different paths to one file are
// recognised. If either identity cannot be read, for example because the target does not exist
// yet, the answer is false.
bool sameFile(const std::string& a, const std::string& b) {
    zplat::DirId ia;
    zplat::DirId ib;
    return zplat::dirId(a, ia) && zplat::dirId(b, ib) && ia == ib;
}

}  // namespace

bool copyFile(const TString& from, const TString& to) {
    const std::string src = from.toUtf8();
    const std::string dst = to.toUtf8();
    if (sameFile(src, dst))
        return false;  // copying onto itself would truncate it
    FILE* in = zplat::fileOpen(src, "rb");
    if (!in)
        return false;
    zplat::AtomicFileWriter out(dst);
    if (!out.isOpen()) {
        std::fclose(in);
        return false;
    }
    std::vector<char> block(65536);
    bool ok = true;
    for (;;) {
        size_t n = std::fread(block.data(), 1, block.size(), in);
        if (n > 0 && !out.write(block.data(), n)) {
            ok = false;
            break;
        }
        // A short read means end of file or an error, and ferror tells them apart. A file of
        // exactly 131072 bytes takes two full reads and a third that returns 0.
        if (n < block.size()) {
            ok = !std::ferror(in);
            break;
        }
    }
    std::fclose(in);
    if (!ok) {
        out.abandon();
        return false;
    }
    // Reached only when the whole source has been read and written; each earlier failure abandons
    // the output instead.
    return out.commit();
}

bool moveFile(const TString& from, const TString& to) {
    const std::string src = from.toUtf8();
    const std::string dst = to.toUtf8();
    // Read before anything is moved, because the copy path below needs the source's time. Folders
    // are refused by the isFile test.
    zplat::FileInfo info = zplat::fileInfo(src);
    if (!info.isFile || sameFile(src, dst))
        return false;
    if (zplat::renamePath(src, dst))
        return true;
    // another file system: copy, keep the time, remove the source
    if (!copyFile(from, to))
        return false;
    zplat::setFileTime(dst, info.mtime, info.mtimeNs);
    // The source is removed only after the copy has been committed, so a failed copy leaves it in
    // place.
    zplat::removeFile(src);
    return true;
}

bool deleteFile(const TString& path) { return !path.isEmpty() && zplat::removeFile(path.toUtf8()); }

bool pathExists(const TString& path) { return path.exists(); }

bool folderExists(const TString& path) { return !path.isEmpty() && zplat::fileInfo(path.toUtf8()).isDir; }

std::string shownPath(const TString& path) {
    TString shown(path);
    shown.setPathDelim(false);
    return shown.toUtf8();
}
