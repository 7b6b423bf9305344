/*
 * Draws a frame from render lists in fixed-function OpenGL: opaque faces, placeholders and meta
 * items, then edge lines, a nested working part, snap lines and last the sorted transparent faces.
 * render brings the lists up to date and draws them; prepareFrame does the updating and buffer
 * building ahead of time for renderPrepared, which draws without refreshing. Either may draw the
 * frame twice, as a still and a moving layer. layer_, nested_ and drawingNested_ steer the passes,
 * so they are set before renderLists runs and put back after it.
 */
#include "render/gl/TRenderListPainter.h"

#include <GL/glew.h>

#include <mutex>
#include <type_traits>

#include "foundation/gl/TGLDrawSink.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/meta/TMarkerMetaLine.h"
#include "ldraw/model/TLDLineBase.h"
#include "render/TConLineCull.h"
#include "render/TRenderColors.h"
#include "render/TRenderLists.h"
#include "render/TRenderMesh.h"
#include "render/TSubFileBounds.h"
#include "render/TSubFileDrawWalk.h"
#include "render/gl/TGLRenderer.h"
#include "render/gl/TLineBufferLayout.h"
#include "render/gl/TMarkerGL.h"
#include "render/gl/TPathHandleGL.h"
#include "render/gl/TRenderMeshGL.h"

namespace {

void loadMatrix(const TMatrix& m) { glLoadMatrixd(&m.m[0][0]); }

}  // namespace

// What the passes read of the lists.
namespace drawlists {

int groupCount(const TLDSubFileRenderHelper& helper, int kind) { return helper.groupCount(TRenderListKind(kind)); }
const std::vector<TRenderListItem*>& groupItems(TLDSubFileRenderHelper& helper, int kind, int g) {
    return helper.group(TRenderListKind(kind), g).items;
}
int transparentCount(const TLDSubFileRenderHelper& helper) { return helper.sortedCount(); }
const TRenderListItem* transparentAt(const TLDSubFileRenderHelper& helper, int i) { return helper.sortedItem(i); }
int placeholderKind(const TRenderListItem& item) { return item.placeholder ? int(item.placeholder->kind) : -1; }
// The hot part (and every member of its group) shows in the hot colour; selected items in the
// selection colour when the selection is shown by edges.
int highlight(const TLDSubFileRenderHelper& helper, const TRenderListItem& item) {
    // The answer is -1 for hot, 1 for selected and 0 for no highlight. A selected item also gives
    // 0 when the selection is shown by boxes instead of edges.
    const TRenderListOptions& o = helper.options();
    const int state = helper.highlightOf(item);
    if (state < 0)
        return -1;
    return o.showSelection && o.selByEdges && state > 0 ? 1 : 0;
}

}  // namespace drawlists

TRenderPassOptions passOptionsFrom(const TLDrawSettings& s, bool editorView, const TGLRenderer& renderer) {
    // Edge modes: 0 disabled, 1 enabled, 2 part bin only, 3 editor only.
    const int sideValue = editorView ? 3 : 2;
    TRenderPassOptions o;
    o.useVbo = renderer.vboInUse();
    o.alphaTransparency = s.transparencyMethod == 1;
    o.doTwoSidedTrans = s.doTwoSidedTrans;
    // With drawEdges at 2 the part bin (sideValue 2) draws edges and an editing view (sideValue 3)
    // does not; 1 holds for both.
    o.drawEdges = s.drawEdges == 1 || s.drawEdges == sideValue;
    // Conditional lines depend on the edges: with the edges off they are off too, whatever their
    // own setting.
    o.drawConEdges = o.drawEdges && (s.drawConEdges == 1 || s.drawConEdges == sideValue);
    // A method this renderer cannot offer is replaced by conLineAlways, which drawLines handles
    // without a shader.
    o.conLineMethod = renderer.conLineMethodAvailable(s.conEdgesRenderMethod) ? s.conEdgesRenderMethod : conLineAlways;
    o.useLighting = s.useLighting;
    o.useBFC = s.useBFC;
    o.smoothEdges = s.aaKind == aaSmoothEdges && o.drawEdges;
    o.msaa = s.aaKind == aaMsaa;
    o.useStaticEdgeCol = s.useStaticEdgeCol;
    o.staticEdgeCol = s.staticEdgeCol;
    return o;
}

// ---------------------------------------------------------------- colour target

int TGLColorTarget::currentMaterial() const { return renderer_.currentMaterial(); }
void TGLColorTarget::applyMaterial(int glMaterial) { renderer_.applyMaterial(glMaterial); }
// A kind below 0 or from materialKindCount up has no entry in the settings table and gets the
// neutral factor 1.
float TGLColorTarget::colorMultiplier(int glMaterial) const {
    if (glMaterial < 0 || glMaterial >= materialKindCount)
        return 1.0f;
    return renderer_.settings().materials[glMaterial].colorMul;
}
void TGLColorTarget::setColor3(float red, float green, float blue) { glColor3f(red, green, blue); }
void TGLColorTarget::setColor4(float red, float green, float blue, float alpha) { glColor4f(red, green, blue, alpha); }

// ---------------------------------------------------------------- painter

TRenderListPainter::TRenderListPainter(TGLRenderer& renderer) : renderer_(renderer), colorTarget_(renderer) {
    defaultColor_.setCode(0x2A0A0A0);
}

TRenderListPainter::~TRenderListPainter() = default;

// Deletes the fence and the placeholders' lists, so the context must still be current. The
// placeholder objects themselves stay.
void TRenderListPainter::releaseGL() {
    dropFence();
    for (auto& p : placeholders_)
        if (p)
            p->releaseList();
}

