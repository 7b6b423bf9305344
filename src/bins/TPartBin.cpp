/*
 * Keeps the part bin's groups, windows, favourites and usage history, and moves them between
 * memory and the files on disk. The owner calls init first, which loads the root group and both
 * lists; further groups are loaded when a link is followed, and deinit writes everything back.
 * Groups live in groups_ and refer to each other by plain pointers, so the sync is the step that
 * deletes dropped groups and clears the links to them. syncState_ ties the sync to the library's
 * background work: a pass ends at once, or later through backgroundSyncDone. Changes are announced
 * as notifications on the hub.
 */
#include "bins/TPartBin.h"

#include <algorithm>
#include <ctime>

#include "app/TAppNotification.h"
#include "app/TEnvironmentManager.h"
#include "bins/TBinNotifications.h"
#include "bins/TColorBinActions.h"
#include "app/TActionRegistry.h"
#include "bins/TPartBinActions.h"
#include "bins/TPartBinWindow.h"
#include "edit/TEditManager.h"
#include "edit/TWorkPart.h"
#include "foundation/TStopRequest.h"
#include "gui/TGuiContextMenu.h"
#include "gui/TMenuBarManager.h"
#include "bins/TPartBinGroupKinds.h"
#include "bins/TPartBinItem.h"
#include "bins/TPartBinCatList.h"
#include "bins/TPartBinLibrary.h"
#include "bins/TPartBinTools.h"
#include "bins/TPartBinOverview.h"
#include "bins/TPartBinListGroups.h"
#include "foundation/TIniFile.h"
#include "foundation/TLogManager.h"
#include "foundation/platform/FileSys.h"
#include "foundation/TShownPath.h"
#include "foundation/TStringList.h"
#include "ldraw/library/LibraryPaths.h"
#include "ldraw/library/TLDrawColor.h"
#include "ldraw/model/TLDSubFile.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDNotifications.h"

namespace {

const TString kGroupExt(".pbg");
const TString kInfoFile("partBinGroups.inf");

// The two location kinds that count as templates; onNotify uses this to decide whether a renamed
// file concerns the groups.
bool isTemplateKind(int kind) { return kind == lkDefTemplate || kind == lkUserTemplate; }

}  // namespace

TPartBin::TPartBin(const TString& partBinDir, const TString& cfgDir, TPartBinLibrary* library)
    : partBinDir_(partBinDir), cfgDir_(cfgDir), library_(library) {
    // The default orientation is built from three rotations: 180 degrees about x, then 20 about y,
    // then 30 about x. Each product is written into defOri itself, so the left operand is first
    // copied to m.
    defOri.setIdentity();
    defOri.setRotation(180, 1, 0, 0, true);
    TMatrix r;
    r.setRotation(20, 0, 1, 0, true);
    TMatrix m = defOri;
    defOri.mul(m, r);
    r.setRotation(30, 1, 0, 0, true);
    m = defOri;
    defOri.mul(m, r);
    TEnvironmentManager* env = environmentManager();
    // Without an environment manager the bin brings its own action registry, so registry_ is valid
    // either way. It has to be set before the key groups and the actions below, which use it.
    if (!env)
        ownRegistry_ = std::make_unique<TActionRegistry>();
    registry_ = env ? &env->actionRegistry() : ownRegistry_.get();
    globalKeys_ = std::make_unique<TColorBinHotKeys>(*registry_, hkcGlobal);
    windowKeys_ = std::make_unique<TColorBinHotKeys>(*registry_, hkcPartBinWin);
    registerPartBinActions(*this);
    registry_->setGlobalChainGroup(gksPartBin, globalKeys_.get());
}

// Jobs must have ended before the members go, and the windows are told to let go of the bin
// because they are not deleted here.
TPartBin::~TPartBin() {
    // No job of the pool may outlive its group.
    if (library_ && syncState_ == ssBackground)
        library_->waitGroupsIdle();
    for (TPartBinWindow* w : windows_)
        w->detachBin();
}

// ---------------------------------------------------------------- windows

TPartBinWindow* TPartBin::newWindow(bool docked, bool registerIt) {
    // windows_ holds plain pointers and does not own the window. Without registration, or without
    // an environment manager, looking after the returned window is up to the caller.
    auto* w = new TPartBinWindow(*this, docked);
    windows_.push_back(w);
    if (registerIt)
        if (TEnvironmentManager* env = environmentManager())
            env->addWindow(w);
    setLastWindow(w);
    return w;
}

