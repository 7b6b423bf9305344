#include "generated/spring/TSpringGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "foundation/TLogManager.h"
#include "generated/TGenPolySet.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLocationKind.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"
#include "ldraw/model/TPovExportVisitor.h"
#include "ldraw/model/TSubFileStats.h"
#include "render/TRenderMesh.h"
#include "render/TSubFileRenderPrep.h"

namespace {

std::string springF2(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", std::isfinite(v) ? v : 0.0);
    return buf;
}

// The coil between two points, the start group's first.
void prepareSpringCoil(TSpring& coil, TLogSink* log, const TSpringSettings& settings,
                       const std::vector<TSpringSectionMetaLine*>& sections,
                       const std::vector<TSpringPointMetaLine*>& points) {
    const bool swap = points[0]->group == gegEnd;
    coil.prepare(log, settings, sections, swap ? *points[1] : *points[0], swap ? *points[0] : *points[1]);
}

// The index of the first of the meta lines in list with the group; -1 without one.
template <class Meta>
int springIndexOfGroup(const std::vector<TLDLineBase*>& list, int group) {
    for (size_t i = 0; i < list.size(); ++i)
        if (static_cast<const Meta*>(list[i])->group == group)
            return int(i);
    return -1;
}

}  // namespace

TSpringGenerator::TSpringGenerator(TLDSubFile* owner, TLDLineBase* generatedLine)
    : TCapPartGenerator(owner, generatedLine) {}

TSpringGenerator::~TSpringGenerator() = default;

std::unique_ptr<TContentMetaLine> TSpringGenerator::createSettingsMeta() {
    auto line = std::make_unique<TSpringGenMetaLine>(owner ? owner->file() : nullptr, TString(), owner);
    line->contentType = ckSpring;
    return line;
}

bool TSpringGenerator::ownsSettings(const TContentMetaLine& line) const {
    return dynamic_cast<const TSpringGenMetaLine*>(&line) != nullptr;
}

bool TSpringGenerator::addContentLine(std::unique_ptr<TLDLineBase>& line, const TLDLineBase* source,
                                      TLDInsertPos& pos, bool append, std::vector<TLDLineBase*>* added,
                                      bool& handled) {
    (void)source;
    handled = true;
    if (!line)
        return false;
    if (!append)
        return placeContentLine(line, 0, pos, false, added);
    // The line is not placed yet: a used group is one of the other lines.
    const int id = line->getMetaID();
    auto otherGroupWhenUsed = [&](int& group, bool used) {
        if (!used)
            return;
        group = group == gegStart ? gegEnd : gegStart;
        line->clearText();
    };
    if (id == metaSpringPoint) {
        int& group = static_cast<TSpringPointMetaLine*>(line.get())->group;
        otherGroupWhenUsed(group, findPointByGroup(group) >= 0);
    } else if (id == metaSpringAnchor) {
        int& group = static_cast<TSpringAnchorMetaLine*>(line.get())->group;
        otherGroupWhenUsed(group, findAnchorByGroup(group) >= 0);
    }
    return placeContentLine(line, handlesKind(id) ? 2 : 1, pos, true, added);
}

bool TSpringGenerator::checkTemplateUsage(const TLDSubFile* part, TString* reason) const {
    return templateAllowed(part, reason, "Template usage is not supported inside a spring part.");
}

bool TSpringGenerator::createCapMeta(TLDSubFile* part, const TMatrix* placement, TLDrawColor* colour,
                                     TLDInsertPos& pos, bool afterCaps, std::vector<TLDLineBase*>& out) {
    if (!owner || !owner->file() || !part)
        return false;
    auto cap = std::make_unique<TSpringCapMetaLine>(owner->file(), TString(), owner);
    cap->group = gegStart;
    if (placement)
        cap->setMatrix(*placement);
    cap->setColor(colour, true);
    cap->partRef.setSubFile(part, true);
    cap->clearText();
    if (!insertCapMeta(std::move(cap), pos, afterCaps, out))
        return false;
    owner->changed(true, true);
    return true;
}

TSpringGenMetaLine* TSpringGenerator::springSettings() const {
    return dynamic_cast<TSpringGenMetaLine*>(findSettingsMeta());
}

