// The part bin: every group ever loaded (one flat registry; the tree is made by link items),
// the top-level group "sysRoot", the group info cache, its settings (group "partBin" of
// "main.cfg") and the sync that keeps the computed groups in step with the library's
// inventories, partly on the loading pool.
//
// Group files live in the part bin folder: "sysRoot.pbg" at the top, one sub-folder per bin
// with its "root.pbg". Keys and names come from shareable files: one that would lead outside
// the folder is refused with a warning.
//
// Threads: GUI thread. Group jobs run on the loading pool; their end reaches the part bin
// through the library manager's result pass (finishGroupSync).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/TNotifyHub.h"
#include "bins/TPartBinGroup.h"
#include "bins/TPartBinLists.h"
#include "foundation/TMatrix.h"
#include "ldraw/library/TLDManagerLinks.h"

class TActionRegistry;
class TFontTexture;
class TGuiContextMenu;
class THotKeyGroup;
class TIniFile;
class TLDLineBase;
class TLDSubFileRenderHelper;
class TLDrawColor;
class TPartBinLibrary;
class TPartBinWindow;
class TTexture;

// What the part bin needs of the shell; every link may be missing (then the menu bar's faces
// and pictures serve, and thumbnails stay empty).
struct TPartBinLinks {
    // Paints the lists with the camera into the current 3D rectangle (context current); answers
    // whether the lists were complete.
    std::function<bool(TLDSubFileRenderHelper& lists, const TMatrix& projection, const TMatrix& modelView)>
        paintThumb;
    std::function<bool()> allowHotTracking;
    // Draws a tool's prototype line by its own drawing with the camera into the current 3D
    // rectangle (context current); colour: what 16 stands for.
    std::function<void(const TLDLineBase& line, const TLDrawColor* color, const TMatrix& projection,
                       const TMatrix& modelView)>
        paintLine;
};

class TPartBin : public TNotifyClient {
public:
    enum TSyncState : int { ssIdle = 0, ssNeverSynced = 1, ssSyncing = 2, ssBackground = 3 };

    // partBinDir and cfgDir: internal folder paths ending in "\".
    TPartBin(const TString& partBinDir, const TString& cfgDir, TPartBinLibrary* library);
    ~TPartBin() override;
    TPartBin(const TPartBin&) = delete;
    TPartBin& operator=(const TPartBin&) = delete;

    void init();
    void deinit();
    void settingsIO(TIniFile& ini, bool read);

    TPartBinGroup* loadGroupFile(const TString& name, TPartBinGroupItem* parentRef, bool& isNew, bool topLevel);
    TPartBinGroup* loadBinRoot(TPartBinGroupItem* item);
    TPartBinGroup* findGroup(const TString& name, const TPartBinGroupItem* parentRef) const;
    TString groupFilePath(const TString& name, const TPartBinGroupItem* parentRef, bool folderOnly, bool withRoot) const;
    // The path of a group file, or, when that file is missing, the one file of its folder whose
    // name differs only in ASCII case.
    TString existingGroupFilePath(const TString& name, const TPartBinGroupItem* parentRef) const;
    // The file a group is read from and written to.
    TString groupFile(const TPartBinGroup& group) const;
    bool saveGroupFile(TPartBinGroup* group, bool& saved);
    void saveAll();
    // Saves the modified ones, synced to disk together, and stamps what was written.
    void saveGroupFiles(const std::vector<TPartBinGroup*>& groups);

    void syncAll();
    void backgroundSyncDone();
    void setHotTracking(bool on);
    void onNotify(TAppNotification* msg) override;

    // A key or name from a group file that stays inside the part bin folder: not empty, no
    // "..", no leading separator, no drive letter.
    static bool isSafeKey(const TString& key);

    // ---- used by the groups ----
    TPartBinLibrary* library() const { return library_; }
    TPartBinGroupInfo& groupInfo() { return groupInfo_; }
    void setSyncState(int state) { syncState_ = state; }
    int syncState() const { return syncState_; }
    bool ready() const { return ready_; }
    const TString& partBinDir() const { return partBinDir_; }
    const TString& cfgDir() const { return cfgDir_; }
    // Whether a part bin window shows the group in one of its views.
    bool isGroupShown(const TPartBinGroup* group) const;