// Takes a closing window off the list; an unknown window is ignored. The entry is erased before a
// successor is chosen, so back() cannot return the window that is closing. With no window left,
// the last window becomes null.
void TPartBin::windowClosed(TPartBinWindow* window) {
    auto it = std::find(windows_.begin(), windows_.end(), window);
    if (it == windows_.end())
        return;
    windows_.erase(it);
    if (lastWindow_ == window)
        setLastWindow(windows_.empty() ? nullptr : windows_.back());
}

// The state notice goes out on a real change only, so setting the same window again costs nothing.
void TPartBin::setLastWindow(TPartBinWindow* window) {
    if (window == lastWindow_)
        return;
    lastWindow_ = window;
    post(nkPartBinState);
}

// Only the top level of each window's current view counts; a group further down the path or in
// another view is not regarded as shown.
bool TPartBin::isGroupShown(const TPartBinGroup* group) const {
    for (TPartBinWindow* w : windows_)
        if (TPartBinGroupGrid* top = w->currentView().top(); top && &top->group() == group)
            return true;
    return false;
}

// Resolves a link in three steps: the child it already has, the bin's "root" group when the link
// sits in the root group, and otherwise the link's own loading. Null comes back for a null link,
// and whatever loadGroup returns is passed on as it is.
TPartBinGroup* TPartBin::linkedGroup(TPartBinGroupItem* link) {
    if (!link)
        return nullptr;
    if (link->child())
        return link->child();
    if (link->owner() == root_)
        return loadBinRoot(link);
    return link->loadGroup(true);
}

// Picks the group to begin with. When the root holds a single item and that is a link, the user is
// taken straight into that bin; with two bins, or if the link gives no group, the root itself is
// returned.
TPartBinGroup* TPartBin::startGroup() {
    if (!root_)
        return nullptr;
    // Pending work runs before the count is read, since it may change the items the decision below
    // rests on.
    root_->runPendingSync();
    if (root_->count() == 1 && root_->itemAt(0)->kind() == pbkGroupLink)
        if (TPartBinGroup* g = linkedGroup(static_cast<TPartBinGroupItem*>(root_->itemAt(0))))
            return g;
    return root_;
}

THotKeyGroup* TPartBin::windowKeys() { return windowKeys_.get(); }

// The menu is built on first use and kept for later calls.
TGuiContextMenu* TPartBin::contextMenu() {
    if (!contextMenu_)
        contextMenu_ = newPartBinContextMenu(*this);
    return contextMenu_.get();
}

// Fonts and images come from functions the menu bar's owner supplies. This method and the two
// after it return null when there is no menu bar or the function is not set, so callers must cope
// with null.
TFontTexture* TPartBin::face(int slot) const {
    const TMenuBarManager* bar = menuBarManager();
    return bar && bar->links().face ? bar->links().face(slot) : nullptr;
}

TTexture* TPartBin::image(int which) const {
    const TMenuBarManager* bar = menuBarManager();
    return bar && bar->links().image ? bar->links().image(which) : nullptr;
}

TTexture* TPartBin::imageOrCross(int which, int side) const {
    const TMenuBarManager* bar = menuBarManager();
    return bar && bar->links().imageOrCross ? bar->links().imageOrCross(which, side) : nullptr;
}

bool TPartBin::isHotTracking() const { return useHotTracking && rendererAllowsHotTracking(); }

// Asks the bin's own link first and the menu bar's second; when neither is set, hot tracking is
// allowed.
bool TPartBin::rendererAllowsHotTracking() const {
    if (links_.allowHotTracking)
        return links_.allowHotTracking();
    const TMenuBarManager* bar = menuBarManager();
    return !bar || !bar->links().allowHotTracking || bar->links().allowHotTracking();
}

// Tells whether a group name is a plain relative path. Empty names, a leading separator, a colon
// anywhere and a ".." part are refused. For "a/../b" the parts are "a", ".." and "b", so it fails
// at the second, while "a..b" is one ordinary part and passes.
bool TPartBin::isSafeKey(const TString& key) {
    if (key.isEmpty() || key[0] == u'\\' || key[0] == u'/' || key.find(u':') >= 0)
        return false;
    TString rest = key;
    // Both separators are made one, so the loop needs to split at backslashes only.
    rest.replaceChar(u'/', u'\\');
    int start = 0;
    while (start <= rest.length()) {
        int end = rest.find(u'\\', start);
        if (end < 0)
            end = rest.length();
        // Parts are trimmed before the comparison, so ".." with blanks around it is refused as
        // well.
        const TString part = rest.mid(start, end - start).trimmed();
        if (part == TString(".."))
            return false;
        start = end + 1;
    }
    return true;
}

