#include "bins/TColorBin.h"

#include <algorithm>
#include <ctime>

#include "app/TActionRegistry.h"
#include "app/TAppNotification.h"
#include "app/TEnvironmentManager.h"
#include "app/THotKeyGroup.h"
#include "bins/TBinNotifications.h"
#include "foundation/TNotifyKinds.h"
#include "bins/TColorBinActions.h"
#include "bins/TColorBinKinds.h"
#include "bins/TColorBinWindow.h"
#include "edit/TEditManager.h"
#include "foundation/TIniFile.h"
#include "foundation/TLogManager.h"
#include "foundation/TStringList.h"
#include "foundation/platform/FileSys.h"
#include "gui/TMenuBarManager.h"
#include "ldraw/library/TLDColorTable.h"
#include "ldraw/library/TLDrawColor.h"
#include "foundation/TShownPath.h"

namespace {
TColorBin* theBin = nullptr;
}  // namespace

TColorBin* colorBin() { return theBin; }
void setColorBin(TColorBin* bin) { theBin = bin; }

// ---------------------------------------------------------------- usage lists

TColorUsage* TColorUsageList::addUnique(int number, int now) {
    if (indexOf(number) >= 0)
        return nullptr;
    records_.push_back(std::make_unique<TColorUsage>());
    records_.back()->colorNumber = number;
    records_.back()->timeStamp = now;
    return records_.back().get();
}

TColorUsage* TColorUsageList::touch(int number, int now) {
    const int i = indexOf(number);
    std::unique_ptr<TColorUsage> r;
    if (i < 0) {
        r = std::make_unique<TColorUsage>();
        r->colorNumber = number;
    } else {
        r = std::move(records_[size_t(i)]);
        records_.erase(records_.begin() + i);
    }
    r->timeStamp = now;
    records_.insert(records_.begin(), std::move(r));
    return records_.front().get();
}

bool TColorUsageList::remove(int number) {
    const int i = indexOf(number);
    if (i < 0)
        return false;
    records_.erase(records_.begin() + i);
    return true;
}

int TColorUsageList::indexOf(int number) const {
    for (size_t i = 0; i < records_.size(); ++i)
        if (records_[i]->colorNumber == number)
            return int(i);
    return -1;
}

void TColorUsageList::exchangeLines(TStringList& lines, bool read) {
    if (!read) {
        lines.clear();
        for (const auto& r : records_) {
            TString s = TString(long(r->colorNumber));
            s += TString(":");
            s += TString(long(r->timeStamp));
            lines.add(s);
        }
        return;
    }
    records_.clear();
    for (int i = 0; i < lines.count(); ++i) {
        TString number, stamp;
        const TString& line = lines[i];
        const int colon = line.find(u':');
        number = colon >= 0 ? line.mid(0, colon) : line;
        stamp = colon >= 0 ? line.mid(colon + 1) : TString();
        records_.push_back(std::make_unique<TColorUsage>());
        records_.back()->colorNumber = readBinNumber(number, 16);
        records_.back()->timeStamp = readBinNumber(stamp, 0);
    }
}

// ---------------------------------------------------------------- life

TColorBin::TColorBin() {
    TEnvironmentManager* env = environmentManager();
    if (!env)
        ownRegistry_ = std::make_unique<TActionRegistry>();
    registry_ = env ? &env->actionRegistry() : ownRegistry_.get();
    globalKeys_ = std::make_unique<TColorBinHotKeys>(*registry_, hkcGlobal);
    windowKeys_ = std::make_unique<TColorBinHotKeys>(*registry_, hkcColorBinWin);
    menuKeys_ = std::make_unique<TColorBinHotKeys>(*registry_, hkcColorBinMenu);
    wheelKeys_ = std::make_unique<TColorBinHotKeys>(*registry_, hkcColorBinWheel);
    registerColorBinActions(*this);
    registry_->setGlobalChainGroup(gksColorBin, globalKeys_.get());
    if (TAppEnv* app = appEnv()) {
        binFolder_ = app->folders().colorBinDir;
        cfgFolder_ = app->folders().cfgDir;
    }
}

