// A property page a content generator adds to the edit header dialog (the "Path" length
// options, the "Spring" settings). Toolkit-free: the host hands its notebook as an opaque
// window and adds the returned panel under the page's caption. The generator owns the page;
// the page keeps its generator and the panel it made last (neither owned).
#pragma once

#include <functional>
#include <memory>

#include "foundation/TString.h"

class TGeneratorBase;

class TGenPropsPage {
public:
    explicit TGenPropsPage(TGeneratorBase* generator) : generator(generator) {}
    virtual ~TGenPropsPage() = default;
    TGenPropsPage(const TGenPropsPage&) = delete;
    TGenPropsPage& operator=(const TGenPropsPage&) = delete;

    // The notebook page's caption.
    virtual TString getCaption() const = 0;
    // Builds the panel inside the host's notebook (a toolkit window) and answers it.
    virtual void* createPanel(void* hostNotebook) = 0;
    // true: the generator's values into the panel; false: the panel's values applied to the
    // part. False keeps the host dialog open.
    virtual bool transferData(bool toPanel) {
        (void)toPanel;
        return true;
    }

    TGeneratorBase* generator;  // not owned
    void* panel = nullptr;      // the panel made last, owned by the host's notebook
};

// The dialog layer makes the pages: one maker per content type (1 path, 2 spring), installed at
// start-up on the GUI thread. A generator asks for its page once and keeps it.
using TGenPropsPageMaker = std::function<std::unique_ptr<TGenPropsPage>(TGeneratorBase* generator)>;
void setGenPropsPageMaker(int contentType, TGenPropsPageMaker maker);
// Null when no maker is installed for the type.
std::unique_ptr<TGenPropsPage> makeGenPropsPage(int contentType, TGeneratorBase* generator);
