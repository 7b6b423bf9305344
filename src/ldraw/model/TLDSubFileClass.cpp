// What kind of content a subfile is (primitive, subpart, unofficial part, composite, alias)
// and the mirror information and hints it inherits through its references.
#include <algorithm>
#include <atomic>
#include <unordered_set>
#include <vector>

#include "ldraw/meta/TLDBFCMetaLine.h"
#include "ldraw/meta/TLDFileTypeMetaLine.h"
#include "ldraw/meta/TLDHintsMetaLine.h"
#include "ldraw/meta/TMirrorInfoMetaLine.h"
#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDRefLine.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

// Part class of a file type: 1 for part types, 0 models, 2 configuration, 3 none.
constexpr int partTypeClass[] = {3, 1, 1, 1, 1, 1, 0, 2, 1, 0, 1, 1, 1, 1, 1};

// The result points into the header's own file type line, so it lives no longer than that line.
// Null, when the slot is empty or holds another kind of line, sends the callers to their fallback
// on name or location.
const TLDFileTypeInfo* fileTypeOf(const TLDSubFile* s) {
    auto* line = dynamic_cast<const TLDFileTypeMetaLine*>(s->headerInfo().getLine(hsFileType));
    return line ? &line->typeInfo : nullptr;
}

// A name like "p\x.dat" or "s\x.dat" (the first letter either case).
bool hasFolderPrefix(const TString& name, char16_t lower) {
    // The size test comes first so that n[1] exists, and it also refuses a bare prefix: "p\" has
    // size 2 and fails, "p\x" passes. Subtracting 32 from the lower case letter gives the upper
    // case one, so u'p' matches 'P' too.
    const std::u16string& n = name.str();
    return n.size() >= 3 && n[1] == u'\\' && (n[0] == lower || n[0] == char16_t(lower - (u'a' - u'A')));
}

// The name a folder prefix is looked for in: the name inside the library location, else the name
// references use.
const TString& shortName(const TLDSubFile* s) {
    const TLDFile* file = s->file();
    return file->mainSubFile() == s && !file->sourceName().isEmpty() ? file->sourceName() : s->subFileName();
}


// Only a parsed line of category lcRef gets through, and that check is what permits the
// static_cast. Null goes in and comes out as null, so callers can pass lineAt results straight on.
const TLDRefLine* asValidRef(const TLDLineBase* line) {
    return line && line->getTextState() == tsParsed && line->getCategory() == lcRef
               ? static_cast<const TLDRefLine*>(line)
               : nullptr;
}

// The header's own line of a meta kind: the last one up to the first line that ends the header.
const TLDLineBase* ownHeaderMeta(const TLDSubFile* s, TLDMetaID id) {
    // Any id other than metaHints reads the mirror slot, so the function serves just the two kinds
    // metaHints and metaMirrorInfo.
    const int slot = id == metaHints ? hsHints : hsMirrorInfo;
    return s->headerInfo().getLine(slot);
}

// Depth first through the valid references of the editable ranges, each subfile once: the
// first subfile whose own meta answers accept. follow decides whether a reference is entered.
template <class Accept, class Follow>
const TLDLineBase* findThroughRefs(const TLDSubFile* top, Accept accept, Follow follow) {
    struct Frame {
        const TLDSubFile* s;
        int next;
    };
    std::vector<Frame> stack{{top, 0}};
    // The top subfile counts as seen from the start, so a cycle back to it is not entered. It is
    // also never handed to accept: a caller that wants its own line considered must look at it
    // first.
    std::unordered_set<const TLDSubFile*> seen{top};
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next >= f.s->getEditableCount()) {
            stack.pop_back();
            continue;
        }
        // The index moves on before the target is pushed, so the walk resumes behind this
        // reference once the target's frame is popped. The push may reallocate the stack, which is
        // why f is not used after it.
        const TLDRefLine* ref = asValidRef(f.s->lineAt(f.next++));
        if (!ref || !follow(ref))
            continue;
        const TLDSubFile* target = ref->getRefSubFile();
        // A target is marked only after follow has let its reference through. One refused because
        // of a bad matrix can therefore still be reached through another reference.
        if (!target || !seen.insert(target).second)
            continue;
        if (const TLDLineBase* found = accept(target))
            return found;
        stack.push_back({target, 0});
    }
    return nullptr;
}