// Reads or writes the settings in the "partBin" section. Each value is handed over as its own
// default, so the present value serves as the fallback for a missing key.
void TPartBin::settingsIO(TIniFile& ini, bool read) {
    TIniValueIO& g = ini.getKeyGroup(TString("partBin"))->store;
    g.ioBool(read, TString("useHotTracking"), useHotTracking, useHotTracking);
    g.ioMatrix(read, TString("defOri"), defOri, TMatrix(defOri), true);
    g.ioInt(read, TString("hisMaxCnt"), hisMaxCnt, hisMaxCnt);
    // hisMaxAge is kept at zero or below. The check stands on both sides of the transfer, so a
    // positive value is neither written nor kept after reading.
    if (hisMaxAge > 0)
        hisMaxAge = 0;
    g.ioInt(read, TString("hisMaxAge"), hisMaxAge, hisMaxAge);
    if (hisMaxAge > 0)
        hisMaxAge = 0;
    g.ioString(read, TString("lastExportDir"), lastExportDir, lastExportDir);
    if (read) {
        // Brings a typed or stored folder into the form with backslashes and one at the end: "a/b"
        // becomes "a\b\". An empty value stays empty, as a lone backslash would mean the root of a
        // drive.
        lastExportDir.trim();
        lastExportDir.replaceChar(u'/', u'\\');
        if (!lastExportDir.isEmpty() && lastExportDir.last() != u'\\')
            lastExportDir += u'\\';
    }
}

// ---------------------------------------------------------------- groups and files

TPartBinGroup* TPartBin::findGroup(const TString& name, const TPartBinGroupItem* parentRef) const {
    // A name is unique only below its parent link, because every bin has a group called "root".
    // Case is ignored, and dropped groups are passed over so that a new group can take their name
    // before the sync deletes them.
    for (const auto& group : groups_)
        if (!group->dropped && group->parentRef() == parentRef && group->name().equals(name, true))
            return group.get();
    return nullptr;
}

// Builds the path of a group from the bin folder, the parent link's name and the group name. With
// parent "Mine" and name "root" it gives "Mine\root.pbg" without the root folder, and "Mine" with
// folderOnly. The parts are simply joined, so partBinDir_ must end in a separator.
TString TPartBin::groupFilePath(const TString& name, const TPartBinGroupItem* parentRef, bool folderOnly,
                                bool withRoot) const {
    TString path = withRoot ? partBinDir_ : TString();
    if (parentRef) {
        path += parentRef->getName();
        path += u'\\';
    }
    path += name;
    if (folderOnly) {
        // A name without any separator has no folder, which gives an empty string here.
        const int sep = path.findLast(u'\\');
        return sep >= 0 ? path.mid(0, sep) : TString();
    }
    path += kGroupExt;
    return path;
}

// Finds the file really on disk for a group. If none matches, the constructed path is returned, so
// the caller still has to test that the file exists.
TString TPartBin::existingGroupFilePath(const TString& name, const TPartBinGroupItem* parentRef) const {
    const TString path = groupFilePath(name, parentRef, false, true);
    if (zplat::fileInfo(path.toUtf8()).isFile)
        return path;
    // A case-sensitive file system: the one file of the folder that differs only in case.
    const int sep = path.findLast(u'\\');
    const TString folder = path.mid(0, sep + 1);
    const TString wanted = path.mid(sep + 1);
    std::vector<std::string> hits;
    zplat::listDirKinds(folder.toUtf8(), [&](const std::string& entry, zplat::EntryKind kind) {
        if (kind == zplat::EntryKind::file && TString(entry, true).equals(wanted, true))
            hits.push_back(entry);
    });
    if (hits.empty())
        return path;
    // Directory order is not fixed, so sorting makes the choice the same each time when several
    // files differ only in case.
    std::sort(hits.begin(), hits.end());
    return folder + TString(hits.front(), true);
}

