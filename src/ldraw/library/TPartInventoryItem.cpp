// One inventory item: its header job, its header facts and its record in the cache file.
#include <algorithm>

#include "foundation/TStringList.h"
#include "foundation/platform/FileSys.h"
#include "ldraw/library/TDirListCache.h"
#include "ldraw/library/TLDZipLibrary.h"
#include "ldraw/library/TPartInventory.h"
#include "ldraw/library/TZipDirListCache.h"
#include "ldraw/meta/TLDFileTypeMetaLine.h"
#include "ldraw/meta/TLDVocabulary.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

TString lowered(const TString& text) {
    TString out = text;
    out.setCase(-1);
    return out;
}

// A searchable text and its lower-case form, which the filters compare.
void setWithLowered(TString& value, TString& lower, const TString& text) {
    value = text;
    lower = lowered(text);
}

// Joins the flags in writeTo and splits them in readFrom, so a change makes existing cache files
// unreadable in that line.
const TString kFlagSep(",");

}  // namespace

void TPartInventoryItem::setName(const TString& text) { setWithLowered(name_, nameLower_, text); }
void TPartInventoryItem::setDescription(const TString& text) { setWithLowered(description_, descriptionLower_, text); }
void TPartInventoryItem::setCategory(const TString& text) { setWithLowered(category_, categoryLower_, text); }
void TPartInventoryItem::setFileType(const TString& text) { setWithLowered(fileType_, fileTypeLower_, text); }
void TPartInventoryItem::setKeywords(const std::vector<TString>& words) {
    keywords_ = words;
    // Rebuilt from scratch so that index i names the same word in both vectors, which
    // TPartInventory::collectKeywords relies on.
    keywordsLower_.clear();
    for (const TString& w : words)
        keywordsLower_.push_back(lowered(w));
}

TLDLocationKind TPartInventoryItem::effectiveKind() const { return node ? node->kind() : locationKindOf(kind); }

// The file object lives only for this call, so setFromFile copies the facts into the item before
// it goes. A failed load passes null and clears them. A file without a location kind is opened as
// lkPlain.
void TPartInventoryItem::loadHeader() {
    TLDFile file(fullPath, name_, effectiveKind() == lkNoLocation ? lkPlain : effectiveKind(), dkUnknown, false, true,
                 nullptr, node);
    TLDSubFile* main = file.load() ? file.mainSubFile() : nullptr;
    // The header cache of a header-only read may have been built before its lines arrived.
    if (main)
        main->markHeaderStale();
    setFromFile(main);
}

// fullPath, node, fileTime and state are left alone, so an item whose file could not be loaded
// still has its path and time.
void TPartInventoryItem::clearHeader() {
    setName(TString());
    setDescription(TString());
    setCategory(TString());
    setFileType(TString());
    setKeywords({});
    kind = lkNoLocation;
    std::fill(std::begin(flags), std::end(flags), false);
}

void TPartInventoryItem::setFromFile(const TLDSubFile* subFile) {
    if (!subFile) {
        clearHeader();
    } else {
        const TLDFile* file = subFile->file();
        node = file->location();
        // The kind is stored only when there is no node, as effectiveKind asks the node first;
        // checkUpToDate and readFrom keep to the same rule.
        kind = node ? lkNoLocation : file->locationKind();
        setDescription(subFile->getDescription());
        setCategory(subFile->getCategory(false));
        TLDFileTypeInfo type;
        subFile->getFileTypeInfo(type);
        TString typeText;
        // Without a file type line in the header the text stays empty, instead of showing a type
        // the file does not state.
        if (subFile->headerInfo().getLine(hsFileType))
            type.buildText(typeText);
        setFileType(typeText);
        TStringList words;
        subFile->getKeywords(&words, nullptr, true);
        std::vector<TString> list;
        for (int i = 0; i < words.count(); ++i)
            list.push_back(words[i]);
        setKeywords(list);
        flags[ifPart] = subFile->isPart();
        // A redirected colour part counts as a physical colour and not as an alias. The other
        // flags are independent and may be set together.
        flags[ifAlias] = subFile->isRedirected() && !subFile->isColourPart();
        flags[ifShortcut] = subFile->isShortCut();
        flags[ifPhysicalColour] = subFile->isColourPart();
    }
    // A loaded file keeps its relative name, such as "s\a.dat". After clearHeader the name is
    // empty and becomes just "a.dat".
    if (name_.isEmpty())
        setName(fullPath.fileName());
}

int32_t TPartInventoryItem::getFileTime() const {
    // The items of one archive share its time, so a changed archive makes each of them count as
    // changed.
    if (node && node->storageType() == TDirListCache::stArchive)
        return static_cast<int32_t>(static_cast<const TZipDirListCache*>(node)->library()->archiveTime());
    const zplat::FileInfo info = zplat::fileInfo(fullPath.toUtf8());
    return info.exists ? static_cast<int32_t>(info.mtime) : 0;
}

