/*
 * Ties the editing manager to the library, the settings and the program's life cycle. installEdit
 * registers how the manager is made and dropped; making it builds a Links object, which places
 * itself in the library's editor link and owns the session groups and the manager. From then on
 * requests from the manager go through Links to the library, and library events come back through
 * it to the manager, some of them also to the editor link that was there before. The remaining
 * functions work on the current manager: one routes keys to the session's hot keys, the other
 * writes the final state of a session to files for tests.
 */
#include "edit/TEditStartup.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/TAppEnv.h"
#include "app/TAppLifecycle.h"
#include "app/TEnvironmentManager.h"
#include "edit/TEditFileCommands.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "edit/TGroupLayers.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TGuiInputEvent.h"
#include "render/TSubFileRenderPrep.h"

// The editing manager and what it asks of the library: documents to open, loaded files to take
// up. Made after the library manager, deleted before it.
class TEditParts::Links : public TEditDocSource, public TLDEditorLink, public TSettingsParty {
public:
    // Takes over the library's editor link but remembers the previous holder, so that events can
    // be passed on and the link restored at the end.
    explicit Links(TLDrawManager& library) : library_(library) {
        TLDManagerLinks links = library_.links();
        previous_ = links.editor;
        links.editor = this;
        library_.setLinks(links);
        // The groups of every session: made before the manager, gone after it.
        groups = std::make_unique<TGroupManager>();
        setGroupManager(groups.get());
        manager = std::make_unique<TEditManager>(this);
        setEditManager(manager.get());
        setOpenSessions(manager.get());
        manager->setClipboardOptions(&library_.clipboardOptions());
        manager->setTemplateLibrary(&library_);
        // Registered only after the manager exists, because exchangeSettings and the close guard
        // use it without checking.
        if (TAppEnv* env = appEnv())
            env->setSettingsParty(ssEditManager, this);
        if (TEnvironmentManager* env = environmentManager())
            env->setCloseGuard([this] { return manager->fileCommands().canCloseProgram(); });
    }
    ~Links() override {
        // The settings party and the close guard both reach the manager through this object, so
        // they are withdrawn before the manager goes.
        if (TAppEnv* env = appEnv())
            env->setSettingsParty(ssEditManager, nullptr);
        if (TEnvironmentManager* env = environmentManager())
            env->setCloseGuard(nullptr);
        manager.reset();  // its destructor clears its slots
        groups.reset();
        TLDManagerLinks links = library_.links();
        // The old link is restored only if this object still holds the place; a link set later by
        // someone else is left alone.
        if (links.editor == this) {
            links.editor = previous_;
            library_.setLinks(links);
        }
    }

    void exchangeSettings(TIniFile& cfg, bool load, bool firstRun) override { manager->configIO(cfg, load, firstRun); }

    TLDSubFile* findLoadedSubFile(const TString& nameOrPath) override { return library_.findOpenSubFile(nameOrPath); }
    bool writeMeshJson(TLDSubFile* subFile, const TString& fileName, TString& reason) override {
        // generated parts are prepared first, as the view draws them (the POV-Ray export does the same)
        waitForModelMeshes(library_, subFile);
        return library_.writeMeshJson(subFile, fileName, reason);
    }
    TLDSubFile* openDocument(const TString& path) override { return library_.loadFileByPath(path, false, nullptr); }
    void waitPrepIdle() override { library_.waitPrepIdle(); }
    TLDSubFile* newDocument(int docKind, const TTemplateUse* header) override {
        return library_.newFile(TLDDocKind(docKind), header);
    }
    TLDFile* findLoadedFile(const TString& fullPath) override { return library_.findFileByFullPath(fullPath); }
    bool closeFiles(const std::vector<TLDFile*>& files) override { return library_.closeFiles(files); }
    bool loadingBusy() override { return library_.pool().isBusy(); }
    bool reportMissing() override { return library_.settings().reportMissing; }

    // The own manager takes up the file first, then the previous link hears of it.
    void fileLoaded(TLDFile* file) override {
        manager->onFileLoaded(file);
        if (previous_)
            previous_->fileLoaded(file);
    }
    bool reopenFile(const TString& path) override { return manager->openFile(path, ndAsk) != nullptr; }
    double horFOV() const override { return manager->settings().horFov; }
    // Nothing is redrawn here; the request only passes to the previous link, if there is one.
    void redrawAll() override {
        if (previous_)
            previous_->redrawAll();
    }
    void refreshSubFile(TLDSubFile* subFile) override {
        // The manager may be null here: the link is set before the manager is made and is still
        // set while the destructor drops it.
        if (TEditManagerSession* session = manager ? manager->sessionOf(subFile) : nullptr)
            session->refreshStepView();
        if (previous_)
            previous_->refreshSubFile(subFile);
    }