// Creates an empty group of the class that fits the kind and hands it to groups_; reading its file
// is left to the caller. A sysRoot group takes no parent link.
TPartBinGroup* TPartBin::createGroup(const TString& name, TPartBinGroupItem* parentRef, int kind) {
    std::unique_ptr<TPartBinGroup> group;
    switch (kind) {
        case gkSysRoot:
            group = std::make_unique<TPartBinRootGroup>(*this, name);
            break;
        case gkFilter:
            group = std::make_unique<TPartBinFilterGroup>(*this, name, parentRef, kind);
            break;
        case gkDirList:
            group = std::make_unique<TPartBinDirListGroup>(*this, name, parentRef, kind);
            break;
        case gkSearch:
            group = std::make_unique<TPartBinSearchGroup>(*this, name, parentRef, kind);
            break;
        case gkCatList:
            group = std::make_unique<TPartBinCatListGroup>(*this, name, parentRef, kind);
            break;
        case gkOverview:
            group = std::make_unique<TPartBinOverviewGroup>(*this, name, parentRef);
            break;
        case gkTools:
            group = std::make_unique<TPartBinToolsGroup>(*this, name, parentRef);
            break;
        case gkFavorites:
            group = std::make_unique<TPartBinFavoritesGroup>(*this, name, parentRef);
            break;
        case gkHistory:
            group = std::make_unique<TPartBinHistoryGroup>(*this, name, parentRef);
            break;
        default:
            // The kinds still to come keep their items as a basic group does.
            group = std::make_unique<TPartBinBasicGroup>(*this, name, parentRef, kind);
            break;
    }
    return adoptGroup(std::move(group));
}

// The bin owns the group from here on. The returned pointer stays valid when groups_ grows, since
// the vector moves the unique_ptr and not the group.
TPartBinGroup* TPartBin::adoptGroup(std::unique_ptr<TPartBinGroup> group) {
    groups_.push_back(std::move(group));
    return groups_.back().get();
}

// Returns the group from memory or reads it from its file, null on failure. isNew is true only if
// the file was read by this call. Failures up to the kind checks leave groups_ unchanged, because
// the group is created after them.
TPartBinGroup* TPartBin::loadGroupFile(const TString& name, TPartBinGroupItem* parentRef, bool& isNew, bool topLevel) {
    isNew = false;
    if (TPartBinGroup* hit = findGroup(name, parentRef))
        return hit;
    // Both name parts are checked before any path is built from them, since they end up joined to
    // the bin folder.
    if (!isSafeKey(name) || (parentRef && !isSafeKey(parentRef->getName()))) {
        logMessage(defaultLog(), logLevelWarning, "The part bin group \"%s\" lies outside the part bin folder and is not loaded.",
                   shownPath(name).c_str());
        return nullptr;
    }
    const TString path = existingGroupFilePath(name, parentRef);
    TLogWriter log(logLevelProgress, TLogWriter::closeDone, "Loading part bin group file \"%s\"",
                   ldlib::shownPath(path).c_str());
    if (!zplat::fileInfo(path.toUtf8()).isFile) {
        logMessage(&log, logLevelError, "File not found.");
        return nullptr;
    }
    TPartBinGroupFile file;
    if (!file.read(path)) {
        logMessage(&log, logLevelError, "Error during opening or reading.");
        return nullptr;
    }
    const TString kindText = file.options()->store.getValue(TString("kind"), TString());
    const int kind = partBinKindIndex(kindText.trimmed());
    // The sysRoot kind and the top level belong together: each without the other is refused, and
    // below the top an unknown kind is refused too.
    if (topLevel && kind != gkSysRoot) {
        logMessage(&log, logLevelError, "The toplevel group must be of \"sysRoot\" kind.");
        return nullptr;
    }
    if (!topLevel && kind == gkUnknown) {
        logMessage(&log, logLevelError, "Unknown group kind \"%s\"", kindText.toUtf8().c_str());
        return nullptr;
    }
    if (!topLevel && kind == gkSysRoot) {
        logMessage(&log, logLevelError, "The \"sysRoot\" group kind can only be used as the toplevel group.");
        return nullptr;
    }
    TPartBinGroup* group = createGroup(name, parentRef, kind);
    // The found path is remembered, so a later save goes back to the same file even if its case
    // differs from the group name.
    group->loadedPath = path;
    group->load(file, &log);
    isNew = true;
    return group;
}