// What a redirecting reference leads to: its target, its matrix and its colour (the current
// main colour when it has none); false without a target or with an invalid matrix.
bool redirectionOf(const TLDRefLine* ref, TLDLibraryLink* lib, TLDSubFile*& target, TMatrix& matrix,
                   TLDrawColor*& color) {
    // Validity 0 is the one value accepted as a usable matrix. The outputs are written only after
    // this check, so they keep their old values when the result is false.
    if (!ref || !ref->getRefSubFile() || ref->matrix().validity() != 0)
        return false;
    target = ref->getRefSubFile();
    matrix = ref->matrix();
    // The colour can still be null, namely when the reference has none and there is no library or
    // no current main colour.
    color = ref->getColor() ? ref->getColor() : (lib ? lib->getCurMainColor() : nullptr);
    return true;
}

}  // namespace

// A file type line decides alone; the name counts only without one. A subfile called "p\x.dat"
// whose type line says partType 1 is no primitive.
bool TLDSubFile::isPrimitive() const {
    if (const TLDFileTypeInfo* type = fileTypeOf(this))
        return type->partType == 3 || type->partType == 4;
    return hasFolderPrefix(shortName(this), u'p');
}

// The part flag is required before type or name is looked at, so a model named "s\x.dat" is not a
// subpart.
bool TLDSubFile::isSubpart() const {
    if (!isPart_)
        return false;
    if (const TLDFileTypeInfo* type = fileTypeOf(this))
        return type->partType == 2 || type->partType == 11;
    return hasFolderPrefix(shortName(this), u's');
}

// The header's type goes before the location: an official type gives false wherever the file lies.
// Without a type line, an unofficial location is enough, and elsewhere the subfile must be a part
// outside the library.
bool TLDSubFile::isUnofficialPart() const {
    if (const TLDFileTypeInfo* type = fileTypeOf(this)) {
        if (type->isOfficial)
            return false;
        // The range test keeps the index inside the 15 entries of partTypeClass. Type 2 maps to 1
        // and counts as a part; type 7 maps to 2 and does not.
        return type->partType >= 0 && type->partType <= 14 && partTypeClass[type->partType] == 1;
    }
    const TLDLocationKind location = file_->locationKind();
    if (isUnofficialLocation(location))
        return true;
    return isPart_ && !isLibraryLocation(location);
}

// The two flags switch on independent tests, and either one is enough. Content of the asking file
// itself never counts.
bool TLDSubFile::countsAsPartFor(const TLDFile* file, bool useType, bool useLocation) const {
    if (file == file_)
        return false;
    if (useType && isUnofficialPart())
        return true;
    if (!useLocation)
        return false;
    const TLDLocationKind location = file_->locationKind();
    // This arm is for content that is no part: it must have been found, must not be mesh level or
    // a template, and must lie outside the official locations.
    return !isPart_ && !isMeshLevel() && !isTemplateLocation(location) && loadState_ != lsMissing &&
           !isOfficialLocation(location);
}

// The tests run from cheap to costly and their order matters: generated content and primitives are
// refused first, then models, redirected and colour parts are accepted. Only parts made up of
// nothing but references get as far as the line scan.
bool TLDSubFile::isComposite() const {
    if (generator_ || isPrimitive())
        return false;
    if (!isPart_ && !isMeshLevel() && !isTemplateLocation(file_->locationKind()) && loadState_ != lsMissing)
        return true;
    if (isRedirected_ || isColourPart_)
        return true;
    if (!hasOnlyRefs_)
        return false;
    for (int i = 0; i < getEditableCount(); ++i) {
        TLDLineBase* line = lineAt(i);
        if (line->getTextState() != tsParsed)
            continue;
        // A matrix with non-zero validity on any parsed line rules the part out, whether or not
        // the line is a reference.
        if (const TMatrix* m = line->getMatrix(); m && m->validity() != 0)
            return false;
        if (line->getCategory() == lcRef) {
            const TLDSubFile* target = line->getRefSubFile();
            // One reference to a subpart or primitive is enough to make this an ordinary part,
            // because such a target is building material and not a part placed as a whole.
            if (target && (target->isSubpart() || target->isPrimitive()))
                return false;
        }
    }
    return true;
}