TColorBin::~TColorBin() {
    for (TColorBinWindow* w : windows_)
        w->releaseGroups();
    windows_.clear();
    lastWindow_ = nullptr;
    groups_.clear();
    root_ = nullptr;
    wheelKeys_.reset();
    menuKeys_.reset();
    windowKeys_.reset();
    globalKeys_.reset();
    favorites_.clear();
    history_.clear();
    if (theBin == this)
        theBin = nullptr;
}

void TColorBin::setFolders(const TString& binFolder, const TString& cfgFolder) {
    binFolder_ = binFolder;
    cfgFolder_ = cfgFolder;
}

TLDColorTable* TColorBin::colorTable() const { return colors_; }

TLDrawColor* TColorBin::getColor(int number) const { return colors_ ? colors_->getColor(uint32_t(number), true) : nullptr; }

int TColorBin::now() const { return clock_ ? clock_() : int(std::time(nullptr)); }

TFontTexture* TColorBin::face(int slot) const {
    if (links_.face)
        return links_.face(slot);
    const TMenuBarManager* bar = menuBarManager();
    return bar && bar->links().face ? bar->links().face(slot) : nullptr;
}

TTexture* TColorBin::image(int which) const {
    if (links_.image)
        return links_.image(which);
    const TMenuBarManager* bar = menuBarManager();
    return bar && bar->links().image ? bar->links().image(which) : nullptr;
}

void TColorBin::init() {
    TLogWriter log(logLevelProgress, TLogWriter::closeDone, std::string("Initializing color bin"));
    TBinGroupList* top = loadGroupFile(TString("sysRoot"), nullptr, true);
    root_ = dynamic_cast<TColorBinRootGroup*>(top);
    if (!root_) {
        auto made = std::make_unique<TColorBinRootGroup>(TString("sysRoot"), nullptr);
        made->setCaption(TString("Bin selection"));
        root_ = made.get();
        addGroup(std::move(made), nullptr);
    }
    root_->syncBins(binFolder_);
    // Groups loaded while others initialise are initialised too.
    for (size_t i = 0; i < groups_.size(); ++i)
        groups_[i]->initContent();
    favHistoryIO(true, true);
    favHistoryIO(true, false);
    subscribe(nkColorUsed);
    subscribe(nkChangeColor);
}

void TColorBin::deinit() {
    TLogWriter log(logLevelProgress, TLogWriter::closeDone, std::string("Deinitializing color bin"));
    saveAllGroups();
    favHistoryIO(false, true);
    favHistoryIO(false, false);
}

void TColorBin::settingsIO(TIniValueIO& group, bool read) {
    group.ioInt(read, TString("colorWheelSegCount"), segCount_, segCount_);
    group.ioInt(read, TString("colorWheelTilt"), tilt_, tilt_);
    group.ioBool(read, TString("useHotTracking"), useHotTracking_, useHotTracking_);
    segCount_ = std::clamp(segCount_, 8, 64);
    tilt_ = std::clamp(tilt_, 10, 80);
}

void TColorBin::exchangeSettings(TIniFile& cfg, bool load, bool firstRun) {
    (void)firstRun;
    settingsIO(cfg.getKeyGroup(TString("colorBin"))->store, load);
}

void TColorBin::setColorWheelSegCount(int n) { segCount_ = std::clamp(n, 8, 64); }
void TColorBin::setColorWheelTilt(int tilt) { tilt_ = std::clamp(tilt, 10, 80); }

// ---------------------------------------------------------------- groups

TBinGroupList* TColorBin::findGroup(const TString& name, const TBinFolderItem* parentRef) const {
    for (const auto& g : groups_)
        if (g->parentRef() == parentRef && g->name().equals(name, true))
            return g.get();
    return nullptr;
}

void TColorBin::addGroup(std::unique_ptr<TBinGroupList> group, TBinGroupList* parent) {
    if (!group)
        return;
    TBinGroupList* g = group.get();
    if (std::none_of(groups_.begin(), groups_.end(), [g](const auto& p) { return p.get() == g; }))
        groups_.push_back(std::move(group));
    if (parent && parent->kind() == cbkMenu)
        static_cast<TColorBinMenuGroup*>(parent)->addLink(g);
}

TString TColorBin::getGroupFilePath(const TString& name, const TBinFolderItem* parentRef) const {
    TString path = binFolder_;
    if (parentRef) {
        path += parentRef->name();
        path += TString("\\");
    }
    path += name;
    path += TString(".cbg");
    return path;
}