// Gives the link the "root" group of its bin. If the file is absent or refused, an empty basic
// group takes its place, so the result is not null. Storing it as the child lets linkedGroup
// return it directly next time.
TPartBinGroup* TPartBin::loadBinRoot(TPartBinGroupItem* item) {
    bool isNew = false;
    TPartBinGroup* group = loadGroupFile(TString("root"), item, isNew, false);
    if (!group)
        group = createGroup(TString("root"), item, gkBasic);
    item->setChild(group);
    return group;
}

TString TPartBin::groupFile(const TPartBinGroup& group) const {
    return group.loadedPath.isEmpty() ? groupFilePath(group.name(), group.parentRef(), false, true) : group.loadedPath;
}

// The return value and saved say different things: an unmodified group or one without a file gives
// true with saved false, as nothing had to be written. Only a write that went through sets saved.
bool TPartBin::saveGroupFile(TPartBinGroup* group, bool& saved) {
    saved = false;
    if (!group->modified || !group->hasFile())
        return true;
    const TString path = groupFile(*group);
    TLogWriter log(logLevelProgress, TLogWriter::closeDone, "Saving part bin group file \"%s\"",
                   ldlib::shownPath(path).c_str());
    if (!isSafeKey(group->name()) || !path.makeFolders(false)) {
        logMessage(&log, logLevelWarning, "Could not create directories.");
        return false;
    }
    TPartBinGroupFile file;
    file.path = path;
    if (!group->save(file, &log))
        return false;
    if (!file.saveToFile(path, "\r\n")) {
        logMessage(&log, logLevelError, "Error during writing.");
        // The group is marked again so that the next save retries after the failed write.
        group->modified = true;
        return false;
    }
    saved = true;
    return true;
}

void TPartBin::saveAll() {
    std::vector<TString> keys;
    for (const auto& group : groups_)
        keys.push_back(group->getPathName());
    // Entries of groups that no longer exist are taken out of the group info before the files are
    // written.
    groupInfo_.prune(keys);
    // Category lists last: their stored groups must not leave the folder newer than the list.
    std::vector<TPartBinGroup*> order;
    // Two passes keep the order within each kind: groups A, list L and B become A, B, L. firstList
    // then points at L and splits the row into the two batches.
    for (const auto& group : groups_)
        if (!dynamic_cast<TPartBinCatListGroup*>(group.get()))
            order.push_back(group.get());
    for (const auto& group : groups_)
        if (dynamic_cast<TPartBinCatListGroup*>(group.get()))
            order.push_back(group.get());
    // The files reach the disk together, the groups first and then the lists (one sync after
    // the other for each of a hundred new groups is slow).
    const auto firstList = std::find_if(order.begin(), order.end(), [](TPartBinGroup* group) {
        return dynamic_cast<TPartBinCatListGroup*>(group) != nullptr;
    });
    saveGroupFiles(std::vector<TPartBinGroup*>(order.begin(), firstList));
    saveGroupFiles(std::vector<TPartBinGroup*>(firstList, order.end()));
}

void TPartBin::saveGroupFiles(const std::vector<TPartBinGroup*>& groups) {
    std::vector<std::pair<TPartBinGroup*, int>> written;  // a group and its commit in the batch
    zplat::AtomicWriteBatch batch;
    for (TPartBinGroup* group : groups) {
        // The count before the save is the index this group's write will get in the batch. If the
        // count has not grown afterwards, there is no commit to follow up and the group is not
        // noted.
        const int commit = batch.count();
        bool saved = false;
        saveGroupFile(group, saved);
        if (saved && batch.count() > commit)
            written.emplace_back(group, commit);
    }
    // The files are put in place here, so their times can be read only after this call.
    if (!batch.finish())
        logMessage(defaultLog(), logLevelError, "Some part bin group files could not be written.");
    for (const auto& [group, commit] : written) {
        // One file may fail while others succeed, so each commit is checked by itself. A group
        // whose file was not replaced is marked modified again and its recorded time stays
        // untouched.
        if (!batch.replaced(commit)) {
            group->modified = true;
            continue;
        }
        // The file's own time: the resync test compares the two for equality.
        const zplat::FileInfo info = zplat::fileInfo(groupFile(*group).toUtf8());
        groupInfo_.touch(group->getPathName(), info.exists ? info.mtime : 0);
    }
}

// ---------------------------------------------------------------- start-up and shutdown