TString TLDSubFile::getFileTypeText() const {
    TString out;
    if (const TLDFileTypeInfo* type = fileTypeOf(this))
        type->buildText(out);
    return out;
}

// Returns 0 without a line in the BFC slot, 1 when the line there is no certify statement, and
// otherwise the state that line carries.
int TLDSubFile::getBfcCertifyKind() const {
    const TLDLineBase* line = headerInfo_.getLine(hsBfc);
    if (!line)
        return 0;
    if (auto* bfc = dynamic_cast<const TLDBFCMetaLine*>(line); bfc && bfc->isCertify())
        return bfc->bfcState;
    return 1;
}

// Takes the first valid reference and ignores later ones, and does not ask whether this subfile is
// redirected. getAliasTargetIf adds that question, getRedirection also insists on a single
// reference.
bool TLDSubFile::getAliasTarget(TLDSubFile*& subOut, TMatrix& matrixOut, TLDrawColor*& colorOut,
                                bool recursive) const {
    const TLDRefLine* ref = nullptr;
    for (int i = 0; i < getEditableCount() && !ref; ++i)
        ref = asValidRef(lineAt(i));
    TLDLibraryLink* lib = ldservices::library();
    if (!redirectionOf(ref, lib, subOut, matrixOut, colorOut))
        return false;
    if (recursive && subOut != this) {
        TLDSubFile* inner = nullptr;
        TMatrix innerMatrix;
        TLDrawColor* innerColor = nullptr;
        // The recursion goes through getAliasTargetIf, so it ends at the first subfile that is not
        // redirected; the outputs then describe the step that led there.
        if (subOut->getAliasTargetIf(inner, innerMatrix, innerColor, true)) {
            // Row vectors: the inner placement is applied first.
            matrixOut = innerMatrix * matrixOut;
            const int code = lib ? lib->colorCode(innerColor) : 16;
            // 16 and 24 are LDraw's inherited main and edge colours, so they leave the outer
            // choice alone: outer 4 with inner 16 stays 4, outer 4 with inner 1 becomes 1. Without
            // a library the code is taken as 16 and the outer colour stays.
            if (code != 16 && code != 24)
                colorOut = innerColor;
            subOut = inner;
        }
    }
    return true;
}

bool TLDSubFile::getAliasTargetIf(TLDSubFile*& subOut, TMatrix& matrixOut, TLDrawColor*& colorOut,
                                  bool recursive) const {
    return isRedirected_ && getAliasTarget(subOut, matrixOut, colorOut, recursive);
}

bool TLDSubFile::getRedirection(TLDSubFile*& target, TMatrix& correction, TLDrawColor*& color, bool follow) const {
    if (!isRedirected_)
        return false;
    const TLDRefLine* ref = nullptr;
    for (int i = 0; i < getEditableCount(); ++i) {
        const TLDRefLine* found = asValidRef(lineAt(i));
        if (!found)
            continue;
        // A second valid reference makes the redirection ambiguous, so the answer is false. With
        // no valid reference at all, ref stays null and redirectionOf refuses it below.
        if (ref)
            return false;
        ref = found;
    }
    TLDLibraryLink* lib = ldservices::library();
    if (!redirectionOf(ref, lib, target, correction, color))
        return false;
    if (!follow)
        return true;
    std::vector<const TLDSubFile*> seen{this};
    TLDSubFile* next = nullptr;
    TMatrix step;
    TLDrawColor* stepColor = nullptr;
    // Each step asks for one level only (follow is false), so the loop and not the recursion
    // controls the depth. A target already in seen ends it, which stops cycles. The result goes to
    // next, so target remains the last good one when a step fails.
    while (std::find(seen.begin(), seen.end(), target) == seen.end() &&
           target->getRedirection(next, step, stepColor, false)) {
        seen.push_back(target);
        // Row vectors: the inner placement is applied first.
        correction = step * correction;
        const int code = lib ? lib->colorCode(stepColor) : 16;
        if (stepColor && code != 16 && code != 24)
            color = stepColor;
        target = next;
    }
    return true;
}

