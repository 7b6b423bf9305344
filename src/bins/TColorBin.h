// The colour bin: the single manager of the colour browser. It owns every loaded group (the
// registry, with the "sysRoot" group on top), the favourite colours and the usage history
// ("colorBin.fav", "colorBin.his" in the configuration folder), the settings of the "colorBin"
// group of "main.cfg", the four hot-key contexts with the colour bin's actions, and it makes the
// colour bin windows and remembers the last used one.
//
// GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/TAppEnv.h"
#include "app/TNotifyHub.h"
#include "foundation/TString.h"

class TActionRegistry;
class TBinFolderItem;
class TBinGroupList;
class TColorBinRootGroup;
class TColorBinWindow;
class TFontTexture;
class THotKeyGroup;
class TIniValueIO;
class TLDColorTable;
class TLDrawColor;
class TStringList;
class TTexture;
struct TGuiInputEvent;
struct TManipDrawing;
class TMatrix;

struct TColorUsage {
    int colorNumber = 16;
    int timeStamp = 0;
    TLDrawColor* colour = nullptr;  // looked up once when first needed
};

class TColorUsageList {
public:
    int count() const { return int(records_.size()); }
    TColorUsage* at(int i) const { return records_[size_t(i)].get(); }
    // Appends {number, now} unless a record of that number exists (null then).
    TColorUsage* addUnique(int number, int now);
    // The first record of that number moves to the front with the stamp now; a new one is
    // inserted there when there is none.
    TColorUsage* touch(int number, int now);
    // The first record of that number, keeping the order of the others; false when none.
    bool remove(int number);
    int indexOf(int number) const;
    void clear() { records_.clear(); }
    // "number:stamp" lines. Reading replaces the records, one per line.
    void exchangeLines(TStringList& lines, bool read);

private:
    std::vector<std::unique_ptr<TColorUsage>> records_;
};

// What the colour bin needs of the rest of the program besides the managers it finds by their
// global pointers; every link may be missing (then the menu bar's faces, pictures and hot
// tracking serve, and the wheel draws no ring).
struct TColorBinLinks {
    std::function<TFontTexture*(int slot)> face;
    std::function<TTexture*(int image)> image;
    std::function<bool()> allowHotTracking;
    // Draws the lit ring (model-view in the drawing's matrix) with the projection, context current.
    std::function<void(const TManipDrawing& drawing, const TMatrix& projection)> paintScene;
};

class TColorBin : public TNotifyClient, public TSettingsParty {
public:
    static constexpr int defSegCount = 32;
    static constexpr int defTilt = 35;

    // The registry: the environment manager's, or an own one without it (tests).
    TColorBin();
    ~TColorBin() override;

    // ---- life
    // Groups, favourites and history; then kind 55 stamps the history.
    void init();
    // Saves the modified groups, the favourites and the history.
    void deinit();
    void settingsIO(TIniValueIO& group, bool read);
    void exchangeSettings(TIniFile& cfg, bool load, bool firstRun) override;
    // The folders (internal paths with their separator); default: the application's.
    void setFolders(const TString& binFolder, const TString& cfgFolder);
    const TString& binFolder() const { return binFolder_; }
    const TString& cfgFolder() const { return cfgFolder_; }
    // The colour table the groups read (the library manager's by default).
    void setColorTable(TLDColorTable* table) { colors_ = table; }
    TLDColorTable* colorTable() const;
    // The definition of a number, made when missing; null without a colour table.
    TLDrawColor* getColor(int number) const;
    // Seconds since 1970 (a test may put its own clock in).
    int now() const;
    void setClock(std::function<int()> clock) { clock_ = std::move(clock); }
    void setLinks(const TColorBinLinks& links) { links_ = links; }
    const TColorBinLinks& links() const { return links_; }
    TFontTexture* face(int slot) const;
    TTexture* image(int image) const;

    // ---- groups
    TBinGroupList* findGroup(const TString& name, const TBinFolderItem* parentRef) const;
    // Registers the group once; a "menu" parent gets a link to it.
    void addGroup(std::unique_ptr<TBinGroupList> group, TBinGroupList* parent);
    TBinGroupList* loadGroupFile(const TString& name, TBinFolderItem* parentRef, bool topLevel);
    bool saveGroupFile(TBinGroupList& group);
    TString getGroupFilePath(const TString& name, const TBinFolderItem* parentRef) const;
    void loadBinRoot(TBinFolderItem& folder);
    void saveAllGroups();
    void refreshFilterGroups();
    TColorBinRootGroup* root() const { return root_; }
    int groupCount() const { return int(groups_.size()); }
    TBinGroupList* groupAt(int i) const { return groups_[size_t(i)].get(); }

    // ---- favourites and history
    void addFavorite();
    bool removeFavorite();
    bool clearFavorites();
    bool clearHistory();
    // The record's colour; colour 0 at or beyond the count.
    TLDrawColor* getHistoryColor(int index);
    TColorUsageList& favorites() { return favorites_; }
    TColorUsageList& history() { return history_; }
    bool favHistoryIO(bool read, bool favorites);
    // A colour an edit used: stamped in the history (kind 42, code 2).
    void colorUsed(int number);
    void onNotify(TAppNotification* msg) override;

    // ---- windows and settings
    // A window, registered with the environment manager unless it makes it itself (register
    // false: the layout's window factory adds it).
    TColorBinWindow* newWindow(bool docked, bool toEdge, bool registerIt = true);
    TColorBinWindow* lastWindow() const { return lastWindow_; }
    void setLastWindow(TColorBinWindow* window);
    void setHotTracking(bool on);
    bool isHotTracking() const;
    bool useHotTracking() const { return useHotTracking_; }
    int colorWheelSegCount() const { return segCount_; }
    void setColorWheelSegCount(int n);
    int colorWheelTilt() const { return tilt_; }
    void setColorWheelTilt(int tilt);
    void handleGlobalKey(TGuiInputEvent& key);
    // The windows alive (they let go of their groups when the colour bin goes first).
    void addWindowRef(TColorBinWindow* window) { windows_.push_back(window); }
    void removeWindowRef(TColorBinWindow* window);

    THotKeyGroup& globalKeys() { return *globalKeys_; }
    THotKeyGroup& windowKeys() { return *windowKeys_; }
    THotKeyGroup& menuKeys() { return *menuKeys_; }
    THotKeyGroup& wheelKeys() { return *wheelKeys_; }
    TActionRegistry& registry() { return *registry_; }

private:
    void postBin(int kind, int code, TColorUsage* record, int number);
    // Empties list once the user agrees and posts kind; false when empty or declined.
    bool clearList(TColorUsageList& list, const char* question, int kind);

    std::vector<std::unique_ptr<TBinGroupList>> groups_;
    TColorBinRootGroup* root_ = nullptr;
    TColorBinWindow* lastWindow_ = nullptr;
    std::vector<TColorBinWindow*> windows_;
    std::unique_ptr<TActionRegistry> ownRegistry_;
    TActionRegistry* registry_ = nullptr;
    std::unique_ptr<THotKeyGroup> globalKeys_, windowKeys_, menuKeys_, wheelKeys_;
    TColorUsageList favorites_;
    TColorUsageList history_;
    int segCount_ = defSegCount;
    int tilt_ = defTilt;
    bool useHotTracking_ = true;
    TString binFolder_, cfgFolder_;
    TLDColorTable* colors_ = nullptr;
    std::function<int()> clock_;
    TColorBinLinks links_;
};

// The colour bin of the program; null while there is none. The start-up fills the slot
// (installColorBin), a bin never fills it itself.
TColorBin* colorBin();
void setColorBin(TColorBin* bin);