TSpringSettings TSpringGenerator::currentSettings() const {
    const TSpringGenMetaLine* meta = springSettings();
    return meta ? meta->settings : TSpringSettings();
}

// ---------------------------------------------------------------- metas

void TSpringGenerator::resetCounts() {
    points.clear();
    sections.clear();
    caps.clear();
    anchors.clear();
}

void TSpringGenerator::collectMetas() {
    int index = -1;
    TLDLineBase* line = nullptr;
    while (nextContentMeta(index, line)) {
        switch (line->getMetaID()) {
        case metaSpringPoint: collectPointMeta(line, points, "spring point"); break;
        case metaSpringSection: collectMeta(line, sections); break;
        case metaSpringCap: collectMeta(line, caps); break;
        case metaSpringAnchor: collectMeta(line, anchors); break;
        default: break;
        }
    }
}

void TSpringGenerator::indexPoints() {
    numberMetas(points);
    numberMetas(sections);
    numberMetas(caps);
    numberMetas(anchors);
}

void TSpringGenerator::fixUpMetas(TLogSink* log, bool fileLineNumbers) {
    recollect();
    keepFirstTwo(points, "Only 2 points are allowed, This line will be removed.", log, fileLineNumbers);
    keepFirstTwo(anchors, "Only 2 anchors are allowed, This line will be removed.", log, fileLineNumbers);
    separateEndGroups(points, "point", genEndGroupKeys, log, fileLineNumbers);
    separateEndGroups(anchors, "anchor", genEndGroupKeys, log, fileLineNumbers);
}

bool TSpringGenerator::collectEndGroupLines(int kinds[2], std::vector<TLDLineBase*> lines[2]) {
    kinds[0] = gakSpringStart;
    kinds[1] = gakSpringEnd;
    lines[0].clear();
    lines[1].clear();
    // From the lines, not the lists: a loading worker may be collecting those right now.
    const TSpringLines own = readLines(std::numeric_limits<size_t>::max());
    if (own.points.size() < 2)
        return true;
    for (int end = 0; end < 2; ++end) {
        const int group = end == 0 ? gegStart : gegEnd;
        if (own.anchors[group])
            lines[end].push_back(own.anchors[group]);
        for (TSpringCapMetaLine* cap : own.caps)
            if (cap->group == group)
                lines[end].push_back(cap);
        for (TSpringPointMetaLine* p : own.points)
            if (p->group == group) {
                lines[end].push_back(p);
                break;
            }
    }
    return true;
}

// From the lines, not the lists: a loading worker may be collecting those right now.
int TSpringGenerator::findPointByGroup(int group) const {
    return springIndexOfGroup<TSpringPointMetaLine>(contentLines(metaSpringPoint), group);
}

int TSpringGenerator::findAnchorByGroup(int group) const {
    return springIndexOfGroup<TSpringAnchorMetaLine>(contentLines(metaSpringAnchor), group);
}

void TSpringGenerator::getCapCounts(int& capCount, int& partCount) const {
    const std::vector<TLDLineBase*> list = contentLines(metaSpringCap);
    capCount = int(list.size());
    std::vector<const TLDSubFile*> parts;
    for (const TLDLineBase* cap : list) {
        const TLDSubFile* part = cap->getRefSubFile();
        if (part && std::find(parts.begin(), parts.end(), part) == parts.end())
            parts.push_back(part);
    }
    partCount = int(parts.size());
}

bool TSpringGenerator::usesSubPart() const {
    const TSpringSettings s = currentSettings();
    return s.wCol != 16 || (!caps.empty() && s.sepMesh);
}

void TSpringGenerator::addInfoText(TString& out) {
    if (!owner || owner->loadState() != lsReady)
        return;
    const double l = 2 * spring.wireRadius + spring.length;
    out += TString("Spring length=") + TUnitValue(l, unitLdu).toText(unitLdu, 2, true, true, true);
}

void TSpringGenerator::collectExportDeps(TSubFileStats& counters, TSubFileStatsWalk& walk, bool bothLists,
                                         const TMatrix& placement, TLDrawColor* colour) const {
    walk.addPart(counters, owner, bothLists);
    walk.addColour(counters, statsColour(currentSettings().wCol, colour), bothLists);
    owner->addPlacedBounds(walk.box, placement);
}

