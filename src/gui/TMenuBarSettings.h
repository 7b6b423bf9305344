// The menu bar's settings in "main.cfg": the switches of the key group "menu", the menus of the
// bar (text group "menuBarMenus", one group key a line) and its buttons (text group
// "menuBarBtns", one action id text a line, "sep" for a separator). A button line naming an
// action that does not exist (yet) is kept and written back, so buttons of commands that come
// later survive. When a stored list was made from older defaults the user is asked once
// whether to take the new ones. GUI thread only.
#pragma once

#include <functional>
#include <vector>

#include "app/TEnvDialogLinks.h"
#include "foundation/TString.h"
#include "gui/TMenuBarWin.h"

class TAction;
class TIniFile;

class TMenuBarSettings {
public:
    static constexpr int currentListVersion = 1;
    static constexpr int defaultMenuCount = 6;
    static constexpr int defaultButtonCount = 37;
    // The default menus: "file", "model", "view", "editSelect", "scripts", "prefs".
    static const int defaultMenus[defaultMenuCount];
    // The default buttons by numeric id (-1 a separator) with their id texts.
    struct DefaultButton {
        int id;
        const char* name;
    };
    static const DefaultButton defaultButtonTable[defaultButtonCount];

    // Where actions are found and questions asked; each defaults to the environment manager.
    struct Links {
        std::function<TAction*(const TString&)> findAction;
        std::function<TAction*(int)> findActionById;
        // May come before the main window exists.
        std::function<TQuestionAnswer(const TString& caption, const TString& text)> confirm;
        // Moves on when actions went away (the registry's removal count).
        std::function<int()> generation;
    };

    TMenuBarSettings();
    void setLinks(Links links) { links_ = std::move(links); }

    // The group "menu" and the two text groups, in this order. The menu windows' own switches
    // are kept by their owner and exchanged here.
    void configIO(TIniFile& ini, bool load, bool& useSmallFont, bool& useHotTracking);
    // Asks whether to take the new default list when the stored one's version is below the
    // current one; Yes raises the version and answers true.
    bool askUseNewDefaults(bool buttons);
    // The default menus and buttons; a default action that does not exist keeps its id text.
    void defaultLists(std::vector<int>& menus, std::vector<TMenuBarSlot>& buttons) const;
    // The slot looked up again by its id text: an action that appeared since it was read is
    // found, and after actions went away no slot keeps a pointer to one of them.
    TMenuBarSlot resolvedSlot(int index);
    // Every action slot carries its id text (the button list is kept by id text).
    void nameSlots();

    bool showMenuBar = true;
    int menuBarMenusVersion = currentListVersion;
    int defBarBtnsVersion = currentListVersion;
    std::vector<int> menuBarMenus;
    std::vector<TMenuBarSlot> menuBarBtns;

private:
    TAction* findAction(const TString& idText) const;
    TAction* findActionById(int id) const;
    TQuestionAnswer confirm(const TString& caption, const TString& text) const;
    int generation() const;

    Links links_;
    int resolvedGeneration_ = -1;
};