void TRenderListPainter::setLighting(bool on) { renderer_.setCap(TGLCap::lighting, on); }
void TRenderListPainter::setStipple(bool on) { renderer_.setCap(TGLCap::polygonStipple, on); }
void TRenderListPainter::setBlend(bool on) { renderer_.setCap(TGLCap::blend, on); }
void TRenderListPainter::setTexture2D(bool on) { renderer_.setCap(TGLCap::texture2D, on); }
void TRenderListPainter::setVertexArray(bool on) { renderer_.setClientArray(TGLClientArray::vertex, on); }
void TRenderListPainter::setNormalArray(bool on) { renderer_.setClientArray(TGLClientArray::normal, on); }
void TRenderListPainter::setColorArray(bool on) { renderer_.setClientArray(TGLClientArray::color, on); }
void TRenderListPainter::setTexCoordArray(bool on) { renderer_.setClientArray(TGLClientArray::texCoord, on); }

void TRenderListPainter::setTwoSided(bool on) { renderer_.setTwoSideLighting(on); }

void TRenderListPainter::setTexEnv(int mode) { renderer_.setTexEnvMode(mode); }

// Builds the mesh's polygon buffers when they are not ready. A build that did not reach mbsReady
// is tried again at the next call, and the answer is true either way; the callers here do not look
// at it.
bool TRenderListPainter::preparePolygons(TRenderMesh& mesh) {
    if (mesh.glData().polyBufferState != mbsReady)
        prepPolygonBuffers(mesh, options_.useVbo);
    return true;
}

// The line data depend on the conditional line method, so a change of method builds them again. A
// failed build is not repeated for the method recorded with it, which spares a hopeless attempt in
// each frame; another method gets a new try. False means the mesh has no line data to draw.
bool TRenderListPainter::prepareLines(TRenderMesh& mesh) {
    TRenderMeshBuffers& b = mesh.glData();
    if (b.lineBufferState == mbsFailed && b.lineMethod == options_.conLineMethod)
        return false;
    if (b.lineBufferState != mbsReady || b.lineMethod != options_.conLineMethod)
        return prepLineBuffers(mesh, options_.conLineMethod, options_.useVbo, nullptr);
    return true;
}

// Counts what was handed to OpenGL and flushes once flushIndices_ indices have piled up. The
// excess is not carried over: were the limit 1000, a batch of 300 on top of 900 would flush at
// 1200 and the count would start again from 0. An empty batch adds no draw calls.
void TRenderListPainter::submitted(int32_t indices, int calls) {
    // Measured on llvmpipe: peak memory of the Falcon's frame 246 -> 181 MB, time unchanged.
    if (indices > 0)
        drawCalls_ += calls;
    pendingIndices_ += indices;
    if (pendingIndices_ < flushIndices_)
        return;
    pendingIndices_ = 0;
    // GLEW loads glFenceSync as a function pointer, null where the driver has no fences; then only
    // the flush remains.
    if (throttled_ && glFenceSync) {
        // At most one batch queued behind the one being built.
        if (fence_) {
            // Waits for the fence set at the previous flush, for at most 60 seconds, as the
            // timeout is in nanoseconds. The result is not looked at, so drawing also goes on
            // after a timeout.
            glClientWaitSync(fence_, GL_SYNC_FLUSH_COMMANDS_BIT, 60000000000ull);
            glDeleteSync(fence_);
        }
        fence_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    }
    glFlush();
}

// Clears the pointer along with the fence, so that the next flush does not wait on a deleted one.
void TRenderListPainter::dropFence() {
    if (fence_)
        glDeleteSync(fence_);
    fence_ = nullptr;
}

// The group's own colour wins, then the item's, then defaultColor_, so the answer is never null.
// drawFaces compares these pointers to find neighbouring groups of one colour.
const TLDrawColor* TRenderListPainter::colorOf(const TRenderMeshGroup& group, const TLDrawColor* itemColor) const {
    if (group.color.color)
        return group.color.color;
    return itemColor ? itemColor : &defaultColor_;
}