TBinGroupList* TColorBin::loadGroupFile(const TString& name, TBinFolderItem* parentRef, bool topLevel) {
    if (TBinGroupList* g = findGroup(name, parentRef))
        return g;
    // A group name becomes a file name in the bin folder: nothing may lead out of it.
    if (name.isEmpty() || name.find(u'/') >= 0 || name.find(u'\\') >= 0 || name.find(TString("..")) >= 0) {
        logMessage(defaultLog(), logLevelWarning, "Color bin group name \"%s\" refused: it is no plain file name.",
                   name.toUtf8().c_str());
        return nullptr;
    }
    const TString path = getGroupFilePath(name, parentRef);
    TLogWriter log(logLevelProgress, TLogWriter::closeWithResult, "Loading color bin group file \"%s\"",
                   shownPath(path).c_str());
    if (!pathExists(path)) {
        logMessage(&log, logLevelError, "File not found.");
        return nullptr;
    }
    TIniFile ini;
    if (!ini.loadFromFile(path)) {
        logMessage(&log, logLevelError, "Error during opening or reading.");
        return nullptr;
    }
    const TString kindText = ini.getKeyGroup(TString("options"))->store.getValue(TString("kind"), TString());
    const int kind = colorBinKindOfName(kindText);
    if (topLevel && kind != cbkSysRoot) {
        logMessage(&log, logLevelError, "The top level group must be of \"sysRoot\" kind.");
        return nullptr;
    }
    if (!topLevel && kind == cbkSysRoot) {
        logMessage(&log, logLevelError, "The \"sysRoot\" group kind can only be used as the toplevel group.");
        return nullptr;
    }
    if (kind == cbkUnknown) {
        logMessage(&log, logLevelError, "Unknown group kind \"%s\"", kindText.toUtf8().c_str());
        return nullptr;
    }
    std::unique_ptr<TBinGroupList> made = newColorBinGroup(kind, name, parentRef);
    TBinGroupList* group = made.get();
    groups_.push_back(std::move(made));
    group->load(ini, &log);
    return group;
}

bool TColorBin::saveGroupFile(TBinGroupList& group) {
    if (!group.modified())
        return true;
    const TString path = getGroupFilePath(group.name(), group.parentRef());
    TLogWriter log(logLevelProgress, TLogWriter::closeWithResult, "Saving color bin group file \"%s\"",
                   shownPath(path).c_str());
    TIniFile ini;
    if (!group.save(ini, &log))
        return false;
    path.makeFolders(false);
    if (!ini.saveToFile(path, "\r\n")) {
        logMessage(&log, logLevelError, "Error during writing.");
        group.setModified(true);
        return false;
    }
    return true;
}

void TColorBin::loadBinRoot(TBinFolderItem& folder) {
    TBinGroupList* top = loadGroupFile(TString("root"), &folder, false);
    if (!top) {
        auto made = std::make_unique<TColorBinMenuGroup>(TString("root"), &folder);
        top = made.get();
        addGroup(std::move(made), nullptr);
    }
    folder.setChild(top);
}

void TColorBin::saveAllGroups() {
    for (size_t i = 0; i < groups_.size(); ++i)
        saveGroupFile(*groups_[i]);
}

void TColorBin::refreshFilterGroups() {
    for (size_t i = 0; i < groups_.size(); ++i)
        if (groups_[i]->kind() == cbkFilter)
            static_cast<TColorBinFilterGroup*>(groups_[i].get())->rebuild();
}

// ---------------------------------------------------------------- favourites and history

void TColorBin::postBin(int kind, int code, TColorUsage* record, int number) {
    TColorBinNotice notice;
    notice.operation = code;
    notice.record = record;
    notice.colorCode = number;
    postOnHub<TColorBinNotification>(kind, notice);
}

namespace {
int workColorNumber() {
    TEditManager* edit = editManager();
    TLDrawColor* c = edit ? edit->workColor() : nullptr;
    return c ? int(c->code()) : 16;
}

bool confirmed(const char* question) {
    TEnvironmentManager* env = environmentManager();
    return env && env->confirm(TString("Confirm"), TString(question), 0) == qaYes;
}
}  // namespace

void TColorBin::addFavorite() {
    const int number = workColorNumber();
    if (TColorUsage* r = favorites_.addUnique(number, now()))
        postBin(nkColorBinList, boAdded, r, number);
}

