#include "generated/path/TPathGenerator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "foundation/TLogManager.h"
#include "generated/TGenPolySet.h"
#include "generated/path/TPathPointGeometry.h"
#include "ldraw/meta/TPathMetas.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLocationKind.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"
#include "ldraw/model/TPovExportVisitor.h"
#include "render/TRenderMesh.h"
#include "render/TSubFileRenderPrep.h"

namespace {

std::string fixed2(double v) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, std::isfinite(v) ? v : 0.0, std::chars_format::fixed, 2);
    return std::string(buf, res.ptr);
}

// Toward zero, saturated to the int range; 0 for NaN.
int truncToInt(double v) {
    if (std::isnan(v))
        return 0;
    if (v >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(v);
}

}  // namespace

TPathGenerator::TPathGenerator(TLDSubFile* owner, TLDLineBase* generatedLine)
    : TCapPartGenerator(owner, generatedLine) {}

TPathGenerator::~TPathGenerator() = default;

std::unique_ptr<TContentMetaLine> TPathGenerator::createSettingsMeta() {
    auto line = std::make_unique<TPathGenMetaLine>(owner ? owner->file() : nullptr, TString(), owner);
    line->contentType = ckPath;
    return line;
}

bool TPathGenerator::ownsSettings(const TContentMetaLine& line) const {
    return dynamic_cast<const TPathGenMetaLine*>(&line) != nullptr;
}

TPathGenMetaLine* TPathGenerator::pathSettings() const { return dynamic_cast<TPathGenMetaLine*>(findSettingsMeta()); }

bool TPathGenerator::pointSides(const TPathPointMetaLine& point, TPathPointMetaLine::Derived& out) const {
    // From the lines, not the lists: a loading worker may be building from those right now.
    std::vector<const TPathPointMetaLine*> own;
    size_t at = size_t(-1);
    int index = -1;
    TLDLineBase* line = nullptr;
    while (nextContentMeta(index, line))
        if (auto* p = dynamic_cast<const TPathPointMetaLine*>(line))
            if (finitePosition(p->posOri.pos())) {
                if (p == &point)
                    at = own.size();
                own.push_back(p);
            }
    if (at == size_t(-1))
        return false;
    const TPathGenMetaLine* settings = pathSettings();
    const bool looped = settings && settings->looped;
    const size_t n = own.size();
    const TPathPointMetaLine* prev = at > 0 ? own[at - 1] : (looped && n > 1 ? own[n - 1] : nullptr);
    const TPathPointMetaLine* next = at + 1 < n ? own[at + 1] : (looped && n > 1 ? own[0] : nullptr);
    out = pathpoint::derive(point, prev, next);
    return true;
}

// ---------------------------------------------------------------- metas

void TPathGenerator::resetCounts() {
    points.clear();
    caps.clear();
    anchors.clear();
    skinMetas.clear();
    lengthOptions.clear();
}

void TPathGenerator::collectMetas() {
    int index = -1;
    TLDLineBase* line = nullptr;
    while (nextContentMeta(index, line)) {
        switch (line->getMetaID()) {
        case metaPathPoint: collectPointMeta(line, points, "path point"); break;
        case metaPathSkin: collectMeta(line, skinMetas); break;
        case metaPathCap: collectMeta(line, caps); break;
        case metaPathAnchor: collectMeta(line, anchors); break;
        case metaPathLength: collectMeta(line, lengthOptions); break;
        default: break;
        }
    }
}

void TPathGenerator::indexPoints() {
    numberMetas(points);
    numberMetas(caps);
    numberMetas(anchors);
    numberMetas(skinMetas);
    numberMetas(lengthOptions);
}

void TPathGenerator::fixUpMetas(TLogSink* log, bool fileLineNumbers) {
    recollect();
    keepFirstTwo(anchors, "Only 2 anchors are allowed, This line will be removed.", log, fileLineNumbers);
    separateEndGroups(anchors, "anchor", genEndGroupCaptions, log, fileLineNumbers);
}