TSpringGenerator::TSpringLines TSpringGenerator::readLines(size_t maxPoints) const {
    TSpringLines out;
    int index = -1;
    TLDLineBase* line = nullptr;
    while (nextContentMeta(index, line)) {
        switch (line->getMetaID()) {
        case metaSpringPoint:
            if (auto* p = dynamic_cast<TSpringPointMetaLine*>(line))
                if (out.points.size() < maxPoints && finitePosition(p->posOri.pos()))
                    out.points.push_back(p);
            break;
        case metaSpringSection:
            if (auto* sec = dynamic_cast<TSpringSectionMetaLine*>(line))
                out.sections.push_back(sec);
            break;
        case metaSpringCap:
            if (auto* cap = dynamic_cast<TSpringCapMetaLine*>(line))
                out.caps.push_back(cap);
            break;
        case metaSpringAnchor:
            if (auto* a = dynamic_cast<TSpringAnchorMetaLine*>(line))
                if (a->group >= gegStart && a->group <= gegEnd && !out.anchors[a->group])
                    out.anchors[a->group] = a;
            break;
        default: break;
        }
    }
    return out;
}

bool TSpringGenerator::getInfoFacts(TGenInfoFacts& out) const {
    const TSpringLines own = readLines();
    const std::vector<TSpringPointMetaLine*>& pts = own.points;
    const std::vector<TSpringSectionMetaLine*>& secs = own.sections;
    out = TGenInfoFacts();
    getCapCounts(out.caps, out.capParts);
    out.sections = int(secs.size());
    TSpring local;
    if (pts.size() == 2) {
        prepareSpringCoil(local, nullptr, currentSettings(), secs, pts);
    } else {
        local.reset(currentSettings());
    }
    for (const TSpringSectionMetaLine* sec : secs)
        out.windings += sec->windingCnt;
    out.pointDistance = local.pointDistance;
    out.usedLength = 2 * local.wireRadius + local.length;
    out.width = local.outerDiameter + 2 * local.wireRadius;
    return true;
}

TLDLineBase* TSpringGenerator::contentMetaAt(const TPoint3& point) const {
    const TSpringLines own = readLines();
    if (TLDLineBase* section = sectionAt(point, own.points, own.sections))
        return section;
    // A cap: the point inside the box of the part's mesh the preparation made, placed by the cap.
    for (TSpringCapMetaLine* cap : own.caps) {
        const std::shared_ptr<const TRenderMesh> capMesh = partMeshes_.made(cap->getRefSubFile());
        if (!capMesh || !cap->getMatrix())
            continue;
        const TBoundBox& box = capMesh->bounds();
        if (!box.valid)
            continue;
        TMatrix toPart = *cap->getMatrix();
        toPart.invert();
        TPoint3 q = point;
        q.transform(toPart);
        const TVec3 lo = box.extMin(), hi = box.extMax();
        const double slack = 0.5;
        if (q.x >= lo.x - slack && q.x <= hi.x + slack && q.y >= lo.y - slack && q.y <= hi.y + slack &&
            q.z >= lo.z - slack && q.z <= hi.z + slack)
            return cap;
    }
    return nullptr;
}

bool TSpringGenerator::metaInVolume(const TLDLineBase& meta, TLDVolumeTest& volume, bool handles,
                                    bool& handled) const {
    handled = false;
    if (meta.getSubFile() != owner || meta.getTextState() != tsParsed)
        return false;
    const int id = meta.getMetaID();
    if (id == metaSpringPoint || id == metaSpringAnchor) {
        handled = true;
        return handles && crossInVolume(meta, volume);
    }
    if (id != metaSpringSection)
        return false;
    handled = true;
    // A local coil: a worker may be preparing the spring from the generator's own.
    const TSpringLines own = readLines();
    const std::vector<TSpringSectionMetaLine*>& secs = own.sections;
    const auto at = std::find(secs.begin(), secs.end(), &meta);
    if (own.points.size() != 2 || at == secs.end())
        return false;
    TSpring local;
    prepareSpringCoil(local, nullptr, currentSettings(), secs, own.points);
    std::vector<std::unique_ptr<TRenderMesh>> meshes;
    const TRenderMeshSettings settings;
    if (!local.valid ||
        !local.buildSectionMeshes([&] { return std::make_unique<TRenderMesh>(owner, true, true, settings); }, meshes,
                                  nullptr))
        return false;
    const size_t k = size_t(at - secs.begin());
    return k < meshes.size() && meshInVolume(*meshes[k], volume);
}

