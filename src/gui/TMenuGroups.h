// The 42 menu groups (0 "none", 1 to 41 real menus): key, caption, short caption, hint, the
// category of the open action and its default hot key; and the action that opens a group's
// menu beside the mouse.
#pragma once

#include "app/TAction.h"
#include "foundation/TString.h"

inline constexpr int menuGroupCount = 42;
inline constexpr int menuCategoryCount = 11;

enum TMenuGroup : int {
    mgNone = 0,
    mgFile = 1,
    mgFileRecent = 2,
    mgFileExample = 3,
    mgGrid = 4,
    mgModelSettings = 5,
    mgModelInteraction = 6,
    mgModelScripting = 7,
    mgModelAnimation = 8,
    mgModel = 9,
    mgEditPlane = 10,
    mgViewSplit = 11,
    mgViewExport = 12,
    mgView = 13,
    mgEditSelect = 14,
    mgEditSelection = 15,
    mgEditGrouping = 16,
    mgEditGhosting = 17,
    mgEditNestExcl = 18,
    mgEditSelInfo = 19,
    mgEditSelPlacement = 20,
    mgEditSelReorg = 21,
    mgEditSelCenter = 22,
    mgEditViews = 23,
    mgEdit = 24,
    mgColorBin = 25,
    mgPartBin = 26,
    mgLDraw = 27,
    mgOpenGL = 28,
    mgGUI = 29,
    mgEditPrefs = 30,
    mgPartEditPrefs = 31,
    mgSysPrefs = 32,
    mgAniPrefs = 33,
    mgPrefs = 34,
    mgStepping = 35,
    mgGrpLayers = 36,
    mgViewAngle = 37,
    mgAnimation = 38,
    mgSrcWin = 39,
    mgScripts = 40,
    mgGuiTemplate = 41,
};

struct TMenuGroupInfo {
    const char* key;
    const char* caption;
    const char* shortCaption;
    const char* hint;
    int category;        // index into menuCategoryCaptions
    int defaultHotKey;   // noHotKey for none
};

// "Files", "Grid", "Session", "Editing", "Views", "Color bin", "Part bin", "Config",
// "Animation", "Source", "Scripting".
extern const char* const menuCategoryCaptions[menuCategoryCount];

// The row of a group; index 0 for any index outside 0 to 41.
const TMenuGroupInfo& menuGroupInfo(int group);
// The group of a key, ignoring case; 0 for an unknown key and for "none".
int menuGroupOfKey(const TString& key);
// The short caption when it is not empty, else the caption.
TString menuGroupShortCaption(int group);

// Opens the menu of one group (1 to 41) at the mouse through the menu-bar manager.
class TMenuOpenAction : public TAction {
public:
    explicit TMenuOpenAction(int group);

    // False when no submenu entry of the main menu's tree opens the group.
    bool execute(int step) override;
    int getId() const override;
    void getName(TString& out) const override;
    int getDefaultHotKey() const override;
    void getCaption(TString& out) const override;
    void getHint(TString& out, bool detailed) const override;
    void getCategory(TString& out) const override;

    int group() const { return group_; }

private:
    int group_;
};