bool TPathGenerator::collectEndGroupLines(int kinds[2], std::vector<TLDLineBase*> lines[2]) {
    kinds[0] = gakPathStart;
    kinds[1] = gakPathEnd;
    lines[0].clear();
    lines[1].clear();
    // From the lines, not the lists: a loading worker may be collecting those right now.
    std::vector<TPathPointMetaLine*> ownPoints;
    std::vector<TPathCapMetaLine*> ownCaps;
    TPathAnchorMetaLine* ownAnchors[2] = {nullptr, nullptr};
    int index = -1;
    TLDLineBase* line = nullptr;
    while (nextContentMeta(index, line)) {
        if (auto* p = dynamic_cast<TPathPointMetaLine*>(line)) {
            if (finitePosition(p->posOri.pos()))
                ownPoints.push_back(p);
        } else if (auto* c = dynamic_cast<TPathCapMetaLine*>(line)) {
            ownCaps.push_back(c);
        } else if (auto* a = dynamic_cast<TPathAnchorMetaLine*>(line)) {
            if (a->group >= gegStart && a->group <= gegEnd && !ownAnchors[a->group])
                ownAnchors[a->group] = a;
        }
    }
    if (ownPoints.size() < 2)
        return true;
    for (int end = 0; end < 2; ++end) {
        const int group = end == 0 ? gegStart : gegEnd;
        if (ownAnchors[group])
            lines[end].push_back(ownAnchors[group]);
        for (TPathCapMetaLine* cap : ownCaps)
            if (cap->group == group)
                lines[end].push_back(cap);
        lines[end].push_back(end == 0 ? ownPoints.front() : ownPoints.back());
    }
    return true;
}

bool TPathGenerator::checkTemplateUsage(const TLDSubFile* part, TString* reason) const {
    return templateAllowed(part, reason, "Template usage is not supported inside a path part.");
}

bool TPathGenerator::createCapMeta(TLDSubFile* part, const TMatrix* placement, TLDrawColor* colour,
                                   TLDInsertPos& pos, bool afterCaps, std::vector<TLDLineBase*>& out) {
    if (!owner || !owner->file() || !part)
        return false;
    auto cap = std::make_unique<TPathCapMetaLine>(owner->file(), TString(), owner);
    cap->group = gegStart;
    cap->extraLen = TUnitValue(0, unitMm);
    cap->inlineRef = false;
    if (placement)
        cap->setMatrix(*placement);
    cap->setColor(colour, true);
    cap->partRef.setSubFile(part, true);
    cap->clearText();
    return insertCapMeta(std::move(cap), pos, afterCaps, out);
}

bool TPathGenerator::addContentLine(std::unique_ptr<TLDLineBase>& line, const TLDLineBase* source,
                                    TLDInsertPos& pos, bool append, std::vector<TLDLineBase*>* added, bool& handled) {
    handled = true;
    if (!line)
        return false;
    if (!append)
        return placeContentLine(line, 0, pos, false, added);
    // Read from the lines: a worker may be preparing the part from the collected lists.
    int mode = 1;
    switch (line->getMetaID()) {
    case metaPathPoint: {
        mode = 2;
        if (!source)
            break;
        const std::vector<TLDLineBase*> pts = contentLines(metaPathPoint);
        auto it = std::find(pts.begin(), pts.end(), source);
        if (it != pts.end() && it + 1 != pts.end()) {
            TLDLineBase* raw = line.get();
            int at = (*it)->getIndex() + 1;
            if (insertMetaLine(at, std::move(line), 0) < 0)
                return false;
            if (added)
                added->push_back(raw);
            owner->changed(true, true);
            return true;
        }
        const TPathGenMetaLine* settings = pathSettings();
        bool endCap = false;
        for (TLDLineBase* l : contentLines(metaPathCap))
            endCap = endCap || static_cast<TPathCapMetaLine*>(l)->group == gegEnd;
        if (endCap && !(settings && settings->looped))
            mode = 3;
        break;
    }
    case metaPathAnchor: {
        auto* anchor = static_cast<TPathAnchorMetaLine*>(line.get());
        for (TLDLineBase* l : contentLines(metaPathAnchor))
            if (l != anchor && static_cast<TPathAnchorMetaLine*>(l)->group == anchor->group) {
                anchor->group = anchor->group == gegStart ? gegEnd : gegStart;
                anchor->clearText();
                break;
            }
        mode = 2;
        break;
    }
    case metaPathSkin:
    case metaPathCap:
    case metaPathLength: mode = 2; break;
    default: break;
    }
    return placeContentLine(line, mode, pos, true, added);
}