TLDLineBase* TSpringGenerator::sectionAt(const TPoint3& point, const std::vector<TSpringPointMetaLine*>& pts,
                                         const std::vector<TSpringSectionMetaLine*>& secs) const {
    if (pts.size() != 2 || secs.empty())
        return nullptr;
    TSpring local;
    prepareSpringCoil(local, nullptr, currentSettings(), secs, pts);
    if (!local.valid || local.sectionLengths.size() != local.sections.size())
        return nullptr;
    TMatrix toSpring = local.matrix;
    toSpring.invert();
    TPoint3 q = point;
    q.transform(toSpring);
    const double slack = 0.5, w = local.wireRadius;
    const double coilRadius = local.settings.cDiaLdu() / 2 + w;
    const double radial = std::hypot(q.x, q.z);
    if (radial > coilRadius + w + slack || radial < coilRadius - w - slack)
        return nullptr;
    // Heights run from the first wire centre (at the wire's radius) along the sections.
    double h = q.y - w;
    if (h < -w - slack)
        return nullptr;
    for (size_t i = 0; i < local.sections.size(); ++i) {
        const double len = local.sectionLengths[i];
        if (h <= len || i + 1 == local.sections.size())
            return h <= len + w + slack ? local.sections[i] : nullptr;
        h -= len;
    }
    return nullptr;
}

// ---------------------------------------------------------------- building

bool TSpringGenerator::prepSpring(TLogSink* log) {
    recollect();
    if (points.size() < 2) {
        // Nothing of an earlier preparation stays: the header and the info text read these.
        spring.reset(currentSettings());
        logIf(log, logLevelWarning, "Can not generate spring, exactly two springPoint meta lines are needed.");
        return false;
    }
    prepareSpringCoil(spring, log, currentSettings(), sections, points);
    return true;
}

bool TSpringGenerator::renderPrep(TSubFileRenderData& data, const TRenderMeshSettings& settings, TLogSink* log) {
    preppedEdits_.store(edits_.load());
    meshSettings_ = std::make_unique<TRenderMeshSettings>(settings);
    const bool ok = prepSpring(log);
    TRenderMeshSettings gather = settings;
    gather.vertexProcessingMode = vpmNone;
    auto mesh = std::make_unique<TRenderMesh>(owner, true, true, gather);
    if (!mesh->beginPrep(0, 0, 0, 0, false, nullptr)) {
        data.mesh.reset();
        return false;
    }
    std::vector<std::shared_ptr<const TRenderMesh>> kept;  // alive until the mesh is finished
    const bool certified = partMeshes_.addCaps(*mesh, caps, TRenderMeshSettings(), log, kept);
    std::unique_ptr<TRenderMesh> coil, placeHolder;
    if (ok) {
        bool built = false;
        if (spring.valid) {
            coil = std::make_unique<TRenderMesh>(owner, true, true, settings);
            built = spring.buildRenderMesh(*coil, log);
            if (built)
                mesh->addInstance(coil.get(), TMatrix(), genColourObject(spring.settings.wCol), false);
        }
        if (!built) {
            // The line between the points stands for a spring that can not be built.
            placeHolder = std::make_unique<TRenderMesh>(owner, true, true, settings);
            if (TSpring::buildPlaceHolderMesh(*placeHolder, points[0]->posOri.pos(), points[1]->posOri.pos()))
                mesh->addInstance(placeHolder.get(), TMatrix(), nullptr, false);
        }
    }
    mesh->setCullingAllowed(certified);
    const bool finished = mesh->finishPrep();
    data.mesh = std::move(mesh);
    return finished;
}