void TPartBin::init() {
    TLogWriter log(logLevelProgress, TLogWriter::closeDone, "Initializing part bin");
    bool isNew = false;
    // Loading comes first, as the steps below need a root. If the file is missing or refused, an
    // empty root group is used instead.
    root_ = loadGroupFile(TString("sysRoot"), nullptr, isNew, true);
    if (!root_)
        root_ = adoptGroup(std::make_unique<TPartBinRootGroup>(*this, TString("sysRoot")));
    if (root_->kind() == gkSysRoot)
        static_cast<TPartBinRootGroup*>(root_)->syncBins();
    const TString infoPath = cfgDir_ + kInfoFile;
    // With no info file yet, the empty info is marked as modified so that it counts as needing to
    // be saved.
    if (pathExists(infoPath))
        groupInfo_.load(infoPath);
    else
        groupInfo_.modified = true;
    favHistoryIO(true, true);
    favHistoryIO(true, false);
    subscribe(nkPartUsed);
    subscribe(nkFileRenamed);
    subscribe(nkFilesClosing);
    // A syncAll that came too early only set syncWanted_; it is made up for here, after the flag
    // is set, as syncAll would otherwise put itself off again.
    initialised_ = true;
    if (syncWanted_) {
        syncWanted_ = false;
        syncAll();
    }
}

// Waits for background jobs first, so that no group changes while it is being saved.
void TPartBin::deinit() {
    TLogWriter log(logLevelProgress, TLogWriter::closeDone, "Deinitializing part bin");
    if (library_ && syncState_ == ssBackground)
        library_->waitGroupsIdle();
    // If init has not run, the lists in memory are empty; saving them would overwrite the stored
    // ones.
    if (!initialised_)
        return;
    saveAll();
    groupInfo_.save(cfgDir_ + kInfoFile);
    favHistoryIO(false, true);
    favHistoryIO(false, false);
}

// ---------------------------------------------------------------- favourites and history

int64_t TPartBin::now() const { return clock_ ? clock_() : static_cast<int64_t>(std::time(nullptr)); }

// The name under which a part is listed: the library's reference name, or the file's name when
// there is no library or it gives none. A null part gives an empty name.
TString TPartBin::listName(const TLDSubFile* subFile) const {
    if (!subFile)
        return TString();
    TString name = library_ ? library_->refName(subFile, 0) : TString();
    if (name.isEmpty() && subFile->file())
        name = subFile->file()->name();
    return name;
}

void TPartBin::postList(int kind, int operation, TPartBinListEntry* entry, TLDSubFile* subFile) {
    TPartBinNotice notice;
    notice.operation = operation;
    notice.entry = entry;
    notice.subFile = subFile;
    postOnHub<TPartBinNotification>(kind, notice);
}

// Loads or saves one of the two lists. Favourites are passed a limit of 0 and the history
// hisMaxCnt. On loading, a missing file counts as success and leaves the list as it is.
bool TPartBin::favHistoryIO(bool load, bool isFavorites) {
    const TString path = cfgDir_ + TString(isFavorites ? "partBin.fav" : "partBin.his");
    TLogWriter log(logLevelProgress, TLogWriter::closeDone, "%s part bin %s file \"%s\".", load ? "Loading" : "Saving",
                   isFavorites ? "favorites" : "history", shownPath(path).c_str());
    TPartBinUsageList& list = isFavorites ? favorites_ : history_;
    const int limit = isFavorites ? 0 : hisMaxCnt;
    TStringList lines;
    if (load) {
        if (!zplat::fileInfo(path.toUtf8()).exists)
            return true;  // first start: nothing kept yet
        if (!lines.loadFromFile(path)) {
            logMessage(&log, logLevelError, "Could not open or read from file.");
            return false;
        }
        list.io(lines, true, isFavorites, limit);
        return true;
    }
    list.io(lines, false, isFavorites, limit);
    if (!lines.saveToFile(path, "\r\n")) {
        logMessage(&log, logLevelError, "Could not open or write to file.");
        return false;
    }
    return true;
}

namespace {
// Without an environment manager nobody can be asked, and the answer counts as no.
bool partBinConfirmed(const char* question) {
    TEnvironmentManager* env = environmentManager();
    return env && env->confirm(TString("Confirm"), TString(question), 0) == qaYes;
}

// Null unless the working part is a subfile.
TLDSubFile* workPartSubFile() {
    TEditManager* edit = editManager();
    return edit && edit->workPart().kind() == TWorkPart::wkSubFile ? edit->workPart().subFile() : nullptr;
}
}  // namespace