void TPathGenerator::releaseMeshes() {
    metasDirty = true;
    skinsFilled_ = false;
    for (const auto& skin : skins)
        skin->releaseSkinMesh();
}

// ---------------------------------------------------------------- building

std::shared_ptr<const TRenderMesh> TPathGenerator::partMesh(TLDSubFile* part, TLogSink* log) {
    return partMeshes_.get(part, meshSettings_ ? *meshSettings_ : TRenderMeshSettings(), log);
}

void TPathGenerator::getCapExtras(double& start, double& end, double& correction) const {
    start = end = correction = 0;
    for (const TPathCapMetaLine* cap : caps) {
        const double l = cap->extraLen.toLdu(TUnitValue());
        if (cap->group == gegStart)
            start = std::max(start, l);
        else if (cap->group == gegEnd)
            end = std::max(end, l);
    }
    const TPathGenMetaLine* settings = pathSettings();
    if (!settings)
        return;
    switch (settings->displayKind) {
    case pldMm:
    case pldLdu:
    case pldL: correction = settings->displayLenCor * 2.5; break;
    case pldSegs:
    case pldLinks: correction = settings->displayLenCor; break;
    default: break;
    }
}

bool TPathGenerator::build(TLogSink* log) {
    recollect();
    built = false;
    skinsFilled_ = false;
    path.reset();
    skins.clear();
    chosenLength = nullptr;
    TPathGenMetaLine* settings = pathSettings();
    const bool looped = settings && settings->looped;
    path.step = settings && settings->curveStep > 0.5 ? settings->curveStep : 0.5;

    const size_t n = points.size();
    if (!looped && n < 2) {
        logIf(log, logLevelWarning,
              "Can not generate part, at least two pathPoint meta lines are required for non looped paths.");
        return false;
    }
    if (looped && n == 0) {
        logIf(log, logLevelWarning,
              "Can not generate part, at least one pathPoint meta line is required for looped paths.");
        return false;
    }
    if (looped && n == 1 && points[0]->type != pptCircle) {
        logIf(log, logLevelWarning,
              "Cannot generate part, current single pathPoint in not usable for in a looped path.");
        return false;
    }

    // The curve.
    std::vector<TPathPointLink> links(n);
    for (size_t k = 0; k < n; ++k) {
        links[k].point = points[k];
        links[k].looped = looped;
        links[k].prev = k > 0 ? points[k - 1] : (looped && n > 1 ? points[n - 1] : nullptr);
        links[k].next = k + 1 < n ? points[k + 1] : (looped && n > 1 ? points[0] : nullptr);
    }
    for (size_t k = 0; k < n; ++k)
        pathpoint::updateDerived(*points[k], links[k].prev, links[k].next);
    TPathPlan plan;
    const size_t count = looped ? n : n - 1;
    for (size_t k = 0; k < count; ++k)
        pathpoint::addToPath(links[k], plan);
    const double rough = plan.sample();
    if (!std::isfinite(rough)) {
        logIf(log, logLevelWarning, "Can not generate part, the curve through the path points has no finite length.");
        return false;
    }
    if (rough / path.step > double(TPath::kMaxPoints)) {
        path.step = rough / double(TPath::kMaxPoints) * 1.001;
        logIf(log, logLevelWarning, "The curve would need more than %i resampled points; its step is raised to %f.",
              int(TPath::kMaxPoints), path.step);
    }
    plan.replay(path);
    if (logWanted(log, logLevelInfo))
        logMessage(log, logLevelInfo, "Approx path length: %s (%s).",
                   (numberText(path.length, 2) + " ldu").toUtf8().c_str(),
                   (numberText(path.length * 0.4, 2) + " mm").toUtf8().c_str());

    // Donors.
    const TPathSkin::TMeshOf meshOf = [this, log](TLDSubFile* part) { return partMesh(part, log); };
    for (TZRVPathSkinMetaLine* meta : skinMetas) {
        auto skin = std::make_unique<TPathSkin>(meta);
        skin->prepDonor(log, meshOf);
        meta->shownSegments.store(0);
        skins.push_back(std::move(skin));
    }

    // Length choice.
    double start = 0, end = 0, correction = 0;
    getCapExtras(start, end, correction);
    const double total = path.length + start + end + correction;
    TPathLengthMetaLine *fitting = nullptr, *nearest = nullptr, *allLengths = nullptr;
    double bestFit = 0, bestNear = 0;
    for (TPathLengthMetaLine* option : lengthOptions) {
        const double target = option->targetLdu();
        if (target == 0) {
            if (!allLengths)
                allLengths = option;
            continue;
        }
        const double margin = option->marginLdu();
        const double dist = std::fabs(target - total);
        if (target - margin <= total && total <= target + margin && (!fitting || dist < bestFit)) {
            fitting = option;
            bestFit = dist;
        }
        if (!nearest || dist < bestNear) {
            nearest = option;
            bestNear = dist;
        }
    }
    if (fitting || allLengths) {
        chosenLength = fitting ? fitting : allLengths;
        path.targetLength = path.length;
        if (logWanted(log, logLevelInfo))
            logMessage(log, logLevelInfo, "Length fits the \"%s\" path_length constrain, full length will be used.",
                       chosenLength->caption().toUtf8().c_str());
    } else if (nearest) {
        chosenLength = nearest;
        const double t = nearest->targetLdu() + nearest->marginLdu();
        path.targetLength = t < 0.01 || std::fabs(path.length - t) < 0.01 ? path.length : t;
        logIf(log, logLevelWarning,
              "No suitable path_length meta found for given length, using nearest one (\"%s\") instead, resulting part "
              "will be not be optimal and or flawed.",
              nearest->caption().toUtf8().c_str());
    } else {
        logIf(log, logLevelInfo, "No path_length meta's available, no length constrains will be applied.");
    }

    // Segment groups.
    if (skins.empty()) {
        logIf(log, logLevelWarning, "Path has no skin, only the raw form for this part will be rendered.");
        built = true;
        return true;
    }
    TPathSkin* before = nullptr;
    for (const auto& skin : skins) {
        const TZRVPathSkinMetaLine* m = skin->meta;
        const bool joins = before && m->segsGrp > 0 && m->segsGrp == before->meta->segsGrp &&
                           (m->segsCnt < 1) == (before->meta->segsCnt < 1);
        if (!joins)
            path.segmentGroups.push_back(std::make_unique<TPathSegmentFitter>());
        path.segmentGroups.back()->addSkin(skin.get());
        before = skin.get();
    }
    path.calcNativeLength();
    logIf(log, logLevelInfo, "Skin parameters resolved into a native length of %f", path.nativeLength);
    bool scaled = false, truncated = false;
    path.scaleSegments(scaled, truncated);
    if (truncated)
        logIf(log, logLevelWarning, "Could not scale segments to target length, path truncated to %f",
              path.coveredLength);
    else if (scaled && path.nativeLength > 0)
        logIf(log, logLevelInfo, "Segments scaled to %f (%f%%)", path.coveredLength,
              100 * path.coveredLength / path.nativeLength);
    int countBefore = 0, countAfter = 0;
    path.placeSegments(countBefore, countAfter);
    if (path.cutSegmentsToBudget()) {
        logIf(log, logLevelWarning,
              "The path's segments would place more than %i donor primitives; the rest is left uncovered.",
              int(TPath::kMaxSkinPrimitives));
        countBefore = countAfter = int(path.segments.size());
    } else if (path.segmentsCut) {
        logIf(log, logLevelWarning, "The path would need more than %i segments; the rest is left uncovered.",
              int(TPath::kMaxSegments));
        path.coveredLength = path.segments.empty() ? 0 : path.segments.back()->endDistance;
    }
    if (countBefore == countAfter)
        logIf(log, logLevelInfo, "Curve has %i segments.", countAfter);
    else
        logIf(log, logLevelInfo, "Curve has %i segments (Some of the original %i have been merged).", countAfter,
              countBefore);
    for (const auto& seg : path.segments)
        ++seg->skin->segmentCount;
    for (const auto& skin : skins)
        skin->meta->shownSegments.store(skin->segmentCount);
    built = true;
    return true;
}

