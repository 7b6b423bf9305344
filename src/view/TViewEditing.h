// The window manager's editing side: files that arrive (command line, drop, a second start) go
// through it to the editing manager, which opens them as edit sessions or, dropped by reference,
// pastes references to them into the current session.
#pragma once

#include <functional>
#include <utility>

#include "app/TEnvWindowLinks.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "foundation/TStringList.h"
#include "view/TEditWindow.h"
#include "view/TViewStartup.h"

class TViewParts::Editing : public TEnvEditing {
public:
    explicit Editing(std::function<void(const TStringList&)> openFiles) : openFiles_(std::move(openFiles)) {}
    int sessionCount() const override { return editManager() ? editManager()->sessionCount() : 0; }
    bool currentHasSubfile() const override {
        return editManager() && editManager()->currentSession() && editManager()->currentSession()->subFile();
    }
    void setScriptFile(const TString&) override {}
    // The current session's paste road adds a reference line per file.
    void useByReference(const TStringList& names) override {
        TEditManagerSession* session = editManager() ? editManager()->currentSession() : nullptr;
        if (session)
            session->pasteFileRefs(names);
    }
    bool openFile(const TString& name, int) override {
        TStringList names;
        names.add(name);
        if (openFiles_)
            openFiles_(names);
        return true;
    }
    TGuiWidget* createEditWindow() override {
        TEditManager* manager = editManager();
        return manager ? static_cast<TGuiWidget*>(manager->newEditWindow()) : new TEditWindow();
    }

private:
    std::function<void(const TStringList&)> openFiles_;
};