bool TColorBin::removeFavorite() {
    const int number = workColorNumber();
    if (favorites_.remove(number))
        postBin(nkColorBinList, boRemoved, nullptr, number);
    return true;
}

bool TColorBin::clearList(TColorUsageList& list, const char* question, int kind) {
    if (list.count() == 0 || !confirmed(question))
        return false;
    list.clear();
    postBin(kind, boCleared, nullptr, 16);
    return true;
}

bool TColorBin::clearFavorites() { return clearList(favorites_, "Clear favorite colors?", nkColorBinList); }

bool TColorBin::clearHistory() { return clearList(history_, "Clear color usage history?", nkColorHistory); }

TLDrawColor* TColorBin::getHistoryColor(int index) {
    if (index < 0 || index >= history_.count())
        return getColor(0);
    TColorUsage* r = history_.at(index);
    if (!r->colour)
        r->colour = getColor(r->colorNumber);
    return r->colour;
}

bool TColorBin::favHistoryIO(bool read, bool favs) {
    const TString path = cfgFolder_ + TString(favs ? "colorBin.fav" : "colorBin.his");
    TLogWriter log(logLevelProgress, TLogWriter::closeWithResult, "%s color bin %s file \"%s\".",
                   read ? "Loading" : "Saving", favs ? "favorites" : "history", shownPath(path).c_str());
    TColorUsageList& list = favs ? favorites_ : history_;
    TStringList lines;
    if (read) {
        // A first start has neither file yet: an empty list, nothing to report.
        if (!zplat::fileInfo(path.toUtf8()).exists) {
            list.exchangeLines(lines, true);
            return true;
        }
        const bool ok = lines.loadFromFile(path);
        if (!ok) {
            logMessage(&log, logLevelError, "Could not open or read from file.");
            lines.clear();
        }
        list.exchangeLines(lines, true);
        return ok;
    }
    list.exchangeLines(lines, false);
    if (!lines.saveToFile(path, "\r\n")) {
        logMessage(&log, logLevelError, "Could not open or write to file.");
        return false;
    }
    return true;
}

void TColorBin::colorUsed(int number) {
    TColorUsage* r = history_.touch(number, now());
    postBin(nkColorHistory, boAdded, r, number);
}

void TColorBin::onNotify(TAppNotification* msg) {
    if (msg->kind() == nkChangeColor) {
        // A recolouring, its undo and redo: the editing views show it at once.
        if (TEnvironmentManager* env = environmentManager())
            env->requestRedraw(-1);
        return;
    }
    if (msg->kind() != nkColorUsed)
        return;
    auto* n = notificationCast<TWorkPartNotification>(msg);
    if (n && n->payload().colorCode >= 0)
        colorUsed(n->payload().colorCode);
}

// ---------------------------------------------------------------- windows and settings

TColorBinWindow* TColorBin::newWindow(bool docked, bool toEdge, bool registerIt) {
    auto* w = new TColorBinWindow(docked);
    if (registerIt) {
        if (TEnvironmentManager* env = environmentManager())
            env->addWindow(w);
        if (!docked && toEdge)
            w->moveToEdge();
    }
    setLastWindow(w);
    return w;
}

void TColorBin::setLastWindow(TColorBinWindow* window) {
    if (window == lastWindow_)
        return;
    lastWindow_ = window;
    postBin(nkColorBinState, boNone, nullptr, 16);
}

void TColorBin::setHotTracking(bool on) {
    useHotTracking_ = on;
    if (TNotifyHub* hub = notifyHub()) {
        THotTrackingNotice notice;
        notice.owner = htColorBin;
        THotTrackingNotification msg(nkHotTracking, notice);
        hub->post(msg);
    }
}

bool TColorBin::isHotTracking() const {
    if (!useHotTracking_)
        return false;
    if (links_.allowHotTracking)
        return links_.allowHotTracking();
    const TMenuBarManager* bar = menuBarManager();
    return !bar || !bar->links().allowHotTracking || bar->links().allowHotTracking();
}

void TColorBin::removeWindowRef(TColorBinWindow* window) {
    windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
}

void TColorBin::handleGlobalKey(TGuiInputEvent& key) { globalKeys_->handleKey(key); }