bool TPathGenerator::renderPrep(TSubFileRenderData& data, const TRenderMeshSettings& settings, TLogSink* log) {
    preppedEdits_.store(edits_.load());
    meshSettings_ = std::make_unique<TRenderMeshSettings>(settings);
    const bool ok = build(log);
    // The placed donor copies bring their own normals: the part's mesh only gathers them.
    TRenderMeshSettings gather = settings;
    gather.vertexProcessingMode = vpmNone;
    auto mesh = std::make_unique<TRenderMesh>(owner, true, true, gather);
    const bool uncovered = path.length - 0.1 > path.coveredLength && !path.points.empty();
    int64_t lines = 0;
    for (const auto& seg : path.segments)
        if (seg->skin->state != TPathSkin::dsReady)
            ++lines;
    if (uncovered)
        lines += TPath::fallBackLineCount(path.coveredLength, path.length) + 3;
    if (!mesh->beginPrep(0, 0, lines, 0, false, lines > 0 ? log : nullptr)) {
        data.mesh.reset();
        return false;
    }
    std::vector<std::shared_ptr<const TRenderMesh>> capMeshes;  // kept until the mesh is finished
    bool certified = partMeshes_.addCaps(*mesh, caps, settings, log, capMeshes);
    if (ok)
        skinsFilled_ = path.prepSkinMeshes(mesh.get(), owner, settings, genColourObject, certified, log);
    if (uncovered)
        path.generateFallBackLine(*mesh, path.coveredLength, path.length, TLDrawColorRef(15), TLDrawColorRef(4), log);
    mesh->setCullingAllowed(certified);
    const bool finished = mesh->finishPrep();
    data.mesh = std::move(mesh);
    return finished;
}