bool TPartInventoryItem::isUpToDate() {
    const int32_t now = getFileTime();
    // The test is for equality, not for a newer time: with 1000 stored, a file put back with time
    // 900 is loaded again as well.
    if (now == fileTime) {
        state = stUpToDate;
        return true;
    }
    // Storing the time at once means a second call would find it equal and set stUpToDate, so the
    // caller has to queue the load on the first false.
    fileTime = now;
    state = stNeedsLoad;
    return false;
}

// readFrom takes the lines in this same order. A record has eleven fixed lines, one per keyword
// and an empty one, so two keywords make 14 lines.
void TPartInventoryItem::writeTo(TStringList& lines) const {
    lines.add(fullPath);
    lines.add(TString(long(fileTime)));
    const TLDLocationKind k = effectiveKind();
    lines.add(k != lkNoLocation ? TString(libNodeKindKeys[k]) : TString());
    const bool zip = node && node->storageType() == TDirListCache::stArchive;
    lines.add(TString(libSourceKindKeys[zip ? 1 : 0]));
    lines.add(node ? node->getArchivePath() : TString());
    // One digit per flag in the order of TFlag: a part that is also a shortcut gives "1,0,1,0".
    TString flagText;
    for (bool f : flags)
        flagText.appendPart(TString(f ? "1" : "0"), kFlagSep);
    lines.add(flagText);
    lines.add(name_);
    lines.add(description_);
    lines.add(category_);
    lines.add(fileType_);
    lines.add(TString(long(keywords_.size())));
    for (const TString& w : keywords_)
        lines.add(w);
    lines.add(TString());
}

bool TPartInventoryItem::readFrom(const TStringList& lines, int& position, TPartInventoryHost* host) {
    // Eleven lines up to the keyword count; a record that ends before them is not taken.
    int at = position;
    if (lines.count() - at < 11)
        return false;
    // The count is looked up ahead, before any member is set, so a refused record leaves both the
    // item and position untouched.
    const int keywordCount = lines[at + 10].toInt(0);
    if (keywordCount < 0 || keywordCount > kMaxKeywords)
        return false;
    fullPath = lines[at++];
    fileTime = lines[at++].toInt(0);
    static const std::string kindNames[] = {libNodeKindKeys[0], libNodeKindKeys[1], libNodeKindKeys[2],
                                            libNodeKindKeys[3], libNodeKindKeys[4], libNodeKindKeys[5],
                                            libNodeKindKeys[6], libNodeKindKeys[7], libNodeKindKeys[8]};
    static const std::string storageNames[] = {libSourceKindKeys[0], libSourceKindKeys[1]};
    kind = lines[at++].indexInList(kindNames, 9, lkNoLocation, true);
    if (kind < 0)
        kind = lkNoLocation;
    // The value 2 lies past the two known storage names and stands for an unknown one.
    int storage = lines[at++].indexInList(storageNames, 2, 2, true);
    if (storage < 0)
        storage = 2;
    const TString archivePath = lines[at++];
    TStringList parts;
    parts.split(lines[at++], kFlagSep, false, 0);
    // Flags missing from a short line become false, and only an exact "1" sets one: "1,0" gives a
    // part and nothing else.
    for (int f = 0; f < ifCount; ++f)
        flags[f] = f < parts.count() && parts[f] == TString("1");
    setName(lines[at++]);
    setDescription(lines[at++]);
    setCategory(lines[at++]);
    setFileType(lines[at++]);
    ++at;  // the keyword count
    std::vector<TString> words;
    // A record cut off among its keywords is still taken: with a count of 5 and three lines left,
    // the last two words are empty. The limit checked above bounds the loop.
    for (int i = 0; i < keywordCount; ++i, ++at)
        words.push_back(at < lines.count() ? lines[at] : TString());
    setKeywords(words);
    ++at;  // the closing empty line
    // When the lines ran out, at has passed the end; position is held to the line count.
    position = std::min(at, lines.count());

    node = nullptr;
    // The folder is the path without the name: "C:\L\parts\s\a.dat" has 18 characters and
    // "s\a.dat" 7, which leaves the 11 of "C:\L\parts\". The length test keeps the difference from
    // going negative. The node is looked up anew since a pointer cannot be stored, and stays null
    // when the location is gone.
    if (host && name_.length() <= fullPath.length()) {
        const TString folder = fullPath.mid(0, fullPath.length() - name_.length());
        node = host->checkLocation(kind, storage, folder, archivePath);
    }
    if (node)
        kind = lkNoLocation;
    return true;
}