// An empty list returns false before any question is put. The notice carries no entry, since it
// concerns the whole list.
bool TPartBin::clearList(TPartBinUsageList& list, const char* question, int kind) {
    if (list.count() == 0 || !partBinConfirmed(question))
        return false;
    list.clear();
    postList(kind, boCleared, nullptr, nullptr);
    return true;
}

bool TPartBin::clearFavorites() { return clearList(favorites_, "Clear favorite parts?", nkPartBinFavourites); }

bool TPartBin::clearHistory() { return clearList(history_, "Clear part useage history?", nkPartBinHistory); }

bool TPartBin::addWorkPartFavorite() {
    TLDSubFile* subFile = workPartSubFile();
    TLDFile* file = subFile ? subFile->file() : nullptr;
    if (!file)
        return false;
    const int where = file->locationKind();
    // The range test relies on the order of the location kinds: those from lkOffPrims to
    // lkUserSource must stay adjacent. lkDonors lies outside the range and is named separately.
    const bool libraryPart = (where >= lkOffPrims && where <= lkUserSource) || where == lkDonors;
    if (!libraryPart || !subFile->isPartLevel())
        return false;
    TPartBinListEntry* entry = favorites_.addFavorite(subFile, listName(subFile));
    if (!entry)
        return false;
    postList(nkPartBinFavourites, boAdded, entry, subFile);
    return true;
}

namespace {
// The function object is a local static, built at first use, so the dialog can be set even while
// other global objects are still being initialised.
std::function<bool(TPartBinWindow&)>& filterDlg() {
    static std::function<bool(TPartBinWindow&)> dlg;
    return dlg;
}
}  // namespace

void setPartBinDisplayFilterDlg(std::function<bool(TPartBinWindow&)> dlg) { filterDlg() = std::move(dlg); }
const std::function<bool(TPartBinWindow&)>& partBinDisplayFilterDlg() { return filterDlg(); }

bool TPartBin::removeWorkPartFavorite() {
    TLDSubFile* subFile = workPartSubFile();
    if (favorites_.removeSubFile(subFile, library_))
        postList(nkPartBinFavourites, boRemoved, nullptr, subFile);
    return true;
}

// Records a use in the history; parts that are not at part level are left out. A negative colour
// code means that none was given: the working colour's code is taken, or 16 if there is none.
void TPartBin::partUsed(TLDSubFile* subFile, int colorCode) {
    if (!subFile || !subFile->isPartLevel())
        return;
    if (colorCode < 0) {
        TEditManager* edit = editManager();
        TLDrawColor* c = edit ? edit->workColor() : nullptr;
        colorCode = c ? int(c->code()) : 16;
    }
    TPartBinListEntry* entry = history_.touch(subFile, listName(subFile), unsigned(colorCode), now());
    postList(nkPartBinHistory, boAdded, entry, subFile);
}

// ---------------------------------------------------------------- sync

void TPartBin::post(int kind) {
    if (TNotifyHub* hub = notifyHub()) {
        TPartBinNotification msg(kind, TPartBinNotice());
        hub->post(msg);
    }
}