    // Declared before the manager, so that member destruction, which runs in reverse, also drops
    // the manager first, as when a constructor fails midway.
    std::unique_ptr<TGroupManager> groups;
    std::unique_ptr<TEditManager> manager;

private:
    TLDrawManager& library_;
    TLDEditorLink* previous_ = nullptr;
};

// Defaulted here and not in the header, because destroying the owned Links needs its full
// definition.
TEditParts::TEditParts() = default;
TEditParts::~TEditParts() = default;

// Null before the manager has been made and again after it has been dropped.
TEditManager* TEditParts::manager() const { return links ? links->manager.get() : nullptr; }

// The first function makes the parts, the second drops them. Both hold parts by reference, so it
// must outlive the life cycle's use of them, while the two link functions are copied. The library
// is asked for only when the manager is made; if there is none, parts stays empty.
void installEdit(TAppLifecycle& life, TEditParts& parts, const TEditLinks& links) {
    life.setManager(
        amEditManager,
        [&parts, library = links.library, missingFiles = links.missingFiles] {
            if (TLDrawManager* manager = library ? library() : nullptr) {
                parts.links = std::make_unique<TEditParts::Links>(*manager);
                parts.links->manager->setMissingFilesRunner(missingFiles);
            }
        },
        [&parts] { parts.links.reset(); });
}

// The result is the event's own mark, so a key already handled on entry also gives true, even
// without a manager or a session context.
bool editSessionKey(TGuiInputEvent& key) {
    if (TEditManager* edit = editManager())
        if (THotKeyGroup* session = edit->contextOfKind(hkcEditSession))
            session->handleKey(key);
    return key.handled;
}

// Writes the edited text, step label, selection and fully undone text of the current session, with
// the environment variable as the base path. It undoes the whole history, so the session is not
// left as it was. Without a path or a subfile with a file it does nothing.
void writeTestEndState() {
    const char* target = std::getenv("ZARVO_TEST_END_STATE");
    TEditManager* edit = editManager();
    TEditManagerSession* session = edit ? edit->currentSession() : nullptr;
    if (!target || !*target || !session || !session->subFile() || !session->subFile()->file())
        return;
    // Joins the file's lines with its own line end, also after the last one. Binary mode keeps
    // those bytes as they are on every platform. A path that cannot be opened is skipped silently.
    auto write = [&](const std::string& path) {
        TStringList lines;
        TLDFile* file = session->subFile()->file();
        file->getLines(lines, false);
        std::string bytes;
        for (int i = 0; i < lines.count(); ++i)
            bytes += lines[i].toUtf8() + file->lineEnd();
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    };
    // This and the two outputs below must come before the undo loop, which changes the text they
    // describe.
    write(std::string(target) + ".edited");
    // The step label's text.
    if (FILE* f = std::fopen((std::string(target) + ".step").c_str(), "wb")) {
        std::fprintf(f, "Step %i/%i\n", session->getCurStep(), session->getStepCount());
        std::fclose(f);
    }
    // Every selected path, its lines' texts from the session's subfile down joined by " > ".
    if (FILE* f = std::fopen((std::string(target) + ".selection").c_str(), "wb")) {
        std::vector<const TSelItem*> paths;
        session->selection()->collectPaths(paths);
        for (const TSelItem* path : paths) {
            std::string text;
            // The separator is left out before the first entry: texts a, b and c give "a > b > c".
            for (int i = 0; i < path->count(); ++i)
                text += (i ? " > " : "") + path->at(i)->text().toUtf8();
            std::fprintf(f, "%s\n", text.c_str());
        }
        std::fclose(f);
    }
    int undone = 0;
    // Runs until undo reports nothing left. The bare path then receives the text as it was before
    // the undoable changes, and ".undos" the number of steps; three successful undos give 3.
    while (session->undo())
        ++undone;
    write(target);
    if (FILE* f = std::fopen((std::string(target) + ".undos").c_str(), "wb")) {
        std::fprintf(f, "%i\n", undone);
        std::fclose(f);
    }
}