bool TPathGenerator::exportMeshes(TPovExportVisitor& exporter) {
    prepareForExport();
    // The skins of a build that filled no mesh (a save's rewrite, meshes let go, a preparation
    // cut short) get their copies and bent meshes here: the export never misses a segment.
    if (!skinsFilled_) {
        if (metasDirty)
            build(nullptr);
        if (built) {
            bool certified = true;
            skinsFilled_ = path.prepSkinMeshes(nullptr, owner, meshSettings_ ? *meshSettings_ : TRenderMeshSettings(),
                                               genColourObject, certified, nullptr);
        }
    }
    for (TPathCapMetaLine* cap : caps)
        visitPlacedPart(exporter, cap);
    if (!built)
        return true;
    for (const auto& skin : skins) {
        if (skin->state != TPathSkin::dsReady || skin->segmentCount == 0)
            continue;
        TZRVPathSkinMetaLine* meta = skin->meta;
        TString name;
        meta->getIndexText(name);
        const bool shown = shownInExport(exporter, *meta);
        const bool inherit = meta->donCol == 16;
        if (meta->donPlace == sdpDeform) {
            if (!skin->skinMesh)
                continue;
            exporter.addMesh(skin->skinMesh.get(), owner, true);
            exporter.addGeneratedPart(meta, skin->skinMesh.get(), name, shown, inherit);
        } else if (skin->donor) {
            if (exporter.addSubFile(skin->donor, owner))
                skin->donor->exportScene(exporter);
            exporter.addGeneratedPlacements(meta, skin->donor, &skin->placements, name, shown, inherit);
        }
    }
    return true;
}

