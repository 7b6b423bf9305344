/*
 * Holds the process-wide slots through which the document model reaches the layers above it, and
 * gives the answers used while a slot is empty. Installers store raw pointers that are not owned
 * here, so an installed object must outlive its use or be replaced by null first. The wrappers
 * load a slot once, test that copy and then call through it. Settings travel differently, as
 * shared immutable snapshots under a mutex, and the render hook is tied to the thread that
 * installed it.
 */
#include "ldraw/model/TLDServices.h"

#include "ldraw/model/TLDFile.h"

#include <mutex>
#include <thread>

#include "ldraw/model/TLDChangeHook.h"

namespace {

std::atomic<TLDLibraryLink*> libraryLink{nullptr};
std::atomic<TLDDocUi*> docUi{nullptr};
std::atomic<TLDNotifier*> docNotifier{nullptr};
std::atomic<TLDGeneratorFactory*> generatorFactory{nullptr};
// Guards publishedSettings, a plain shared_ptr that must not be copied and replaced at the same
// time.
std::mutex settingsMutex;
std::shared_ptr<const TLDDocSettings> publishedSettings;  // null: the defaults
TLDChangeHook* renderChangeHook = nullptr;  // GUI thread
std::atomic<std::thread::id> renderHookThread{};
std::atomic<ldservices::TPendingChangesHook> pendingHook{nullptr};
std::atomic<ldservices::TLicenseUsedHook> licenseHook{nullptr};
#ifdef ZARVO_CHANGE_CHECKS
std::atomic<bool> groupCheck{true};
#else
std::atomic<bool> groupCheck{false};
#endif

}  // namespace

TLDEditSettings::TLDEditSettings() {
    // The axes are rounded to three decimals, so they are only nearly unit length: 0.707² + 0.354²
    // + 0.612² is about 0.9997.
    defStepRotOri.setAxes({0.707, 0.354, -0.612}, {0, 0.866, 0.5}, {0.707, -0.354, 0.612});
}

void TLDLibraryLink::postDocNotice(const TLDDocNotice& notice) {
    if (notice.file)
        notice.file->notifyLines(notice);
}

TLDSubFile* TLDLibraryLink::adoptFile(std::unique_ptr<TLDFile> file) {
    (void)file;
    // The file was taken by value, so returning without storing it deletes it; the caller's
    // pointer is already empty.
    return nullptr;
}

namespace ldservices {

TLDLibraryLink* library() { return libraryLink.load(std::memory_order_acquire); }
void setLibrary(TLDLibraryLink* link) { libraryLink.store(link, std::memory_order_release); }
TLDDocUi* ui() { return docUi.load(std::memory_order_acquire); }
void setUi(TLDDocUi* ui) { docUi.store(ui, std::memory_order_release); }

bool confirm(const TString& text, const TString& caption) {
    TLDDocUi* u = ui();
    return u ? u->confirm(text, caption) : false;
}

int choose(const TString& text, const std::vector<TString>& items) {
    TLDDocUi* u = ui();
    return u ? u->choose(text, items) : -1;
}

bool runLineDialog(const char* dialog, TLDLineBase* line, TEditManagerSession* session, const TString& caption) {
    TLDDocUi* u = ui();
    return u && u->runLineDialog(dialog, line, session, caption);
}

bool runPasteOptionsDlg(TClipboardOptions& options) {
    TLDDocUi* u = ui();
    // Unlike confirm, a missing UI counts as agreement here, and options stays untouched.
    return u ? u->runPasteOptionsDlg(options) : true;
}

void showNotice(int notice) {
    if (TLDDocUi* u = ui())
        u->showNotice(notice);
}

void postDocNotice(const TLDDocNotice& notice) {
    // An installed link decides alone how far the notice spreads; the direct call is only for
    // running without one, so lines are not told twice.
    if (TLDLibraryLink* lib = library())
        lib->postDocNotice(notice);
    else if (notice.file)
        notice.file->notifyLines(notice);
}
TLDNotifier* notifier() { return docNotifier.load(std::memory_order_acquire); }
void setNotifier(TLDNotifier* notifier) { docNotifier.store(notifier, std::memory_order_release); }
TLDGeneratorFactory* generators() { return generatorFactory.load(std::memory_order_acquire); }
void setGenerators(TLDGeneratorFactory* factory) { generatorFactory.store(factory, std::memory_order_release); }
std::shared_ptr<const TLDDocSettings> docSettings() {
    static const std::shared_ptr<const TLDDocSettings> defaults = std::make_shared<const TLDDocSettings>();
    std::lock_guard<std::mutex> lock(settingsMutex);
    // The copy is made while the lock is held; afterwards the caller's reference keeps its
    // snapshot alive even if another is published.
    return publishedSettings ? publishedSettings : defaults;
}

void setDocSettings(std::shared_ptr<const TLDDocSettings> settings) {
    std::lock_guard<std::mutex> lock(settingsMutex);
    publishedSettings = std::move(settings);
}

void setRenderHook(TLDChangeHook* hook) {
    renderChangeHook = hook;
    // Stored after the pointer. A null hook stores the default id, which matches no running
    // thread, so renderHook() then answers null everywhere.
    renderHookThread.store(hook ? std::this_thread::get_id() : std::thread::id(), std::memory_order_release);
}

TLDChangeHook* renderHook() {
    // Workers never see it: only the installing thread reads the pointer.
    if (renderHookThread.load(std::memory_order_acquire) != std::this_thread::get_id())
        return nullptr;
    return renderChangeHook;
}

void tellRender(const TLDChange& change) {
    if (TLDChangeHook* hook = renderHook())
        hook->afterChange(change);
}

void setChangeGroupCheck(bool on) { groupCheck.store(on, std::memory_order_relaxed); }
// Relaxed order is enough because the flag publishes no other data.
bool changeGroupCheck() { return groupCheck.load(std::memory_order_relaxed); }

void setPendingChangesHook(TPendingChangesHook hook) { pendingHook.store(hook, std::memory_order_release); }
TPendingChangesHook pendingChangesHook() { return pendingHook.load(std::memory_order_acquire); }

void collectPendingChanges(TLDSubFile* subFile) {
    // The hook is loaded once into a local, so clearing the slot between test and call cannot lead
    // to a call through null.
    if (TPendingChangesHook hook = pendingChangesHook(); hook && subFile)
        hook(subFile);
}

void setLicenseUsedHook(TLicenseUsedHook hook) { licenseHook.store(hook, std::memory_order_release); }

void licenseUsed(const TString& license) {
    // An empty licence text is dropped here, so the hook need not expect one.
    if (TLicenseUsedHook hook = licenseHook.load(std::memory_order_acquire); hook && !license.isEmpty())
        hook(license);
}

}  // namespace ldservices