    // ---- windows
    TPartBinWindow* newWindow(bool docked, bool registerIt);
    void windowClosed(TPartBinWindow* window);
    // Posts kind 49 when the last used window changes.
    void setLastWindow(TPartBinWindow* window);
    TPartBinWindow* lastWindow() const { return lastWindow_; }
    const std::vector<TPartBinWindow*>& windows() const { return windows_; }
    // The group a link leads to: its child when loaded, else loaded now (a bin's root for the
    // entries of the top-level group).
    TPartBinGroup* linkedGroup(TPartBinGroupItem* link);
    // The group a new view starts at: the root, or the group of its only entry.
    TPartBinGroup* startGroup();
    void setLinks(const TPartBinLinks& links) { links_ = links; }
    const TPartBinLinks& links() const { return links_; }
    TFontTexture* face(int slot) const;
    TTexture* image(int image) const;
    // A missing picture gives a cross of side x side pixels.
    TTexture* imageOrCross(int image, int side) const;
    bool isHotTracking() const;
    // The renderer's "allowHotTracking" alone.
    bool rendererAllowsHotTracking() const;
    // The hot-key context "partBinWinHotKeys".
    THotKeyGroup* windowKeys();
    // Takes a group made elsewhere (a bin's empty root, the in-memory top group) into the registry.
    TPartBinGroup* adoptGroup(std::unique_ptr<TPartBinGroup> group);
    TPartBinGroup* createGroup(const TString& name, TPartBinGroupItem* parentRef, int kind);

    // ---- favourites and history
    TPartBinUsageList& favorites() { return favorites_; }
    TPartBinUsageList& history() { return history_; }
    // Loads or saves "partBin.fav" or "partBin.his" of the configuration folder.
    bool favHistoryIO(bool load, bool isFavorites);
    // Ask, then clear (kind 47 / 48, code 1); false when empty or not confirmed.
    bool clearFavorites();
    bool clearHistory();
    // The working part joins the favourites when it is a library part (kind 47, code 2).
    bool addWorkPartFavorite();
    // The working part leaves the favourites (kind 47, code 3); always true.
    bool removeWorkPartFavorite();
    // A part inserted in a colour (none: the working colour) is stamped in the history (kind 48,
    // code 2).
    void partUsed(TLDSubFile* subFile, int colorCode);
    // Seconds since 1970 (a test may put its own clock in).
    int64_t now() const;
    void setClock(std::function<int64_t()> clock) { clock_ = std::move(clock); }
    // The reference name the lists keep for a subfile.
    TString listName(const TLDSubFile* subFile) const;
    void postList(int kind, int operation, TPartBinListEntry* entry, TLDSubFile* subFile);

    // ---- actions
    THotKeyGroup* globalKeys() { return globalKeys_.get(); }
    // The windows' popup menu (made on first use).
    TGuiContextMenu* contextMenu();
    TActionRegistry* registry() const { return registry_; }

    TPartBinGroup* root() const { return root_; }
    const std::vector<std::unique_ptr<TPartBinGroup>>& groups() const { return groups_; }
    bool initialised() const { return initialised_; }

    bool useHotTracking = true;
    int defZoom = 2;
    TMatrix defOri;
    int hisMaxAge = 0;
    int hisMaxCnt = 2000;
    TString lastExportDir;

private:
    // Empties list once the user agrees and posts kind; false when empty or declined.
    bool clearList(TPartBinUsageList& list, const char* question, int kind);
    void post(int kind);
    void finishSync();

    TString partBinDir_;
    TString cfgDir_;
    TPartBinLibrary* library_;
    std::vector<std::unique_ptr<TPartBinGroup>> groups_;
    TPartBinGroup* root_ = nullptr;
    bool ready_ = false;
    TPartBinGroupInfo groupInfo_;
    int syncState_ = ssNeverSynced;
    bool initialised_ = false;
    bool syncWanted_ = false;  // a sync asked for before init
    std::vector<TPartBinWindow*> windows_;
    TPartBinWindow* lastWindow_ = nullptr;
    TPartBinLinks links_;
    // The registry outlives the two contexts.
    std::unique_ptr<TActionRegistry> ownRegistry_;
    TActionRegistry* registry_ = nullptr;
    std::unique_ptr<THotKeyGroup> windowKeys_;
    std::unique_ptr<THotKeyGroup> globalKeys_;
    TPartBinUsageList favorites_;
    TPartBinUsageList history_;
    std::function<int64_t()> clock_;
    std::unique_ptr<TGuiContextMenu> contextMenu_;
};

// The display filter dialog's runner (the dialogs install it; tests give their own).
void setPartBinDisplayFilterDlg(std::function<bool(TPartBinWindow&)> dlg);
const std::function<bool(TPartBinWindow&)>& partBinDisplayFilterDlg();

// The library manager's bin link for the part bin: the end of a group batch finishes the
// sync; the colour bin's request goes on to the link that was there before.
class TPartBinLink : public TLDBinLink {
public:
    TPartBinLink(TPartBin& bin, TLDBinLink* previous) : bin_(bin), previous_(previous) {}
    void refreshColorGroups() override {
        if (previous_)
            previous_->refreshColorGroups();
    }
    void finishGroupSync() override;
    TLDBinLink* previous() const { return previous_; }

private:
    TPartBin& bin_;
    TLDBinLink* previous_;
};