bool TSpringGenerator::exportMeshes(TPovExportVisitor& exporter) {
    prepareForExport();
    for (TSpringCapMetaLine* cap : caps)
        visitPlacedPart(exporter, cap);
    const TRenderMeshSettings settings = meshSettings_ ? *meshSettings_ : TRenderMeshSettings();
    std::vector<std::unique_ptr<TRenderMesh>> meshes;
    if (!spring.buildSectionMeshes([&] { return std::make_unique<TRenderMesh>(owner, true, true, settings); }, meshes,
                                   nullptr))
        return true;
    const bool inherit = spring.settings.wCol == 16;
    for (size_t i = 0; i < meshes.size() && i < spring.sections.size(); ++i) {
        TSpringSectionMetaLine* section = spring.sections[i];
        TString key;
        section->buildMeshKey(key);
        exporter.addMesh(meshes[i].get(), owner, true);
        exporter.addGeneratedPart(section, meshes[i].get(), key, shownInExport(exporter, *section), inherit);
    }
    return true;
}

void TSpringGenerator::regenerate(TLogSink* log) {
    if (contentDirty || !generatedMeta())
        prepSpring(log);
    TContentGenerator::regenerate(log);
}

// ---------------------------------------------------------------- content

void TSpringGenerator::writeHeaderComments(bool asSubPart) {
    if (asSubPart)
        addComment(TString("This is additional fallback LDraw content for the \"") + owner->subFileName() +
                   TString("\" SPRING configuration."));
    else
        addComment(TString("This is the fallback LDraw content for above SPRING configuration."));
    addComment(TString(" Do not edit, any changes will be lost upon regeneration."));
    const double l = 2 * spring.wireRadius + spring.length;
    double windings = 0;
    for (const TSpringSectionMetaLine* s : sections)
        windings += s->windingCnt;
    addComment(TString((" The spring is approx " + springF2(l * 0.4) + " mm (" + springF2(l) + "), exists out of " +
                        std::to_string(sections.size()) + " section(s) and uses " + springF2(windings) + " windings.")
                           .c_str()));
    if (!spring.valid || std::fabs(l - spring.pointDistance) >= 0.01)
        addComment(TString((" warning: the spring does not fit in the available space of " +
                            springF2(spring.pointDistance * 0.4) + " mm (" + springF2(spring.pointDistance) +
                            ") due to configuration induced constrains.")
                               .c_str()));
    addEmptyLine();
    addComment(TString("Some general hints about the document."));
    appendText(TString("0 UNOFFICIAL PART"));
    appendText(TString("0 BFC CERTIFY CCW"));
    addEmptyLine();
}

void TSpringGenerator::generateLines(TLogSink* log) {
    logIf(log, logLevelProgress, "Generating LDraw lines for spring.");
    if (points.size() < 2)
        spring.reset(currentSettings());
    writeHeaderComments(false);
    std::vector<TCredit> credits;
    for (TSpringCapMetaLine* cap : caps) {
        TLDSubFile* s = cap->getRefSubFile();
        if (!s)
            continue;
        bool known = false;
        for (const TCredit& c : credits)
            known = known || c.subFile == s;
        if (!known)
            credits.push_back({s, cap->partRef.writtenName()});
    }
    addCredits(credits);
    TGenPolySet poly;
    for (int group = gegStart; group <= gegEnd; ++group) {
        bool any = false;
        for (TSpringCapMetaLine* cap : caps) {
            if (cap->group != group)
                continue;
            const TString name = cap->partRef.writtenName();
            if (name.isEmpty())
                continue;
            if (!any)
                addComment(TString(group == gegStart ? "Start cap reference(s)" : "End cap reference(s)"));
            any = true;
            poly.clear();
            bool certified = true;
            poly.addRef(cap->colorCode(), *cap->getMatrix(), cap->getRefSubFile(), name, certified, cap->inlineRef,
                        false);
            for (size_t r = 0; r < poly.subfiles.size(); ++r)
                addRefLine(poly.colours[r], poly.matrices[r], poly.names[r], poly.inverts[r]);
        }
        if (any)
            addEmptyLine();
    }
    spring.writeMesh(*this, usesSubPart(), log);
    logIf(log, logLevelInfo, "Done, generated %i lines.", int(pending_.size()));
}