// The own line is tried here because findThroughRefs leaves out the top subfile. Every valid
// reference is followed, whatever its matrix.
const TLDLineBase* TLDSubFile::findHintsLine() const {
    if (const TLDLineBase* own = ownHeaderMeta(this, metaHints))
        return own;
    return findThroughRefs(
        this, [](const TLDSubFile* s) { return ownHeaderMeta(s, metaHints); },
        [](const TLDRefLine*) { return true; });
}

// Leaves out this subfile's own line, which findMirrorSource has handled before it calls. A line
// that is not inheritable does not end the search: the walk goes on below that subfile.
const TLDLineBase* TLDSubFile::findMirrorInfoLine() const {
    return findThroughRefs(
        this,
        [](const TLDSubFile* s) -> const TLDLineBase* {
            auto* line = dynamic_cast<const TMirrorInfoMetaLine*>(ownHeaderMeta(s, metaMirrorInfo));
            return line && line->mirrorInfo.inheritable ? line : nullptr;
        },
        [](const TLDRefLine* ref) { return ref->matrix().validity() == 0; });
}

// Searches anew on each call. The reference returned is to the member record, so a later call
// overwrites what an earlier caller still holds.
const TLDHintsRecord& TLDSubFile::getHintsSource() {
    hintsCache_.subFile = this;
    hintsCache_.line = findHintsLine();
    hintsCache_.valid = true;
    return hintsCache_;
}

void TLDSubFile::getBinMatrix(TMatrix& out) {
    auto* line = dynamic_cast<const TLDHintsMetaLine*>(getHintsSource().line);
    out = line ? line->hints.binOri : TMatrix();
}

// An explicit hint wins: 1 means yes, any other non-zero value no. With 0 or no hint line the
// default is yes for parts, except primitives, subparts and types with the flexible section
// qualifier.
bool TLDSubFile::getFakeSeam() {
    if (auto* line = dynamic_cast<const TLDHintsMetaLine*>(getHintsSource().line); line && line->hints.fakeSeam != 0)
        return line->hints.fakeSeam == 1;
    if (isPrimitive() || isSubpart())
        return false;
    const TLDFileTypeInfo* type = fileTypeOf(this);
    return isPart_ && (!type || !type->qualifiers[TLDFileTypeInfo::qFlexibleSection]);
}

namespace {

std::atomic<uint32_t> lookupEpoch{1};

}  // namespace

// Outdates the mirror records of all subfiles at once without visiting them, since getMirrorSource
// compares the number stored in its record with this counter.
void TLDSubFile::renewLookups() {
    // 0 marks a record never found: the counter skips it when it wraps.
    if (lookupEpoch.fetch_add(1, std::memory_order_relaxed) + 1 == 0)
        lookupEpoch.fetch_add(1, std::memory_order_relaxed);
}

const TLDMirrorRecord& TLDSubFile::getMirrorSource() {
    // The number is read before the search. If renewLookups runs meanwhile, the record keeps the
    // older number and is searched again on the next call.
    const uint32_t epoch = lookupEpoch.load(std::memory_order_relaxed);
    if (mirrorCache_.epoch != epoch) {
        mirrorCache_ = findMirrorSource();
        // Must follow the assignment above, which replaces the whole record including its epoch.
        mirrorCache_.epoch = epoch;
    }
    return mirrorCache_;
}