// One pass over the groups: open the phase, refresh and load children, delete dropped groups,
// clear links to them, then request the remaining syncs. Whether the pass ends here or in the
// background is decided by syncState_ at the end.
void TPartBin::syncAll() {
    if (!initialised_) {
        syncWanted_ = true;  // the groups are not loaded yet: the sync runs after init
        return;
    }
    // The program is ending: the groups stay as stored.
    if (syncState_ > ssNeverSynced || zstop::requested())
        return;
    TLogWriter log(logLevelProgress, TLogWriter::closeDone, "Syncing partbin content");
    post(nkPartBinList);
    syncState_ = ssSyncing;
    // The loops run over a copy of the pointers, because updating and loading children can add
    // groups to groups_, which would invalidate an iterator over it.
    std::vector<TPartBinGroup*> pass;
    for (const auto& group : groups_)
        pass.push_back(group.get());
    for (TPartBinGroup* group : pass) {
        ++group->contentVersion;
        group->syncPhase(true);
    }
    for (TPartBinGroup* group : pass) {
        // Groups without time stamps are skipped entirely here, so neither their content nor their
        // children are loaded in this loop.
        if (!group->usesTimeStamps())
            continue;
        if (group->isOutdated(group->getCachedTimeStamp()))
            group->updateContent();
        group->loadChildren();
    }
    // The addresses of deleted groups are kept for comparison only and must not be dereferenced.
    std::vector<const TPartBinGroup*> gone;
    for (auto it = groups_.begin(); it != groups_.end();) {
        if ((*it)->dropped) {
            gone.push_back(it->get());
            it = groups_.erase(it);
        } else {
            ++it;
        }
    }
    // No link keeps pointing at a deleted group.
    if (!gone.empty())
        for (const auto& group : groups_)
            for (int i = 0; i < group->count(); ++i)
                if (group->itemAt(i)->kind() == pbkGroupLink) {
                    auto* link = static_cast<TPartBinGroupItem*>(group->itemAt(i));
                    if (std::find(gone.begin(), gone.end(), link->child()) != gone.end())
                        link->forgetChild();
                }
    // This goes by index and reads the size anew each time, so groups added during the pass are
    // included and a request that adds more does no harm.
    for (size_t i = 0; i < groups_.size(); ++i) {
        TPartBinGroup* group = groups_[i].get();
        if (group->needsResync(group->getCachedTimeStamp()))
            group->requestSync();
    }
    // If the state is still ssSyncing, no request has moved work to the background and the pass is
    // over.
    if (syncState_ == ssSyncing) {
        finishSync();
        return;
    }
    // The null group is queued after the requests above; finishSync then waits for
    // backgroundSyncDone.
    if (library_)
        library_->queueGroup(nullptr);
    logIf(&log, logLevelInfo, "Some work will be done in the background, please wait.");
}

void TPartBin::backgroundSyncDone() {
    // A report that arrives when no background sync is running is ignored, so finishSync is not
    // run twice for one pass.
    if (syncState_ != ssBackground)
        return;
    logIf(defaultLog(), logLevelProgress, "Partbin background syncing is done.");
    finishSync();
}

// State and ready_ are set before the groups and listeners hear of it, so whoever reacts to the
// notice already finds the bin idle.
void TPartBin::finishSync() {
    syncState_ = ssIdle;
    ready_ = true;
    for (const auto& group : groups_)
        group->syncPhase(false);
    post(nkPartBinSyncDone);
}

void TPartBin::setHotTracking(bool on) {
    useHotTracking = on;
    if (TNotifyHub* hub = notifyHub()) {
        THotTrackingNotice notice;
        notice.owner = htPartBin;
        THotTrackingNotification msg(nkHotTracking, notice);
        hub->post(msg);
    }
}

// Handles three messages: a used part goes to the history, closing files are let go, and a renamed
// file is passed to the groups if it is or was a template.
void TPartBin::onNotify(TAppNotification* msg) {
    if (msg->kind() == nkPartUsed) {
        if (auto* used = notificationCast<TWorkPartNotification>(msg))
            if (used->payload().part && used->payload().part->kind() == TWorkPart::wkSubFile)
                partUsed(used->payload().part->subFile(), used->payload().colorCode);
        return;
    }
    auto* fileMsg = notificationCast<TLDFileNotification>(msg);
    if (!fileMsg)
        return;
    const TLDFileNotice& notice = fileMsg->payload();
    if (msg->kind() == nkFilesClosing) {
        // The lists resolve their names again.
        favorites_.forgetSubFiles();
        history_.forgetSubFiles();
        // The lists have dropped their subfile pointers by now in any state, but the groups are
        // asked to release files only while no sync is under way.
        if (syncState_ != ssIdle || !notice.files)
            return;
        std::vector<const TLDFile*> files(notice.files->begin(), notice.files->end());
        for (const auto& group : groups_)
            group->releaseFiles(files);
    } else if (msg->kind() == nkFileRenamed) {
        TLDFile* file = notice.file;
        if (!file)
            return;
        // firstCode holds the location kind before the change. A file moving from a template
        // folder to a part folder gives was true and now false, and the groups still have to hear
        // of it.
        const bool was = isTemplateKind(notice.firstCode);
        const bool now = isTemplateKind(file->locationKind());
        if (!was && !now)
            return;
        // The flag gathers the answers of the groups, so the windows are redrawn once at the end
        // and not once per group.
        bool changed = false;
        for (const auto& group : groups_)
            group->onFileNotice(file, was, now, changed);
        if (changed)
            for (TPartBinWindow* w : windows_)
                w->invalidate();
    }
}

// The way back from the library's group work: it ends the pass that syncAll left in the
// background.
void TPartBinLink::finishGroupSync() { bin_.backgroundSyncDone(); }