// One run over a set of lists: the top level or, with drawingNested_ set, the working part inside
// it. The projection must be loaded already. Opaque faces go first, so that their depth hides the
// lines and transparent faces behind them. The model view is pushed here and popped at both exits,
// which lets the passes overwrite it item by item.
template <class L>
void TRenderListPainter::renderLists(L& list, const TRenderPassOptions& options) {
    options_ = options;
    deleteOrphanedBuffers();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    renderer_.setWireframe(false);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Instance and view matrices may scale: lighting needs unit normals.
    glEnable(GL_NORMALIZE);
    if (options_.msaa)
        glEnable(GL_MULTISAMPLE);
    currentTexture_ = 0;
    // The conditional line tests are set going ahead of the faces; drawLines asks for their
    // results later in the run.
    startConLineTests(list);
    if (drawlists::groupCount(list, rlFaces) > 0)
        drawFaces(list, false);
    if (drawlists::groupCount(list, rlTexturedFaces) > 0)
        drawFaces(list, true);
    if (!list.placeholderItems().empty())
        drawPlaceholders(list);
    if (!list.metaItems().empty())
        drawMetaItems(list);
    // The callback comes between the faces and the edges, and only for the top level; the nested
    // run must not call it a second time.
    if (afterFaces_ && !drawingNested_)
        afterFaces_();
    // This state serves both kinds of line. drawLines counts on it and itself changes only shader,
    // matrix, colour and width.
    if (options_.drawEdges) {
        glLineWidth(1);
        setStipple(false);
        setNormalArray(false);
        setColorArray(false);
        setTwoSided(false);
        setLighting(false);
        setVertexArray(true);
        setBlend(options_.smoothEdges);
        if (options_.smoothEdges)
            glEnable(GL_LINE_SMOOTH);
        if (drawlists::groupCount(list, rlEdges) > 0)
            drawLines(list, rlEdges);
        if (options_.drawConEdges && drawlists::groupCount(list, rlConEdges) > 0)
            drawLines(list, rlConEdges);
        if (options_.smoothEdges) {
            glDisable(GL_LINE_SMOOTH);
            setBlend(false);
        }
        glLineWidth(1);
    }
    // drawNested below runs renderLists again, which begins the same culler anew, so this run's
    // jobs are finished first.
    if (conLineCuller_)
        conLineCuller_->finish();
    // Only a TLDSubFileRenderHelper can be the parent of a nested part; for another list type this
    // block is not compiled.
    if constexpr (std::is_same_v<L, TLDSubFileRenderHelper>) {
        if (nested_ && !drawingNested_ && layer_ != TFrameLayer::still) {
            drawNested(*nested_, list);
            options_ = options;
            // The nested run switched the polygon offset off at its exit, while the transparent
            // faces still to come need it on.
            glEnable(GL_POLYGON_OFFSET_FILL);
            // Makes the sort ahead of the transparent pass run again, with the nested part handed
            // to it.
            list.setNeedSort();
        }
    }
    if (drawingNested_) {
        // Snap points and the transparent faces are the top level's.
        glDisable(GL_POLYGON_OFFSET_FILL);
        glPopMatrix();
        return;
    }
    // Snap lines only in whole frames (no picture is kept while they show).
    const bool snapLines = options_.showSnapInfo && !list.options().collectMode && layer_ == TFrameLayer::whole;
    if (snapLines && !list.metaItems().empty())
        drawSnapMetas(list);
    if (snapLines && drawlists::groupCount(list, rlEdges) > 0)
        drawSnapInfos(list);
    if constexpr (std::is_same_v<L, TLDSubFileRenderHelper>) {
        if (options_.alphaTransparency && list.needSort())
            list.sortTransparent(nested_);
    }
    if (options_.alphaTransparency && drawlists::transparentCount(list) > 0 && layer_ != TFrameLayer::still)
        drawTransparent(list);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // Goes back to material 0, so that what is drawn after the lists does not inherit the last
    // colour's material.
    if (renderer_.currentMaterial() != 0)
        renderer_.applyMaterial(0);
    glPopMatrix();
}

// The items of a group share the first item's mesh, so untextured arrays are bound once and then
// only matrix and colours change; textured items bind theirs anew each time. A transparent polygon
// group is left to drawTransparent when alphaTransparency is on and stippled here when it is off.
// A ghosted item is stippled here in both cases, whatever its colours.
template <class L>
void TRenderListPainter::drawFaces(L& list, bool textured) {
    setVertexArray(true);
    setNormalArray(true);
    setColorArray(false);
    setLighting(options_.useLighting);
    if (textured) {
        setTexCoordArray(true);
        setTexture2D(true);
        setTexEnv(GL_DECAL);
    }
    const int kind = textured ? rlTexturedFaces : rlFaces;
    for (int g = 0; g < drawlists::groupCount(list, kind); ++g) {
        const auto& items = drawlists::groupItems(list, kind, g);
        if (items.empty())
            continue;
        TRenderMesh& mesh = const_cast<TRenderMesh&>(*items.front()->mesh);
        const int32_t* base = nullptr;
        bool bound = false;
        for (auto* item : items) {
            if (!item->visible || !accepts(*item))
                continue;
            loadMatrix(item->finalMatrix);
            // Done at the first item that is really drawn, so a group with nothing to show neither
            // builds nor binds buffers.
            if (!bound || textured) {
                preparePolygons(mesh);
                base = bindPolygonArrays(mesh, textured);
                // Two-sided lighting is dropped only where BFC is in use and the mesh allows
                // culling.
                setTwoSided(!(options_.useBFC && mesh.cullingAllowed()));
                bound = true;
            }
            // With alphaTransparency on, the stipple is settled here for the whole item; with it
            // off, the loop below sets it for each polygon group of an item that is not ghosted.
            if (item->ghosted)
                setStipple(true);
            else if (options_.alphaTransparency)
                setStipple(false);
            const int first = textured ? mesh.texturedStart() : 0;
            const int count = textured ? mesh.texturedPolyGroups() : mesh.untexturedPolyGroups();
            for (int i = first; i < first + count; ++i) {
                const TRenderMeshGroup& mg = *mesh.groups()[size_t(i)];
                const TLDrawColor* color = colorOf(mg, item->color);
                if (!item->ghosted && color->isTransparent()) {
                    if (options_.alphaTransparency)
                        continue;  // the transparent pass draws it
                    setStipple(true);
                } else if (!options_.alphaTransparency && !item->ghosted) {
                    setStipple(false);
                }
                color->glApply(colorTarget_, false, !item->ghosted);
                // The border colour is the shared texture's: set and drawn under the lock.
                std::unique_lock<std::mutex> textureLock;
                if (textured && textureLock_)
                    textureLock = std::unique_lock<std::mutex>(*textureLock_);
                // A group whose texture cannot be bound is drawn in its plain colour; the next
                // group with a texture switches texturing on again.
                if (textured && !bindGroupTexture(mg, currentTexture_, color))
                    setTexture2D(false);
                else if (textured)
                    setTexture2D(true);
                // The next untextured groups in the same colour (a colour's triangles and quads)
                // go with it in one call.
                int last = i + 1;
                int32_t indices = mg.count;
                // Colours are compared by address, so the transparency decided above holds for the
                // added groups too. Groups of 30, 24 and 12 indices in red, red and blue give last
                // = i + 2 and one call of 54 indices; the blue group starts the next round.
                while (!textured && last < first + count &&
                       colorOf(*mesh.groups()[size_t(last)], item->color) == color) {
                    indices += mesh.groups()[size_t(last)]->count;
                    ++last;
                }
                submitted(indices, drawPolygonGroups(mesh, i, last, base));
                // The loop's own increment then continues at last, the first group not yet drawn.
                i = last - 1;
            }
        }
    }
    // Back to OpenGL's default texture environment, with texturing off for the passes that follow.
    if (textured) {
        setTexEnv(GL_MODULATE);
        setTexCoordArray(false);
        setTexture2D(false);
    }
}

