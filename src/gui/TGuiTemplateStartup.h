// The GUI template manager in its slot of the start-up: made right after the environment
// manager (its colour table becomes the renderer's colour source and its folders lead the font
// search list), "main.gui" loaded after "main.cfg" is read and before FreeType starts.
#pragma once

#include <functional>
#include <memory>

class TAppLifecycle;
class TGuiTemplateManager;
class TLDFileWatcher;

struct TGuiTemplateParts {
    TGuiTemplateParts();
    ~TGuiTemplateParts();

    std::unique_ptr<TGuiTemplateManager> manager;
};

struct TGuiTemplateLinks {
    // The file monitor that watches "main.gui" once the program has started (may answer null).
    std::function<TLDFileWatcher*()> watcher;
};

void installGuiTemplate(TAppLifecycle& life, TGuiTemplateParts& parts, const TGuiTemplateLinks& links);
