/*
 * Fills a part bin group with LDraw line kinds and carries out the clicks on them. The group
 * reader turns the first word of a text line into a kind number, and the item made from it borrows
 * the edit manager's template line of that kind. The cell then hands this template to the edit
 * manager, either as the working part for a drag or as a record to insert. Without an edit manager
 * no item is valid, so the group stays empty.
 */
#include "bins/TPartBinTools.h"

#include "app/TDragOp.h"
#include "app/TEnvironmentManager.h"
#include "bins/TPartBinGrid.h"
#include "bins/TPartBinWindow.h"
#include "edit/TEditManager.h"
#include "edit/TWorkPart.h"
#include "foundation/TStringList.h"
#include "gui/TGuiDrawHelpers.h"
#include "ldraw/model/TLDLineBase.h"
#include "render/TDrawList.h"
#include "render/texture/TTexture.h"

// The position in the table is the line kind, so the order must follow the document model:
// "triangle" at index 3 is kind 3. The words are also matched against the group files, so their
// spelling must stay as it is.
const char* const partBinToolKindNames[partBinToolKindCount] = {
    "none", "subFile", "line", "triangle", "quad", "conLine", "filler", "comment", "BFCCertify", "BFCWinding",
    "BFCClip", "BFCInvert", "colorDef", "step", "rotStep", "bufExChgSave", "bufExChgLoad", "name", "author",
    "fileType", "license", "history", "print", "write", "pause", "save", "clear", "command", "help", "MLCadGroup",
    "keywords", "category", "texMap", "unkownMLCadMeta", "unkownLSynthMeta", "unkownLPubMeta", "unkownZarvoMeta",
    "script", "snapClear", "snapCyl", "snapClp", "snapFgr", "snapGen", "snapIncl", "mirrorInfo", "hints",
    "markerTemp", "markerStat", "pathAnchor", "pathPointBezier", "pathPointCircle", "pathSkin", "pathLength",
    "springPoint", "springSection", "springAnchor"};

int partBinToolKind(const TString& word) {
    for (int i = 0; i < partBinToolKindCount; ++i)
        if (word.equals(TString(partBinToolKindNames[i]), true))
            return i;
    return -1;
}

// The template is borrowed. Without an edit manager prototype_ stays null and isValid() answers
// false.
TPartBinToolItem::TPartBinToolItem(TPartBinGroup* owner, int lineKind)
    : TPartBinItemBase(owner, pbkTool), lineKind_(lineKind) {
    if (TEditManager* edit = editManager())
        prototype_ = edit->getLineTemplate(lineKind);
}

bool partBinToolShows3D(const TLDLineBase& line) {
    const TLDLineKind kind = line.getLineKind();
    return kind == lkLine || kind == lkTriangle || kind == lkQuad;
}

TPartBinToolItem::~TPartBinToolItem() = default;

TString TPartBinToolItem::getName() const { return TString(partBinToolKindNames[lineKind_]); }

TString TPartBinToolItem::getHintText() const {
    TString text;
    if (prototype_)
        prototype_->getDescription(text);
    return text;
}

void TPartBinToolItem::getExportRow(int& count, int& color, TString& name, TString& description) const {
    count = 1;
    color = TPartBinItem::noColor;
    name = getName();
    description.clear();
}

// Compares addresses: a line with equal content that is not the template itself does not count as
// current.
bool TPartBinToolItem::isCurrent() const {
    TEditManager* edit = editManager();
    return edit && prototype_ && edit->workPart().line() == prototype_;
}

// Rebuilds the group from nothing, so a second read leaves no duplicates. A file without an
// "items" group is a success with an empty result.
bool TPartBinToolsGroup::itemsIO(TPartBinGroupFile& file, TLogSink* log) {
    (void)log;
    removeItems(0);
    TIniGroup* group = file.findGroup(TString("items"), iniTextGroup);
    if (!group)
        return true;
    const TStringList& lines = static_cast<TIniTextGroup*>(group)->lines;
    // The limit counts the lines read, including those that are skipped, not the items made.
    for (int i = 0; i < lines.count() && i < partBinMaxItemLines; ++i) {
        TString rest = lines[i].trimmed();
        TString word;
        rest.popToken(word);
        const int kind = partBinToolKind(word);
        if (kind < 0)
            continue;
        auto item = std::make_unique<TPartBinToolItem>(this, kind);
        if (item->isValid())
            appendItem(std::move(item));
    }
    return true;
}

bool TPartBinToolCell::activate(int region, bool insertFlag) {
    (void)region;
    TEditManager* edit = editManager();
    if (!edit || !tool_.prototype())
        return false;
    // The template has to be the working part before the drag starts, since the drag operation is
    // told only to carry the working part.
    edit->setWorkPartLine(tool_.prototype(), true);
    if (insertFlag)
        return insert();
    // Dragged on into an editing view, the line goes in where it is let go, as a part does.
    if (TEnvironmentManager* env = environmentManager())
        env->beginDragOp(std::make_unique<TDragOp>(dragWorkPart, &grid_.window()));
    return true;
}

bool TPartBinToolCell::insert() {
    TEditManager* edit = editManager();
    if (!edit || !tool_.prototype())
        return false;
    // A record of its own carries the template into the insert, so this call leaves the current
    // working part alone.
    TWorkPart record;
    record.setLine(tool_.prototype());
    return edit->insertWorkPartInSession(record);
}