// A placeholder object is made when its kind is first drawn and then used for all items of that
// kind. Kinds outside 0 to 4 are passed over, which also keeps the -1 of an item without a
// placeholder from indexing the array. Inside a nested part they are drawn with -1, the hot state.
template <class L>
void TRenderListPainter::drawPlaceholders(L& list) {
    setStipple(false);
    setLighting(false);
    setVertexArray(false);
    setNormalArray(false);
    setColorArray(false);
    setTwoSided(false);
    for (auto* item : list.placeholderItems()) {
        if (!item->visible || drawlists::placeholderKind(*item) < 0 || drawlists::placeholderKind(*item) >= 5 ||
            !inLayer(*item))
            continue;
        auto& object = placeholders_[drawlists::placeholderKind(*item)];
        if (!object)
            object = std::make_unique<TPlaceholderObject>(drawlists::placeholderKind(*item));
        loadMatrix(item->finalMatrix);
        object->draw(drawingNested_ ? -1 : drawlists::highlight(list, *item));
    }
}

// Draws markers and path handles and passes over the other meta lines. The item's final matrix is
// loaded first because both drawing functions multiply the line's own placement onto it. They also
// switch on the client arrays they need and leave them off again, so the arrays are off throughout
// the loop.
template <class L>
void TRenderListPainter::drawMetaItems(L& list) {
    setStipple(false);
    setVertexArray(false);
    setNormalArray(false);
    setColorArray(false);
    const TRenderListOptions& o = list.options();
    for (auto* item : list.metaItems()) {
        if (!item->visible || !item->metaLine || !inLayer(*item))
            continue;
        auto* marker = dynamic_cast<TMarkerMetaLine*>(item->metaLine);
        if (!marker) {
            if (isPathHandleMeta(*item->metaLine)) {
                loadMatrix(item->finalMatrix);
                // A path handle is told only whether it is selected; unlike a marker it gets no
                // hot state.
                drawPathHandle(renderer_, *item->metaLine, o.showSelection && list.isSelected(*item) ? 1 : 0,
                               pathHandleScratch_);
            }
            continue;
        }
        loadMatrix(item->finalMatrix);
        // A hot marker shows its outline in the hot colour, a selected one in the selection's.
        const int state = list.highlightOf(*item);
        const int highlight = state < 0 ? -1 : o.showSelection && state > 0 ? 1 : 0;
        drawMarker(renderer_, *marker, highlight, markerScratch_);
    }
}

// Code 24 is LDraw's edge colour. With the static edge colour on, lines in that colour or marked
// edgeColor take it, and so does each conditional line. An ordinary edge line of code 4 without
// the mark keeps its own colour.
void TRenderListPainter::applyLineColor(const TRenderMeshGroup& group, const TLDrawColor* itemColor, int kind) {
    const bool edgeColored = group.edgeColor || group.color.code == 24;
    if (options_.useStaticEdgeCol && (kind == rlConEdges || edgeColored)) {
        const TVec4& c = options_.staticEdgeCol;
        glColor4f(c.x, c.y, c.z, c.w);
        return;
    }
    colorOf(group, itemColor)->glApply(colorTarget_, edgeColored, true);
}

// Draws the edge lines or the conditional lines of all groups. Conditional lines go one of three
// ways: to the geometry shader as GL_LINES_ADJACENCY, four vertices a line; through the
// processor's test, after which only the lines kept are drawn; or all of them as plain segments.
// Both shader ways need a program that is ready.
template <class L>
void TRenderListPainter::drawLines(L& list, int kind) {
    GLenum mode = GL_LINES;
    TConLineShaderVer* vertexShader = nullptr;
    TConLineShaderGeo* geometryShader = nullptr;
    if (kind == rlConEdges && options_.conLineMethod == conLineGeometryShader && renderer_.geometryConLineShader() &&
        renderer_.geometryConLineShader()->ready()) {
        geometryShader = renderer_.geometryConLineShader();
        geometryShader->use();
        mode = GL_LINES_ADJACENCY;
    } else if (kind == rlConEdges && options_.conLineMethod == conLineVertexShader && renderer_.vertexConLineShader() &&
               renderer_.vertexConLineShader()->ready()) {
        vertexShader = renderer_.vertexConLineShader();
        vertexShader->begin();
    }
    // The vertex method's lines go through the processor's test (most were started with the
    // frame; an item without a job is tested here).
    if (vertexShader)
        glGetDoublev(GL_PROJECTION_MATRIX, projection_);
    // A method whose program is missing draws the lines as plain segments between their ends.
    const int savedMethod = options_.conLineMethod;
    // prepareLines and the line data it builds go by options_.conLineMethod, so the change is made
    // there and undone after the loop.
    if (kind == rlConEdges && !geometryShader && !vertexShader)
        options_.conLineMethod = conLineAlways;
    for (int g = 0; g < drawlists::groupCount(list, kind); ++g) {
        const auto& items = drawlists::groupItems(list, kind, g);
        if (items.empty())
            continue;
        TRenderMesh& mesh = const_cast<TRenderMesh&>(*items.front()->mesh);
        const int32_t* base = nullptr;
        bool bound = false;
        for (auto* item : items) {
            // A highlighted item shows its lines even when its edges are hidden.
            if (!item->visible || (lineHighlight(list, *item) == 0 && !item->edgesVisible) || !accepts(*item))
                continue;
            if (!bound) {
                if (!prepareLines(mesh))
                    break;  // its line data could not be built: the mesh's lines are not drawn
                base = bindLineArrays(mesh);
                // A null base is normal when the indices lie in a buffer object; without such a
                // buffer there is nothing to draw from.
                if (!base && mesh.glData().lineIndexBuffer == 0)
                    break;
                if (vertexShader)
                    bindConLineAttributes(mesh, vertexShader->attribLocations());
                bound = true;
            }
            loadMatrix(item->finalMatrix);
            const int highlight = lineHighlight(list, *item);
            // A highlighted item has a single colour for all its lines, set once here;
            // applyLineColor is then skipped in the loop, as it would overwrite it.
            if (highlight != 0) {
                glColor4fv(getHighlightColor(highlight));
                glLineWidth(2.5f);
            }
            const int job = vertexShader ? conLineJobOf(*item) : -1;
            const int first = kind == rlEdges ? mesh.lineStart() : mesh.conLineStart();
            const int count = kind == rlEdges ? mesh.lineGroups() : mesh.conLineGroups();
            for (int i = first; i < first + count; ++i) {
                const TRenderMeshGroup& mg = *mesh.groups()[size_t(i)];
                if (highlight == 0)
                    applyLineColor(mg, item->color, kind);
                // drawShownConLines does its own counting and calls submitted itself, so the rest
                // of the loop body must not run for it.
                if (vertexShader) {
                    drawShownConLines(*item, mesh, job, i - first);
                    continue;
                }
                drawLineGroup(mesh, i, base, mode);
                submitted(mg.bufferCount);
                if (kind == rlConEdges)
                    conLinesDrawn_ += mg.primitiveCount;
            }
            if (highlight != 0)
                glLineWidth(1);
        }
    }
    options_.conLineMethod = savedMethod;
    if (geometryShader)
        geometryShader->unuse();
    if (vertexShader)
        vertexShader->end();
}

