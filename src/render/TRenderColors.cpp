/*
 * Answers GUI colour lookups by name from a constant table of keys and their defaults, letting a
 * plugged-in source override them. A lookup asks the source first; when there is none, or it does
 * not know the key, a hash map built over the table turns the name into a position and the default
 * is read there. A name that neither knows ends as opaque black, so painting code gets a colour
 * for whatever it asks. The order of the table matters too, because positions in it are handed out
 * and taken back as indices.
 */
#include "render/TRenderColors.h"

#include <cstring>
#include <string_view>
#include <unordered_map>

namespace {

// Every key of the GUI colour table with its default, in the order of the template file.
constexpr TGuiColorKey kKeys[] = {
    {"bevel0", 0.6f, 0.6f, 0.6f, 1, false},
    {"bevel1", 0.7f, 0.7f, 0.7f, 1, false},
    {"bevel2", 0.3f, 0.3f, 0.3f, 1, false},
    {"bevel3", 0.9f, 0.9f, 0.9f, 1, false},
    {"xAxis", 1, 0, 0, 1, false},
    {"yAxis", 0, 1, 0, 1, false},
    {"zAxis", 0, 0, 1, 1, false},
    {"statusBarBG", 0.3f, 0.45f, 0.65f, 1, false},
    {"statusBarText", 1, 1, 1, 1, false},
    {"menuBar_BG", 0.3f, 0.45f, 0.65f, 1, false},
    {"menuBar_itemTextFG", 1, 1, 1, 1, false},
    {"menuBar_itemHot", 0.1f, 0.9f, 0.1f, 1, false},
    {"menuBar_splitter", 0.6f, 0.6f, 0.6f, 1, false},
    {"menuBar_btnSepLine", 0.5f, 0.5f, 0.5f, 1, false},
    {"menu_BG", 0.3f, 0.45f, 0.65f, 1, false},
    {"menu_capBG", 0, 0.15f, 0.55f, 1, false},
    {"menu_capText", 1, 1, 1, 1, false},
    {"menu_border", 1, 1, 1, 1, false},
    {"menu_itemTextNor", 1, 1, 1, 1, false},
    {"menu_itemTextDis", 0.75f, 0.75f, 0.75f, 1, false},
    {"menu_itemTextCur", 1, 1, 0, 1, false},
    {"menu_itemTextHotKey", 0, 1, 0, 1, false},
    {"menu_hot", 0.1f, 0.9f, 0.1f, 1, false},
    {"menu_sepLine", 0.75f, 0.75f, 0.75f, 1, false},
    {"menu_sepText", 0, 1, 1, 1, false},
    {"menu_scrollBarBG", 0.439216f, 0.572549f, 0.745098f, 1, false},
    {"menu_scrollBarBtn", 0.2f, 0.3f, 0.5f, 1, false},
    {"menu_scrollBarBtnBorder", 0.7f, 0.7f, 0.7f, 1, false},
    {"menuGetStarted_BG", 0.3f, 0.45f, 0.65f, 1, false},
    {"menuGetStarted_border", 1, 1, 1, 1, false},
    {"menuGetStarted_hotItem", 0.1f, 0.9f, 0.1f, 1, false},
    {"menuGetStarted_capText", 1, 1, 0.2f, 1, false},
    {"menuGetStarted_recCapText", 1, 1, 0.2f, 1, false},
    {"menuGetStarted_itemText", 1, 1, 1, 1, false},
    {"LDraw_altRenObjLoading", 0, 0, 1, 1, false},
    {"LDraw_altRenObjPrepping", 0, 1, 0, 1, false},
    {"LDraw_altRenObjPrepFail", 1, 1, 0, 1, false},
    {"LDraw_altRenObjLoadFail", 1, 0, 0, 1, false},
    {"LDraw_altRenObjMissing", 1, 0, 0, 1, false},
    {"snap_static", 1, 1, 1, 1, false},
    {"snap_cylMaleRing", 0, 0, 0.75f, 1, false},
    {"snap_cylFemaleRing", 0.75f, 0, 0, 1, false},
    {"snap_cylMaleBody", 0, 0, 1, 1, false},
    {"snap_cylFemaleBody", 1, 0, 0, 1, false},
    {"snap_cylLockBody", 1, 1, 0, 1, false},
    {"snap_clipRing", 1, 0, 0, 1, false},
    {"snap_clipBody", 0.75f, 0, 0, 1, false},
    {"snap_fgrRing", 1, 1, 0, 1, false},
    {"snap_fgrBody", 0.75f, 0.75f, 0, 1, false},
    {"snap_genMaleBody", 0, 0, 1, 1, false},
    {"snap_genFemaleBody", 1, 0, 0, 1, false},
    {"LDrawHL_default", 0.75f, 0.75f, 0.75f, 1, false},
    {"ldrawHL_geoPrefix", 0.75f, 0.75f, 0.75f, 1, false},
    {"LDrawHL_hidden", 0.65f, 0.65f, 0.65f, 1, false},
    {"LDrawHL_lineType", 1, 1, 1, 1, false},
    {"LDrawHL_colNr", 0, 1, 1, 1, false},
    {"LDrawHL_pos", 0, 1, 0, 1, false},
    {"LDrawHL_ori", 1, 1, 0, 1, false},
    {"LDrawHL_vecX", 1, 0, 0, 1, false},
    {"LDrawHL_vecY", 0, 1, 0, 1, false},
    {"LDrawHL_vecZ", 0, 0, 1, 1, false},
    {"LDrawHL_str", 1, 1, 1, 1, false},
    {"LDrawHL_metaKW", 1, 1, 0, 1, false},
    {"LDrawHL_metaText", 0.75f, 0.75f, 0.75f, 1, false},
    {"LDrawHL_metaComment", 0.75f, 0.75f, 0.75f, 1, false},
    {"LDrawHL_metaParam", 0.75f, 0.75f, 0.75f, 1, false},
    {"LDrawHL_metaValue", 1, 1, 1, 1, false},
    {"LDrawHL_step", 0, 0, 1, 1, false},
    {"LDrawHL_Zarvo", 0, 1, 0, 1, false},
    {"LDrawHL_Zarvo2ndKW", 0, 1, 1, 1, false},
    {"LDrawHL_ZarvoParams", 1, 1, 1, 1, false},
    {"LDrawHL_ZarvoShadow", 1, 1, 0, 1, false},
    {"marker_frameStat", 0.4f, 0, 0.4f, 1, false},
    {"marker_frameTemp", 0, 0.4f, 0.4f, 1, false},
    {"marker_xScale", 0.8f, 0, 0, 1, false},
    {"marker_yScale", 0, 0.8f, 0, 1, false},
    {"marker_zScale", 0, 0, 0.8f, 1, false},
    {"marker_xScaleAll", 0.6f, 0, 0, 1, false},
    {"marker_yScaleAll", 0, 0.6f, 0, 1, false},
    {"marker_zScaleAll", 0, 0, 0.6f, 1, false},
    {"pathPoint_ctrlLine", 1, 1, 1, 1, false},
    {"pathPoint_ctrlPntHot", 1, 1, 1, 1, false},
    {"pathPoint_ctrlPntPrv", 1, 0.5f, 0.5f, 1, false},
    {"pathPoint_ctrlPntNxt", 0.5f, 1, 0.5f, 1, false},
    {"pathPoint_ctrlPntCir", 1, 1, 0.5f, 1, false},
    {"pathAnchor_crossNor", 1, 1, 0, 1, false},
    {"springPoint_crossNor", 0, 1, 0, 1, false},
    {"springAnchor_crossNor", 1, 1, 0, 1, false},
    {"dockWin_Frame", 1, 1, 1, 1, false},
    {"dockWinCap_BG", 0.5f, 0.5f, 0.5f, 1, false},
    {"dockWinCap_Details", 0.9f, 0.9f, 0.9f, 1, false},
    {"dockWinCap_CloseBtn", 0.9f, 0.9f, 0.9f, 1, false},
    {"dockWinCap_CloseBtnHot", 1, 1, 0, 1, false},
    {"colorBin_BG", 0.3f, 0.45f, 0.65f, 1, false},
    {"colorBin_disabledTabLines", 0.6f, 0.6f, 0.6f, 1, false},
    {"colorBin_mainLines", 1, 1, 1, 1, false},
    {"colorBin_grpBorder", 1, 1, 1, 1, false},
    {"colorBin_hisBarLines", 1, 1, 1, 1, false},
    {"colorBin_btnHot", 0, 1, 0, 1, false},
    {"colorBin_groupCaption", 1, 1, 1, 1, false},
    {"colorBin_hotViewGroupCaption", 0, 1, 0, 1, false},
    {"colorBin_hotMatCaption", 0, 1, 0, 1, false},
    {"colorBin_workMatCaption", 1, 1, 1, 1, false},
    {"colorBin_viewCapCur", 1, 1, 1, 1, false},
    {"colorBin_viewCapHot", 0, 1, 0, 1, false},
    {"colorBin_viewCapDis", 0.6f, 0.6f, 0.6f, 1, false},
    {"colorBin_menuItem", 1, 1, 1, 1, false},
    {"colorBin_menuScrollBarBG", 0.439216f, 0.572549f, 0.745098f, 1, false},
    {"colorBin_menuScrollBarBtn", 0.2f, 0.3f, 0.5f, 1, false},
    {"colorBin_menuScrollBarBtnBorder", 0.7f, 0.7f, 0.7f, 1, false},
    {"colorBin_matWheelHot", 1, 1, 1, 1, false},
    {"colorBin_matWheelSegBG", 0.54902f, 0.627451f, 0.901961f, 1, false},
    {"colorBin_matGroupPageInfo", 1, 1, 1, 1, false},
    {"partBin_BG", 0.3f, 0.45f, 0.65f, 1, false},
    {"partBin_disabledTabLines", 0.6f, 0.6f, 0.6f, 1, false},
    {"partBin_mainLines", 1, 1, 1, 1, false},
    {"partBin_cellLines", 0.75f, 0.75f, 0.75f, 1, false},
    {"partBin_scrollBarBG", 0.439216f, 0.572549f, 0.745098f, 1, false},
    {"partBin_scrollBarBtn", 0.2f, 0.3f, 0.5f, 1, false},
    {"partBin_scrollBarBtnBorder", 0.7f, 0.7f, 0.7f, 1, false},
    {"partBin_itemSel", 0, 1, 0, 1, false},
    {"partBin_itemHot", 0, 1, 0, 1, false},
    {"partBin_btnHot", 0, 1, 0, 1, false},
    {"partBin_groupCaption", 1, 1, 1, 1, false},
    {"partBin_hotViewGroupCaption", 0, 1, 0, 1, false},
    {"partBin_viewCapCur", 1, 1, 1, 1, false},
    {"partBin_viewCapHot", 0, 1, 0, 1, false},
    {"partBin_viewCapDis", 0.6f, 0.6f, 0.6f, 1, false},
    {"partBin_displayFilterText", 0.8f, 0.8f, 0.8f, 1, false},
    {"partBin_partCnt", 1, 1, 1, 1, false},
    {"partBin_unOffItem", 1, 1, 0.5f, 1, false},
    {"partBin_unOffMPDItem", 0.5f, 1, 0.5f, 1, false},
    {"sourceWin_BG", 0.3f, 0.45f, 0.65f, 1, false},
    {"sourceWin_mainLines", 1, 1, 1, 1, false},
    {"sourceWin_scrollBarBG", 0.439216f, 0.572549f, 0.745098f, 1, false},
    {"sourceWin_scrollBarBtn", 0.2f, 0.3f, 0.5f, 1, false},
    {"sourceWin_scrollBarBtnBorder", 0.7f, 0.7f, 0.7f, 1, false},
    {"sourceWin_itemHot", 0, 1, 0, 1, false},
    {"sourceWin_itemHotNonSel", 1, 0, 0, 1, false},
    {"sourceWin_itemSel", 0, 1, 1, 0.35f, true},
    {"sourceWin_insPosLine", 0, 1, 0, 1, false},
    {"sourceWin_curStepBG", 0.25f, 0.4f, 0.6f, 1, false},
    {"editor_BG", 0.45f, 0.55f, 0.75f, 1, false},
    {"editor_partHot", 1, 0, 1, 1, false},
    {"editor_partSel", 0, 1, 1, 1, false},
    {"editor_partSel2DBorder", 1, 1, 1, 1, false},
    {"editor_gridSmallStep", 0.3f, 0.3f, 0.3f, 1, false},
    {"editor_gridLargeStep", 0.5f, 0.5f, 0.5f, 1, false},
    {"editor_gridMousePos", 1, 1, 1, 1, false},
    {"editor_compassGridAbs", 0.7f, 0.7f, 0.7f, 1, false},
    {"editor_compassGridRel", 1, 0.5f, 0.25f, 1, false},
    {"editor_compassZoomedBG", 0.3f, 0.45f, 0.65f, 0.75f, true},
    {"editor_compassZoomedBorder", 1, 1, 1, 1, false},
    {"editor_compassPlaneSelNor", 0.8f, 0.8f, 0.8f, 1, false},
    {"editor_compassPlaneSelCur", 0, 0.7f, 0, 1, false},
    {"editor_compassPlaneSelHot", 0, 0.7f, 0, 1, false},
    {"editor_compassMoveBtnNor", 0.8f, 0.8f, 0.8f, 1, false},
    {"editor_compassMoveBtnHot", 0, 0.7f, 0, 1, false},
    {"editor_compassItemHotRect", 1, 1, 1, 1, false},
    {"editor_compassRotateStepInfoText", 1, 1, 0, 1, false},
    {"editor_compassOptionNegCap", 0.9f, 0, 0, 1, false},
    {"editor_compassOptionPosCap", 0, 0.9f, 0, 1, false},
    {"editor_compassRotCtrlCap", 0.937255f, 0.894118f, 0.690196f, 1, false},
    {"editor_compassPrjModeCap", 1, 1, 1, 1, false},
    {"editor_compassKbModeCap", 0, 1, 1, 1, false},
    {"editor_compassOrthoCubeNor", 1, 1, 1, 1, false},
    {"editor_compassOrthoCubeCur", 0.75f, 0.75f, 0, 1, false},
    {"editor_pinLine", 1, 1, 1, 1, false},
    {"editor_pinBtnBar", 1, 1, 1, 1, false},
    {"editor_pinBtnCur", 0.7f, 0.7f, 0.7f, 1, false},
    {"editor_pinBtnHot", 0.6f, 0.6f, 0, 1, false},
    {"editor_pinCenHot", 0.8f, 0.8f, 0, 1, false},
    {"editor_pinRotateWheelSegA", 0.2f, 0.298039f, 0.501961f, 1, false},
    {"editor_pinRotateWheelSegB", 0.282353f, 0.419608f, 0.709804f, 1, false},
    {"editor_pinRotateWheelLine", 1, 1, 0, 1, false},
    {"editor_pinRotateWheelLineHot", 1, 1, 0, 1, false},
    {"editor_pinMoveArrows", 0.2f, 0.298039f, 0.501961f, 1, false},
    {"editor_pinCenMoveArrows", 0.282353f, 0.419608f, 0.709804f, 1, false},
    {"editor_pinMoveLineHot", 1, 1, 0, 1, false},
    {"editor_rectFrameNor", 0, 1, 1, 1, false},
    {"editor_rectFrameHot", 1, 0, 1, 1, false},
    {"editor_rectRotateBtnHot", 0, 0.6f, 0.6f, 1, false},
    {"editor_rectRotatePie", 0, 0.6f, 0.6f, 1, false},
    {"editor_rectSelCen", 0.8f, 0.8f, 0.8f, 1, false},
    {"editor_rectSelCenFrameNor", 0.6f, 0.6f, 0.6f, 1, false},
    {"editor_rectSelCenFrameHot", 1, 0, 1, 1, false},
    {"editor_sesPanelTabCur", 1, 1, 1, 1, false},
    {"editor_sesPanelTabNor", 0.8f, 0.8f, 0.8f, 1, false},
    {"editor_sesPanelTabCapCur", 1, 1, 0, 1, false},
    {"editor_sesPanelTabCapNor", 0.8f, 0.8f, 0.8f, 1, false},
    {"editor_sesPanelTabCapDis", 0.5f, 0.5f, 0.5f, 1, false},
    {"editor_sesPanelOptOn", 0, 1, 0, 1, false},
    {"editor_sesPanelOptOff", 1, 0, 0, 1, false},
    {"editor_sesPanelOptTxt", 1, 1, 1, 1, false},
    {"editor_sesPanelCur", 0.95f, 0.95f, 0.95f, 1, false},
    {"editor_sesPanelLayer", 0.95f, 0.95f, 0.95f, 1, false},
    {"editor_infoPanelBG", 0.3f, 0.45f, 0.65f, 0.75f, true},
    {"editor_infoPanelBorder", 1, 1, 1, 1, false},
    {"editor_infoPanelHot", 0.1f, 0.9f, 0.1f, 1, false},
    {"editor_infoPanelText", 1, 1, 1, 1, false},
    {"editor_selInfoLine", 1, 1, 1, 1, false},
    {"editor_selInfoAngText", 1, 1, 0, 1, false},
    {"editor_selInfoTriAngText1", 0, 1, 0, 1, false},
    {"editor_selInfoTriAngText2", 1, 0, 0, 1, false},
    {"editor_selInfoLenText", 0, 1, 1, 1, false},
    {"editor_aniPanelTrackBarBG", 0.7f, 0.7f, 0.7f, 1, false},
    {"editor_aniPanelTrackBarInt", 0.1f, 0.7f, 0.1f, 1, false},
    {"editor_aniPanelTrackBarBtn", 1, 1, 1, 1, false},
    {"editor_aniPanelBtnNor", 1, 1, 1, 1, false},
    {"editor_aniPanelBtnAct", 0, 1, 0, 1, false},
    {"editor_aniPanelBtnHot", 1, 0, 0, 1, false},
    {"editor_aniPanelTrackBarPos", 1, 1, 1, 1, false},
    {"editor_exportFrame", 1, 0.5f, 0.13f, 1, false},
};

// The array takes its size from its initialisers while keyCount is written by hand in the header,
// and the loop that fills the map runs to keyCount. With too high a count that loop would read
// past the array; with too low a one the last keys could not be found. Adding or removing a key
// therefore means changing both.
static_assert(sizeof(kKeys) / sizeof(kKeys[0]) == TRenderColors::keyCount, "GUI colour key count");

// Maps each name to its position in kKeys, so "bevel0" gives 0 and "xAxis" gives 4. The views
// point straight at the string literals of the table, which live as long as the program, so no
// name is copied. Comparison is by exact characters: "LDrawHL_default" and "ldrawHL_geoPrefix"
// really do start with different letters, and a lookup has to spell them that way.
const std::unordered_map<std::string_view, int>& keyMap() {
    // Built by the first lookup that needs it and kept until the program ends. Later calls only
    // pay for the hash lookup, and the map is const, so the positions it holds cannot drift from
    // the table.
    static const std::unordered_map<std::string_view, int> map = [] {
        std::unordered_map<std::string_view, int> m;
        // emplace leaves an existing entry alone, so if a name were listed twice the first
        // position would win and the second could be reached only by index. The assertion above
        // counts rows, not distinct names, and would not notice.
        for (int i = 0; i < TRenderColors::keyCount; ++i)
            m.emplace(kKeys[i].name, i);
        return m;
    }();
    return map;
}

}  // namespace

