// The base of every user command. A concrete class serves the commands of one owner and tells
// them apart by a kind index of its own; menus, menu-bar buttons, hot keys and scripts reach a
// command only through this interface. An action belongs to the hot-key group it was added to.
#pragma once

#include "foundation/TString.h"
#include "render/TGuiInputEvent.h"

class TIniValueIO;
class TNotifyClient;

// The numeric id bases, by owner and context. Every id is unique over the program.
enum TActionIdBase : int {
    aidColorBinWinSecond = 7,
    aidEnvironment = 10000,
    aidLDrawManager = 20000,
    aidMenuBar = 30000,
    aidMenuWin = 31000,
    aidMenuBarWin = 32000,
    aidMenuGroups = 33000,
    aidColorBin = 40000,
    aidColorBinWin = 41000,
    aidColorBinMenu = 43000,
    aidColorBinWheel = 44000,
    aidPartBin = 50000,
    aidPartBinWin = 51000,
    aidPartBinWinSecond = 52000,
    aidPartBinWinNav = 53000,
    aidEditManager = 60000,
    aidEditSession = 61000,
    aidGridPresets = 62000,
    aidEditSessionModes = 62500,
    aidEditWin = 63000,
    aidEditPlacement = 64000,
    aidEditPins = 65000,
    aidEditWinSecond = 66000,
    aidEditWinThird = 67000,
    aidPathPoint = 68000,
    aidAnimation = 70000,
    aidSourceWin = 80000,
    aidSourceWinNav = 81000,
    aidScript = 90000,
    // Macros count up from here over the program run, above every other range.
    aidFirstMacro = 100001,
};

class TAction {
public:
    TAction() = default;
    TAction(const TAction&) = delete;
    TAction& operator=(const TAction&) = delete;

    // step is 1 for a plain run (hot key, menu entry, button, script); state entries of a menu
    // pass +1 or -1. True when the command was carried out.
    virtual bool execute(int step) = 0;
    virtual ~TAction();
    virtual int getId() const = 0;
    // The id text, such as "file_saveAs".
    virtual void getName(TString& out) const = 0;
    virtual int getDefaultHotKey() const = 0;
    virtual void getCaption(TString& out) const = 0;
    // detailed asks for a hint that describes the current setting where the class has one.
    virtual void getHint(TString& out, bool detailed) const = 0;
    virtual void getCategory(TString& out) const = 0;
    virtual bool hasStateText() const { return false; }
    virtual void getStateText(TString& out) const { out += "?"; }
    // Subscribes the client to the notification kinds after which the enabled state or the state
    // text may have changed.
    virtual void watchState(TNotifyClient& client) const { (void)client; }
    // May be offered in the configurable menu-bar lists.
    virtual bool isAvailable() const { return true; }
    virtual bool isEnabled() const { return true; }

    int hotKey() const { return hotKey_; }
    void setHotKey(int code) { hotKey_ = code; }
    TString name() const;

    // Exchanges the hot key with the key of the id text (looked up ignoring case). Loading: a
    // missing key gives the default, a present one its parsed value (none when unreadable).
    // Saving: the file form; no hot key is written as an empty value.
    void hotKeyIO(TIniValueIO& values, bool load);
    // append: the text trimmed, then (unless there is no hot key) a space when the text is not
    // empty and the display form. Otherwise the text becomes the display form alone.
    void appendHotKeyText(TString& text, bool append) const;
    // The caption, then " (" state ")".
    void getCaptionWithState(TString& out) const;
    // The hint; with withHotKey and a hot key, a space and the display form behind it.
    void getHintWithHotKey(TString& out, bool withHotKey, bool detailed) const;

private:
    int hotKey_ = noHotKey;
};

// The state texts of on/off settings.
void yesNoText(bool flag, TString& out);
void enabledText(bool flag, TString& out);