// Draws the lines of one conditional line group that passed the test. group counts from the mesh's
// conLineStart(), not from its first group. job is the culler's job for the item; a negative one
// means that none was found, and the test is then made here into conLineScratch_, which needs room
// for two indices a line.
void TRenderListPainter::drawShownConLines(const TRenderListItem& item, const TRenderMesh& mesh, int job, int group) {
    const TRenderMeshGroup& mg = *mesh.groups()[size_t(mesh.conLineStart() + group)];
    if (mg.primitiveCount <= 0)
        return;
    TConLineCuller::TKept kept;
    if (job >= 0) {
        kept = conLineCuller_->kept(job, group);
    } else {
        conLineScratch_.resize(size_t(mg.primitiveCount) * 2);
        kept.lines = keepShownConLinesOf(TConLineClip::of(&item.finalMatrix.m[0][0], projection_), mesh, group,
                                         conLineScratch_.data());
        kept.indices = conLineScratch_.data();
    }
    conLinesDrawn_ += kept.lines;
    if (kept.lines <= 0)
        return;
    // When all lines are kept, the mesh's own indices serve unchanged. Their base is null if they
    // lie in a buffer object and the memory address otherwise.
    if (kept.lines == mg.primitiveCount) {
        const TRenderMeshBuffers& b = mesh.glData();
        drawLineGroup(mesh, mesh.conLineStart() + group, b.lineIndexBuffer != 0 ? nullptr : b.lineIndexData, GL_LINES);
    } else {
        // The kept indices lie in client memory, so no element buffer may be bound while they are
        // read: 4 lines kept of 10 are drawn as 8 indices. The mesh's buffer is bound again
        // afterwards because drawLines binds it once for several items.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glDrawElements(GL_LINES, GLsizei(kept.lines) * 2, GL_UNSIGNED_INT, kept.indices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.glData().lineIndexBuffer);
    }
    submitted(kept.lines * 2);
}

// Tests are worth starting only if drawLines will use them: both kinds of edge on, the vertex
// method chosen with its shader ready, and at least one conditional line group.
template <class L>
bool TRenderListPainter::conLineTestsWanted(L& list) const {
    const TConLineShaderVer* shader = renderer_.vertexConLineShader();
    return options_.drawEdges && options_.drawConEdges && options_.conLineMethod == conLineVertexShader && shader &&
           shader->ready() && drawlists::groupCount(list, rlConEdges) > 0;
}

// Gives the culler one job for each item whose conditional lines will be drawn. The cursor and the
// culler are reset even if no tests are wanted, so that conLineJobOf cannot find jobs of an
// earlier run. The culler is created on first need and kept for later frames.
template <class L>
void TRenderListPainter::startConLineTests(L& list) {
    conLineJob_ = 0;
    if (conLineCuller_)
        conLineCuller_->begin();
    if (!conLineTestsWanted(list))
        return;
    if (!conLineCuller_)
        conLineCuller_ = std::make_unique<TConLineCuller>(TConLineCuller::defaultWorkers());
    // The projection is read back from OpenGL, so it must be loaded before the lists are drawn.
    glGetDoublev(GL_PROJECTION_MATRIX, projection_);
    // The items drawLines draws, in its order.
    for (int g = 0; g < drawlists::groupCount(list, rlConEdges); ++g) {
        for (auto* item : drawlists::groupItems(list, rlConEdges, g)) {
            // These are the conditions drawLines uses, plus a check that there are lines to test.
            // An item left out here by mistake would still be drawn, but tested in the middle of
            // the drawing.
            if (!item->mesh || !item->visible || (lineHighlight(list, *item) == 0 && !item->edgesVisible) ||
                !accepts(*item) || item->mesh->conLineGroups() <= 0)
                continue;
            conLineCuller_->add(item, *item->mesh, TConLineClip::of(&item->finalMatrix.m[0][0], projection_));
        }
    }
    conLineCuller_->run();
}