void TPathGenerator::regenerate(TLogSink* log) {
    if (contentDirty || !generatedMeta())
        build(log);
    TContentGenerator::regenerate(log);
}

// ---------------------------------------------------------------- length text

void TPathGenerator::addInfoText(TString& out) {
    if (!owner || owner->loadState() != lsReady || !built)
        return;
    TString text;
    getLengthText(text, true);
    out += text;
}

TUnitValue TPathGenerator::getShownLength() const {
    if (chosenLength && chosenLength->lenTarget.value != 0)
        return chosenLength->lenTarget;
    double start = 0, end = 0, correction = 0;
    getCapExtras(start, end, correction);
    return TUnitValue(path.achievedLength + start + end + correction, unitLdu);
}

void TPathGenerator::getLengthText(TString& out, bool withPrefix) {
    out.clear();
    const TPathGenMetaLine* settings = pathSettings();
    const int kind = settings ? settings->displayKind : pldMm;
    double start = 0, end = 0, correction = 0;
    getCapExtras(start, end, correction);
    const TUnitValue v = getShownLength();
    const double ldu = v.toLdu(TUnitValue());
    switch (kind) {
    case pldMm: out = v.toText(unitMm, 0, true, true, false) + TString(" mm"); break;
    case pldSegs:
    case pldLinks: {
        const int pieces = truncToInt(double(path.segments.size()) + start + end + correction);
        out = TString((std::to_string(pieces) + (kind == pldSegs ? " segments" : " links")).c_str());
        break;
    }
    case pldLdu: out = TString((std::to_string(truncToInt(ldu)) + " ldu").c_str()); break;
    case pldL: out = TString(ldu / 20, 1) + TString("L"); break;
    default: return;
    }
    if (withPrefix)
        out = TString("Length=") + out;
}

// ---------------------------------------------------------------- content

namespace {

struct TSkinColours {
    std::vector<int> colours;
    bool usesMain = false;
};

}  // namespace

