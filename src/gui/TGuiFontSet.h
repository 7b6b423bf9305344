// The fonts of the OpenGL-drawn GUI: 35 slots, one per kind of text, each naming the font
// families to try in order and the pixel size. Defaults are built in; the "fonts" group of the
// GUI template ("main.gui") changes them as "family,family,...,size" (or just "size"). The
// font manager finds, renders and owns the faces.
//
// GUI thread only.
#pragma once

#include "foundation/TFontRef.h"

class TIniValueIO;

enum TGuiFont : int {
    gfStartMenuCap = 0,
    gfStartMenuRecentCap,
    gfStartMenuRecentItem,
    gfMenuCapS1,
    gfMenuCapS2,
    gfMenuItemS1,
    gfMenuItemS2,
    gfMenuSepCapS1,
    gfMenuSepCapS2,
    gfMenuBarItem,
    gfBinViewNr,
    gfBinViewCap,
    gfColorBinMenuItemCap,
    gfColorBinPageInfo,
    gfPartBinSearch,
    gfPartBinSyncMsg,
    gfPartBinPartCntS1,
    gfPartBinPartCntS2,
    gfPartBinItemKindS1,
    gfPartBinItemKindS2,
    gfGuiLabelDefCap,
    gfGuiLabelInsNestSFCap,
    gfEditSesPanelTabCap,
    gfEditSesPanelOpt,
    gfEditSesPanelCur,
    gfCompassText,
    gfAngleInfoPanelText,
    gfSelInfoPanelText,
    gfPartInfoPanelTextS1,
    gfPartInfoPanelTextS2,
    gfPartInfoPanelTextS3,
    gfDocInfoPanelCap,
    gfDocInfoPanelText,
    gfAnimationPanelPos,
    gfSourceWinText,
    gfCount
};

class TGuiFontSet {
public:
    static constexpr int count = gfCount;
    static const char* const proportionalFamilies;  // "DejaVuSans,FreeSans,verdana"
    static const char* const monospacedFamilies;    // "DejaVuSansMono,FreeMono,cour,FreeSans"

    // Every slot with its key, default families and size.
    TGuiFontSet();
    TGuiFontSet(const TGuiFontSet&) = delete;
    TGuiFontSet& operator=(const TGuiFontSet&) = delete;

    // Reads (load) or writes every slot from or to the "fonts" key group, in slot order.
    void fontsIO(TIniValueIO& group, bool load);

    TFontRef& at(int slot) { return slots_[slot]; }
    const TFontRef& at(int slot) const { return slots_[slot]; }
    TFontRef& operator[](TGuiFont slot) { return slots_[slot]; }
    // The slot of a key, null for an unknown key.
    TFontRef* find(const TString& key);

private:
    TFontRef slots_[count];
};