// Finds an item's job by its address, searching from the cursor onwards. As jobs and drawing
// follow the same order, the match is normally the first one looked at. With jobs for A, B and C,
// asking for B answers 1 and moves the cursor to 2; asking for A after that answers -1, and its
// lines are tested on the spot. A miss leaves the cursor where it was.
int TRenderListPainter::conLineJobOf(const TRenderListItem& item) {
    if (!conLineCuller_)
        return -1;
    for (int k = conLineJob_; k < conLineCuller_->jobCount(); ++k)
        if (conLineCuller_->jobKey(k) == &item) {
            conLineJob_ = k + 1;
            return k;
        }
    return -1;
}

// Blends the transparent polygon groups in the order of the sorted list. The layer is not tested
// here: renderLists leaves this pass out of the still layer, so the transparent items of both
// layers are drawn with the moving one, in a single order.
template <class L>
void TRenderListPainter::drawTransparent(L& list) {
    setLighting(options_.useLighting);
    setStipple(false);
    setVertexArray(true);
    setNormalArray(true);
    setColorArray(false);
    setBlend(true);
    // Depth is tested but not written: opaque faces still hide transparent ones, while a
    // transparent face does not block another drawn after it.
    glDepthMask(GL_FALSE);
    bool anyTextured = false;
    const int transparent = drawlists::transparentCount(list);
    // The texture environment is set once for the whole pass, and only if some item has textured
    // polygons.
    for (int t = 0; t < transparent; ++t)
        anyTextured = anyTextured || drawlists::transparentAt(list, t)->mesh->texturedPolyGroups() > 0;
    if (anyTextured)
        setTexEnv(GL_DECAL);
    for (int t = 0; t < transparent; ++t) {
        const auto* item = drawlists::transparentAt(list, t);
        // Ghosted items were already drawn in full, stippled, by drawFaces.
        if (!item->visible || item->ghosted || (filter_ && !filter_->accepts(*item)))
            continue;
        TRenderMesh& mesh = const_cast<TRenderMesh&>(*item->mesh);
        loadMatrix(item->finalMatrix);
        preparePolygons(mesh);
        const bool textured = anyTextured && mesh.texturedPolyGroups() > 0;
        const int32_t* base = bindPolygonArrays(mesh, textured);
        // doTwoSidedTrans keeps both sides lit even for a mesh that allows culling.
        setTwoSided(!(options_.useBFC && !options_.doTwoSidedTrans && mesh.cullingAllowed()));
        if (textured) {
            setTexCoordArray(true);
            for (int i = mesh.texturedStart(); i < mesh.texturedStart() + mesh.texturedPolyGroups(); ++i) {
                const TRenderMeshGroup& mg = *mesh.groups()[size_t(i)];
                const TLDrawColor* color = colorOf(mg, item->color);
                // The opaque groups of the same mesh were drawn by drawFaces; drawing them here
                // too would blend them a second time.
                if (!color->isTransparent())
                    continue;
                color->glApply(colorTarget_, false, true);
                std::unique_lock<std::mutex> textureLock;
                if (textureLock_)
                    textureLock = std::unique_lock<std::mutex>(*textureLock_);
                // Without a texture the group is drawn in its plain colour. The lock taken above
                // lasts to the end of the loop body and so covers the draw call.
                setTexture2D(bindGroupTexture(mg, currentTexture_, color));
                drawPolygonGroup(mesh, i, base);
                submitted(mg.count);
            }
            setTexCoordArray(false);
            setTexture2D(false);
        }
        // The arrays bound for the item serve its untextured groups as well, with texturing off by
        // now.
        for (int i = 0; i < mesh.untexturedPolyGroups(); ++i) {
            const TRenderMeshGroup& mg = *mesh.groups()[size_t(i)];
            const TLDrawColor* color = colorOf(mg, item->color);
            if (!color->isTransparent())
                continue;
            color->glApply(colorTarget_, false, true);
            drawPolygonGroup(mesh, i, base);
            submitted(mg.count);
        }
    }
    // glClear obeys the depth mask, so with the mask left off the depth buffer could not be
    // cleared for the next frame.
    glDepthMask(GL_TRUE);
    if (anyTextured) {
        setTexCoordArray(false);
        setTexture2D(false);
        setTexEnv(GL_MODULATE);
    }
    setBlend(false);
}

// Inside a nested part the single item is not asked: all its lines count as selected (1) when the
// selection is shown by edges, and as plain (0) otherwise. At the top level the item's own state
// decides.
template <class L, class I>
int TRenderListPainter::lineHighlight(L& list, const I& item) const {
    if (!drawingNested_)
        return drawlists::highlight(list, item);
    const TRenderListOptions& o = list.options();
    return o.selByEdges && o.showSelection ? 1 : 0;
}

// A whole frame and a nested part take each item. Otherwise the still layer takes items with moved
// unset and the moving layer those with it set, so an item falls into exactly one of the two.
bool TRenderListPainter::inLayer(const TRenderListItem& item) const {
    return layer_ == TFrameLayer::whole || drawingNested_ || item.moved == (layer_ == TFrameLayer::moving);
}