void TPathGenerator::generateLines(TLogSink* log) {
    logIf(log, logLevelProgress, "Generating LDraw lines for path.");
    std::vector<TPathSkin*> all;
    std::vector<TPathSegmentFitter*> groups;
    if (built)
        path.listSegmentGroups(groups);
    for (TPathSegmentFitter* group : groups)
        for (TPathSkin* skin : group->skins)
            all.push_back(skin);
    if (all.empty())
        return;
    std::vector<int> colours;
    bool usesMain = false;
    for (TPathSkin* skin : all) {
        const int c = skin->meta->donCol;
        usesMain = usesMain || c == 16;
        if (std::find(colours.begin(), colours.end(), c) == colours.end())
            colours.push_back(c);
    }
    colours.erase(std::remove(colours.begin(), colours.end(), 16), colours.end());
    colours.insert(colours.begin(), 16);
    const bool subParts = colours.size() > 1;
    std::vector<TString> suffixes(colours.size()), fullNames(colours.size());
    for (size_t i = 1; i < colours.size(); ++i) {
        suffixes[i] = TString(("_subPart" + std::to_string(i)).c_str());
        makeSubPartName(suffixes[i], fullNames[i]);
    }
    const TString partName = subParts ? getMainSubFileName() : owner->subFileName();
    int emptySegments = 0;
    for (const auto& seg : path.segments)
        if (seg->skin->state != TPathSkin::dsReady)
            ++emptySegments;
    bool certified = true;
    for (TPathSkin* skin : all)
        if (skin->state == TPathSkin::dsReady)
            certified = certified && skin->donorCertified;

    TGenPolySet poly;
    for (size_t p = 0; p < colours.size(); ++p) {
        const int c = colours[p];
        if (p == 0)
            addComment(TString("This is the fallback LDraw content for above PATH configuration."));
        else
            addComment(TString("This is additional fallback LDraw content for the \"") + partName +
                       TString("\" PATH configuration."));
        addComment(TString(" Do not edit, any changes will be lost upon regeneration."));
        addComment(TString((" The path is approx " + fixed2(path.length * 0.4) + " mm (" + fixed2(path.length) +
                            ") and exists out of " + std::to_string(path.segments.size()) + " segments.")
                               .c_str()));
        if (path.length - 0.1 > path.coveredLength) {
            const double dead = path.length - path.coveredLength;
            addComment(
                TString((" warning: the path could not be filled out completely resulting in " + fixed2(dead * 0.4) +
                         " mm (" + fixed2(dead) + ") dead space due to configuration induced constrains.")
                            .c_str()));
        }
        if (emptySegments > 0)
            addComment(
                TString((" warning: " + std::to_string(emptySegments) + " of " + std::to_string(path.segments.size()) +
                         " segments are 'empty' please check your (path_skin) configuration.")
                            .c_str()));
        addEmptyLine();
        addComment(TString("Some general hints about the document."));
        appendText(TString("0 UNOFFICIAL PART"));
        appendText(TString(certified ? "0 BFC CERTIFY CCW" : "0 BFC NOCERTIFY"));
        addEmptyLine();

        std::vector<TCredit> credits;
        auto credit = [&](TLDSubFile* s, const TString& name) {
            if (!s)
                return;
            for (const TCredit& known : credits)
                if (known.subFile == s)
                    return;
            credits.push_back({s, name});
        };
        if (p == 0)
            for (TPathCapMetaLine* cap : caps)
                credit(cap->getRefSubFile(), cap->partRef.writtenName());
        if (p > 0 || usesMain)
            for (TPathSkin* skin : all)
                skin->collectDeps(credits, c, subParts);
        addCredits(credits);

        if (p == 0) {
            for (int group = gegStart; group <= gegEnd; ++group) {
                bool any = false;
                for (TPathCapMetaLine* cap : caps) {
                    if (cap->group != group || !cap->getRefSubFile())
                        continue;
                    if (!any)
                        addComment(TString(group == gegStart ? "Start cap reference(s)" : "End cap reference(s)"));
                    any = true;
                    poly.clear();
                    bool capCertified = true;
                    poly.addRef(cap->colorCode(), *cap->getMatrix(), cap->getRefSubFile(), cap->partRef.writtenName(),
                                capCertified, cap->inlineRef, false);
                    for (size_t r = 0; r < poly.subfiles.size(); ++r)
                        addRefLine(poly.colours[r], poly.matrices[r], poly.names[r], poly.inverts[r]);
                }
                if (any)
                    addEmptyLine();
            }
        }

        if (!(p == 0 && !usesMain && subParts))
            path.writeSegmentBlocks(*this, c, subParts, log);

        if (p == 0 && subParts) {
            std::string list;
            for (size_t i = 0; i < all.size(); ++i) {
                if (all[i]->meta->donCol == 16)
                    continue;
                if (!list.empty())
                    list += i + 1 == all.size() ? " and " : ", ";
                list += "#" + std::to_string(std::abs(all[i]->meta->genIndex));
            }
            addComment(TString("Fixed color segments"));
            addComment(TString(("  Skin meta " + list + " is using a static color.").c_str()));
            addComment(TString("  To ensure correct edge colors those segments are placed in (a) subpart(s)."));
            for (size_t i = 1; i < colours.size(); ++i)
                addRefLine(colours[i], TMatrix(), fullNames[i]);
        }
        if (p + 1 < colours.size()) {
            addEmptyLine();
            startSubPart(suffixes[p + 1]);
        }
    }
    logIf(log, logLevelInfo, "Done, generated %i lines.", int(pending_.size()));
}