// The own mirror line wins outright. Otherwise a subfile of nothing but references is followed
// from single reference to single reference until a line, a mirrored placement or other content
// ends the chain. If that gave no line, the inheritable lines below this subfile are searched.
TLDMirrorRecord TLDSubFile::findMirrorSource() {
    TLDMirrorRecord r;
    if (const TLDLineBase* own = ownHeaderMeta(this, metaMirrorInfo)) {
        r.line = own;
        r.last = this;
        return r;
    }
    if (!hasOnlyRefs_) {
        r.line = findMirrorInfoLine();
        return r;
    }
    bool moved = isMoved();
    const TLDSubFile* current = this;
    std::unordered_set<const TLDSubFile*> seen{this};
    bool lookThrough = true;  // no candidate ended the chain: search the references
    while (true) {
        TLDSubFile* target = nullptr;
        TMatrix m;
        // A subfile without exactly the one reference getSingleRef wants, or a target met before,
        // ends the chain. lookThrough is still true then, so the general search follows.
        if (!current->getSingleRef(target, m) || !seen.insert(target).second)
            break;
        const TLDLineBase* candidate = ownHeaderMeta(target, metaMirrorInfo);
        const int validity = m.validity();
        if (m.isIdentity(false)) {
            if (moved) {
                // While the current subfile is a moved one, the record follows it: if A moved to B
                // and B moved to C, movedTo ends as C. getMirrorInfo then uses that subfile as
                // owner in place of A.
                r.movedTo = target;
                if (candidate) {
                    r.line = candidate;
                    r.last = target;
                    lookThrough = false;
                    break;
                }
                moved = target->isMoved();
            } else if (candidate) {
                r.line = candidate;
                r.last = target;
                lookThrough = false;
                break;
            }
        } else if (validity == 1) {
            // The target is kept as last because getMirrorInfo names the counterpart after it.
            // lookThrough stays true, so an inheritable line can still be picked up through other
            // references.
            r.mirrored = true;
            r.last = target;
            break;
        } else if (validity == 2 || validity == 3) {
            // The search is done right here, and lookThrough is cleared so that an empty result
            // does not start the same search again below.
            r.line = findMirrorInfoLine();
            r.mirrored = false;
            r.last = target;
            lookThrough = false;
            break;
        }
        if (!target->hasOnlyRefs()) {
            r.last = nullptr;
            break;
        }
        current = target;
    }
    if (lookThrough && !r.line)
        r.line = findMirrorInfoLine();
    return r;
}

void TLDSubFile::getMirrorPosCor(TPoint3& out) {
    auto* line = dynamic_cast<const TMirrorInfoMetaLine*>(getMirrorSource().line);
    out = line ? line->mirrorInfo.posCor : TPoint3();
}

TMirrorInfo TLDSubFile::getMirrorInfo(const TLDSubFile* referencing) {
    const TLDMirrorRecord& r = getMirrorSource();
    TLDSubFile* owner = r.movedTo ? r.movedTo : this;
    auto* line = dynamic_cast<const TMirrorInfoMetaLine*>(r.line);
    TMirrorInfo info = line ? TMirrorInfo(*line, owner) : TMirrorInfo(owner);
    // The target of the mirrored reference becomes the counterpart's name only for kind 2 and
    // without an orientation correction.
    if (r.mirrored && r.last && info.counterPartKind == 2 && info.oriCor.isIdentity(true))
        info.counterPartName = getRefNameFrom(r.last, referencing);
    return info;
}

// Affects this subfile alone, unlike renewLookups, and drops the hints record as well, which the
// epoch does not cover.
void TLDSubFile::clearLookupCaches() {
    mirrorCache_ = TLDMirrorRecord();
    hintsCache_ = TLDHintsRecord();
}

void TLDSubFile::showZipNotice() const {
    TLDLibraryLink* lib = ldservices::library();
    if (!file_ || !file_->location() || !lib)
        return;
    const TLDLocationInfo info = lib->locationInfo(file_->location());
    // A zipped shadow is tested first because it may come together with a zipped library. Testing
    // the library first would hide the notice for both.
    if (info.hasShadow && !info.shadowIsFolder)
        ldservices::showNotice(info.isArchive ? ntZippedBoth : ntZippedShadowFile);
    else if (info.isArchive)
        ldservices::showNotice(ntZippedLibraryFile);
}