// Does a frame's work short of drawing: brings the lists up to date, then builds polygon buffers,
// line buffers and textures. The order matters, as the instances are placed from refreshed lists
// and the sort comes after the placing. It calls OpenGL, so a context must be current. The answer
// is that of refresh: whether the lists are complete.
bool TRenderListPainter::prepareFrame(TLDSubFileRenderHelper& helper, const TRenderPassOptions& options) {
    const bool complete = helper.refresh();
    if (helper.needTransform())
        helper.updateInstances();
    if (helper.needSort())
        helper.sortTransparent(nullptr);
    options_ = options;
    deleteOrphanedBuffers();
    auto preparePolygonsAndTextures = [this](TRenderMesh& mesh) {
        preparePolygons(mesh);
        for (int i = mesh.texturedStart(); i < mesh.texturedStart() + mesh.texturedPolyGroups(); ++i)
            bindGroupTexture(*mesh.groups()[size_t(i)], currentTexture_, nullptr);
    };
    for (const int kind : {rlFaces, rlTexturedFaces, rlEdges, rlConEdges}) {
        for (int g = 0; g < helper.groupCount(TRenderListKind(kind)); ++g) {
            const auto& items = helper.group(TRenderListKind(kind), g).items;
            if (items.empty() || !items.front()->mesh)
                continue;
            // One mesh stands for its whole group, as in the drawing passes.
            TRenderMesh& mesh = *items.front()->mesh;
            if (kind == rlFaces || kind == rlTexturedFaces)
                preparePolygonsAndTextures(mesh);
            else if (options_.drawEdges)
                prepareLines(mesh);
        }
    }
    // The sorted transparent items are a list of their own, so their meshes are gone through as
    // well. One already prepared above is not built again.
    for (int t = 0; t < helper.sortedCount(); ++t)
        if (TRenderMesh* mesh = helper.sortedItem(t)->mesh)
            preparePolygonsAndTextures(*mesh);
    // The bound texture and the remembered one are reset together; if they differed, a later bind
    // could be wrongly skipped or made.
    glBindTexture(GL_TEXTURE_2D, 0);
    currentTexture_ = 0;
    return complete;
}

// A frame is split in two when previewSelMove() holds or a preview part is present. Asking for the
// whole layer also ends the recursion: the inner calls of render and renderPrepared come with a
// layer set and get false.
bool TRenderListPainter::drawsInLayers(const TLDSubFileRenderHelper& helper, const TRenderPassOptions& options,
                                       bool preview) const {
    // Snap lines and smoothed edges show only in whole frames, and no picture is kept for them.
    return layer_ == TFrameLayer::whole && (helper.previewSelMove() || preview) && !options.showSnapInfo &&
           !options.smoothEdges;
}

// Draws lists that prepareFrame has brought up to date, without refreshing them and without a
// nested part. A frame in layers is this same method called twice, still before moving, with
// layer_ put back to whole at the end.
void TRenderListPainter::renderPrepared(TLDSubFileRenderHelper& helper, const TRenderPassOptions& options) {
    if (drawsInLayers(helper, options, false)) {
        layer_ = TFrameLayer::still;
        renderPrepared(helper, options);
        layer_ = TFrameLayer::moving;
        renderPrepared(helper, options);
        layer_ = TFrameLayer::whole;
        return;
    }
    renderLists(helper, options);
    // No fence is carried over from one prepared frame to the next.
    dropFence();
    const TRenderListOptions& o = helper.options();
    // Boxes are left out of the still layer, so a frame drawn in two layers gets them once, on top
    // of the moving one.
    if (o.showSelection && !o.selByEdges && !helper.highlightRefs().empty() && layer_ != TFrameLayer::still)
        drawSelectionBoxes(helper, nullptr);
    // Selection boxes are multisampled with the rest.
    if (options.msaa)
        glDisable(GL_MULTISAMPLE);
}

// Refreshes the lists, draws them and answers whether they were complete. nested is either a part,
// drawn inside the same run, or a single line object, drawn after it by drawObject. Its own
// completeness does not enter the answer.
bool TRenderListPainter::render(TLDSubFileRenderHelper& helper, const TRenderPassOptions& options,
                                TLDSubFileRenderHelper* nested) {
    if (drawsInLayers(helper, options, nested != nullptr)) {
        layer_ = TFrameLayer::still;
        bool complete = render(helper, options, nested);
        layer_ = TFrameLayer::moving;
        // The call stands before && complete, so the moving layer is drawn even when the still one
        // was incomplete.
        complete = render(helper, options, nested) && complete;
        layer_ = TFrameLayer::whole;
        return complete;
    }
    const bool complete = helper.refresh();
    if (helper.needTransform())
        helper.updateInstances();
    // A working part that is a single meta line: the line alone at the preview's place.
    TLDSubFileRenderHelper* object = nested && nested->drawObject() && !nested->subFile() ? nested : nullptr;
    if (object)
        nested = nullptr;
    if (nested) {
        nested->refresh();
        if (nested->needTransform())
            nested->updateInstances();
        // The nested part's transparent faces are sorted in with the parent's, so the parent's
        // earlier order no longer holds.
        helper.setNeedSort();
    }
    nested_ = nested;
    if (helper.needSort())
        helper.sortTransparent(nested);
    renderLists(helper, options);
    // nested_ points to the caller's object and is valid only during the run.
    nested_ = nullptr;
    if (object && layer_ != TFrameLayer::still)
        drawObject(*object);
    const TRenderListOptions& o = helper.options();
    if (o.showSelection && !o.selByEdges && !helper.highlightRefs().empty() && layer_ != TFrameLayer::still)
        drawSelectionBoxes(helper, nullptr);
    if (options.msaa)
        glDisable(GL_MULTISAMPLE);
    return complete;
}

// Draws a working part that consists of one line, unhighlighted. The preview must have a draw
// object, which render checks beforehand. The model view is overwritten with the preview's base
// matrix and not restored, so whoever draws next loads its own.
void TRenderListPainter::drawObject(TLDSubFileRenderHelper& preview) {
    TLDLineBase* line = preview.drawObject();
    setStipple(false);
    setVertexArray(false);
    setNormalArray(false);
    setColorArray(false);
    glMatrixMode(GL_MODELVIEW);
    loadMatrix(preview.baseMatrix());
    if (auto* marker = dynamic_cast<TMarkerMetaLine*>(line))
        drawMarker(renderer_, *marker, 0, markerScratch_);
    else if (isPathHandleMeta(*line))
        drawPathHandle(renderer_, *line, 0, pathHandleScratch_);
}