// There is no range check: the index must lie in 0 .. keyCount - 1, so a -1 from keyIndex has to
// be caught before it gets here. The reference points into the constant table and stays valid for
// the whole run.
const TGuiColorKey& TRenderColors::key(int index) { return kKeys[index]; }

int TRenderColors::keyIndex(const char* name) {
    // Must come before the string_view is made, since building one from a null pointer is
    // undefined. Both defaultColor and color rely on this to treat a null key as an unknown one.
    if (!name)
        return -1;
    const auto& map = keyMap();
    // The view only measures the caller's characters for the length of this search; nothing is
    // allocated or kept, so the name may be a temporary buffer.
    const auto it = map.find(std::string_view(name));
    return it == map.end() ? -1 : it->second;
}

// Looks only at the built-in table and ignores the source, which is why it can be static and works
// before a source is set. On false, rgba is left as the caller had it, so the result has to be
// tested before the colour is used.
bool TRenderColors::defaultColor(const char* key, TVec4& rgba) {
    const int i = keyIndex(key);
    if (i < 0)
        return false;
    // Alpha is copied as listed, without looking at hasAlpha: "sourceWin_itemSel" gives (0, 1, 1,
    // 0.35). Rows with hasAlpha false must therefore list an alpha of 1 themselves, as they all do
    // now, or a colour meant to be opaque would come out translucent.
    rgba = TVec4(kKeys[i].r, kKeys[i].g, kKeys[i].b, kKeys[i].a);
    return true;
}

// Tries the source, then the default, then black, and returns the colour by value. The source is
// asked anew on each call and nothing is cached here, so a changed colour shows at the next
// lookup; code that stores the result keeps the old one.
TVec4 TRenderColors::color(const char* key) const {
    TVec4 c(0, 0, 0, 1);
    // A null key skips the source, so implementations of the interface are never handed null from
    // here. When the source does answer, its four values are taken as they are, with no clamping
    // and no comparison with the default.
    if (key && source_ && source_->color(key, c))
        return c;
    // The interface does not promise that a source answering false leaves c untouched, so c is
    // written again on either path: defaultColor overwrites it for a known key, and the assignment
    // below restores black for an unknown one. The value c started with is not relied on here.
    if (!defaultColor(key, c))
        c = TVec4(0, 0, 0, 1);
    return c;
}

// The object is created on the first call, so code that runs during static initialisation can use
// it too, whatever the order. It holds the source as a plain pointer and does not own it: whoever
// plugs one in has to call setSource(nullptr), or set another, before destroying it.
TRenderColors& renderColors() {
    static TRenderColors colors;
    return colors;
}