// Runs renderLists for the working part while the parent's run is under way. drawingNested_ makes
// that run leave out the callback, the snap lines and the transparent faces, and stops it from
// nesting again. If the selection is shown by boxes, the part gets its boxes together with one
// around the parent's content.
void TRenderListPainter::drawNested(TLDSubFileRenderHelper& nested, TLDSubFileRenderHelper& parent) {
    drawingNested_ = true;
    renderLists(nested, options_);
    drawingNested_ = false;
    const TRenderListOptions& o = nested.options();
    if (o.showSelection && !o.selByEdges)
        drawSelectionBoxes(nested, &parent);
}

void TRenderListPainter::drawSnapInfos(const TLDSubFileRenderHelper& helper) {
    // Each subfile's lines once, drawn under each of its parts' final matrices.
    buildSnapInfoDrawing(helper, true, snapScratch_);
    drawSnapLines(snapScratch_);
}

// Takes the hot and selected colours from the named render colours and drops their alpha, as the
// snap arrays hold three floats a colour. The arrays go into the scratch that drawSnapInfos also
// uses, so each drawing must be finished before the next is built.
void TRenderListPainter::drawSnapMetas(const TLDSubFileRenderHelper& helper) {
    TSnapMetaColours colours;
    const TVec4 hot = renderColor("editor_partHot");
    const TVec4 selected = renderColor("editor_partSel");
    colours.hot = TVec3(hot.x, hot.y, hot.z);
    colours.selected = TVec3(selected.x, selected.y, selected.z);
    buildSnapMetaDrawing(helper, true, colours, snapScratch_);
    drawSnapLines(snapScratch_, 2);  // previews draw with width 2
}

// Draws line arrays from client memory, each placed range under a matrix of its own. The model
// view is overwritten without a push, so this must run between the push and pop of renderLists.
// With nothing placed, no state is touched.
void TRenderListPainter::drawSnapLines(const TSnapInfoDrawing& lines, float width) {
    if (lines.placed.empty())
        return;
    glLineWidth(width);
    setStipple(false);
    setLighting(false);
    setTwoSided(true);
    setBlend(false);
    setNormalArray(false);
    setTexCoordArray(false);
    setVertexArray(true);
    setColorArray(true);
    // The positions and colours lie in client memory; with a buffer bound, their addresses would
    // be taken as offsets into it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glVertexPointer(3, GL_FLOAT, 0, lines.positions.data());
    glColorPointer(3, GL_FLOAT, 0, lines.colors.data());
    // A range with firstVertex 24 and vertexCount 6 draws three lines, from vertices 24 to 29.
    // Several ranges may use the same vertices under different matrices.
    for (const TSnapInfoDrawing::Placed& p : lines.placed) {
        loadMatrix(p.matrix);
        glDrawArrays(GL_LINES, p.firstVertex, p.vertexCount);
    }
    setColorArray(false);
    setVertexArray(false);
    glLineWidth(1);
}

// Draws the boxes of the selected and hot items of helper and, if a parent is given, one around
// the parent's content.
void TRenderListPainter::drawSelectionBoxes(TLDSubFileRenderHelper& helper, const TLDSubFileRenderHelper* parent) {
    const int32_t stamp = helper.selStamp();
    // A stamp of -2 ends the call here, unless there is a parent whose box is still to be drawn.
    if (stamp == -2 && !parent)
        return;
    glLineWidth(2.5f);
    setStipple(false);
    setLighting(false);
    setBlend(false);
    setNormalArray(false);
    setVertexArray(false);  // the box drawing turns its own array on and off
    setTwoSided(true);
    renderer_.setWireframe(true);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    const TVec4 selected = renderColor("editor_partSel");
    const TVec4 hotColour = renderColor("editor_partHot");
    glMatrixMode(GL_MODELVIEW);
    // Each box loads a matrix of its own; the push lets the caller find its model view unchanged
    // afterwards.
    glPushMatrix();
    TBoundBox box;
    forEachSelectionBox(helper, [&](const TSelectionBox& b) {
        const TVec4& colour = b.hot ? hotColour : selected;
        glColor4f(colour.x, colour.y, colour.z, colour.w);
        loadMatrix(b.matrix);
        // A box comes either as a subfile, whose bounds are drawn for it, or ready made, so b.box
        // must be set whenever b.subFile is null.
        if (b.subFile)
            drawSubFileBounds(*b.subFile, 0, renderColors(), glDrawSink());
        else
            b.box->draw(glDrawSink());
    });
    // The content the nested helper is drawn in, its box grown by 5 % about the origin.
    if (parent && parent->subFile()) {
        box.clear();
        calcSubFileBounds(*parent->subFile(), box, nullptr, parent->stepLimit(), -1, nullptr);
        // Content without any extent leaves the box invalid, and nothing is drawn for it.
        if (box.valid) {
            TMatrix scale;
            scale.setScale(1.05, 1.05, 1.05);
            // With row vectors the left factor acts first, so the box grows in the content's own
            // space and is placed after that. A side from -10 to 10 becomes -10.5 to 10.5, but one
            // from 0 to 100 grows only at its far end, to 105.
            loadMatrix(scale * parent->baseMatrix());
            glColor4f(hotColour.x, hotColour.y, hotColour.z, hotColour.w);
            box.draw(glDrawSink());
        }
    }
    glPopMatrix();
    glLineWidth(1);
}
