/*
 * Builds the command rows of the window manager and the library manager and puts them into hot-key
 * groups. The TEnvActionGroups constructor calls environmentRows and libraryRows, which join
 * static tables to callbacks, and then gives the groups their places in the registry's chain. The
 * environment callbacks look up their targets when they run, so a command whose target is absent
 * is disabled instead of failing. Two helpers step through render settings, and openWithDefaultApp
 * starts a desktop program on a file independently of the rows.
 */
#include "app/TEnvActions.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/TActionRegistry.h"
#include "app/TAppEnv.h"
#include "app/TEnvironmentManager.h"
#include "foundation/TNotifyKinds.h"
#include "app/TNotifyHub.h"
#include "foundation/Conversions.h"
#include "foundation/TLogManager.h"
#include "foundation/platform/FileSys.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/library/TLDrawManagerActions.h"
#include "render/THotKeyCode.h"

namespace {


// The kind is added to aidEnvironment to form the action id and also selects the category.
struct EnvRow {
    int kind;
    const char* id;
    const char* caption;
    const char* hotKey;
    const char* hint;
};
// The order is fixed: environmentRows reaches its rows by index, and since kind 1 does not exist,
// kind 2 sits at index 1 and kind 13 at index 12. A row inserted or moved here would give its
// neighbours the wrong callbacks.
constexpr EnvRow envRows[] = {
    {0, "misc_aboutDlg", "About ..", "F01", "Open the about dialog."},
    {2, "envMan_reloadColors", "Reload colors", "", "Reload the color section of the currently used main.gui file."},
    {3, "envMan_exit", "Exit", "", "Close the program."},
    {4, "envMan_flipUseAbsFileNameInTitleBar", "Show abs filename", "", "Enable/disable using the full filename for the current session in the title bar."},
    {5, "envMan_flipLockDocking", "Lock docked windows", "", "Enable/disable window locking. Controls if windows can be (un)docked or should be kept locked in their current state."},
    {6, "srcWins_flipHotTracking", "In sources", "", "Enable/disable hot tracking in the source window (The OpenGL option will override this)."},
    {7, "cfg_toggleLogLevel", "Log level", "", "Toggle the amount of information written to the log file."},
    {8, "env_flipZoomEditArea", "Zoom edit area", "CTRL+SPACE", "Zoom/unzoom editing area."},
    {9, "envMan_flipHideMainTitleBar", "Hide program titlebar", "", "Show/hide program window caption bar."},
    {10, "renMan_flipGlobalHotTracking", "Allow hot tracking", "", "Enable/Disable hot tracking in all windows, disable this when rendering is slow."},
    {11, "renMan_flipUseVBO", "Use VBO", "", "Enable/disable VBO usage, VBO uses the VGA's on board memory instead of system memory. Enabled is the preferred state."},
    {12, "renMan_toggleFrameRenderMethod", "Frame render method", "", "Toggle the way frames are drawn/updated. FBO is the preferred state."},
    {13, "renMan_toggleMSAASampleCnt", "MSAA", "", "Toggle the MSAA sampling level."},
};

// The stored level counts from 0 and the text from 1, so level 2 shows as "3: >=Progress".
const char* const logLevelTexts[4] = {"1: >=Error", "2: >=Warning", "3: >=Progress", "4: >=Info"};
const char* const frameMethodTexts[3] = {"basic", "reUseFront", "FBO"};

// Rounds down: 8 gives 3, 6 gives 2, and 1 or less gives 0.
int log2Floor(int n) {
    int e = 0;
    while (n > 1) {
        n >>= 1;
        ++e;
    }
    return e;
}

}  // namespace

// ---------------------------------------------------------------- rendering steps

int nextMsaaExponent(int current, int maxSamples, int step) {
    // A count below 2 counts as 1 (exponent 0): there is no logarithm of 0.
    const int e = current < 2 ? 0 : log2Floor(current);
    const int top = log2Floor(maxSamples < 1 ? 1 : maxSamples);
    // A step of 1 or more goes up; anything else, 0 included, goes down. With a maximum of 8
    // samples top is 3: up from 4 samples gives 3, up from 8 wraps to 1, and down from 2 wraps to
    // 3.
    if (step >= 1)
        return e + 1 > top ? 1 : e + 1;
    return e - 1 < 1 ? top : e - 1;
}

// Method 2 is passed over while fboUsable is false, and the search goes on from 2 in the same
// direction. Arriving back at current also ends it, so the caller must compare the result with the
// old method to see whether anything changed.
int nextFrameRenderMethod(int current, int step, bool fboUsable) {
    int m = current;
    for (int tries = 0; tries < 3; ++tries) {
        m = nextCyclicIndex(m, step, 3);
        if (m == current || m != 2 || fboUsable)
            return m;
    }
    return current;
}

// ---------------------------------------------------------------- the desktop's application

extern char** environ;

// True means that the launcher was started, not that it managed to open the file.
bool openWithDefaultApp(const TString& path, const char* launcher) {
    const std::string native = zplat::toNativePath(path.toUtf8());
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file passes while a folder is refused.
    if (native.empty() || stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        logMessage(defaultLog(), logLevelWarning, "Not a file that can be opened: \"%s\".", native.c_str());
        return false;
    }
    // The launcher runs detached: an intermediate child starts it and ends at once, so the
    // launcher never becomes a child left to reap.
    int fds[2];
    // The pipe carries one byte back from the child: 1 when the launcher started, 0 when it did
    // not.
    if (pipe(fds) != 0)
        return false;
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (child == 0) {
        close(fds[0]);
        char* argv[] = {const_cast<char*>(launcher), const_cast<char*>(native.c_str()), nullptr};
        pid_t grandChild = 0;
        const char started = posix_spawnp(&grandChild, launcher, nullptr, nullptr, argv, environ) == 0 ? 1 : 0;
        (void)!write(fds[1], &started, 1);
        // _exit skips the exit handlers and stdio buffers copied from the parent, which exit would
        // run and flush a second time.
        _exit(0);
    }
    // The parent gives up its own write end before reading; otherwise a child that died without
    // writing would leave the read waiting forever.
    close(fds[1]);
    char started = 0;
    const bool told = read(fds[0], &started, 1) == 1;
    close(fds[0]);
    int status = 0;
    // Collects the intermediate child, which would otherwise stay behind as a zombie.
    waitpid(child, &status, 0);
    if (!told || !started) {
        logMessage(defaultLog(), logLevelWarning, "Could not start \"%s\" for \"%s\".", launcher, native.c_str());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- window manager commands

namespace {

// The window manager's on/off switches: the getter and the setter of each.
struct EnvFlag {
    bool (TEnvironmentManager::*get)() const;
    void (TEnvironmentManager::*set)(bool);
};

// The manager is used without a null test, so callers must check environmentManager() first and
// pass a pair with both pointers set.
void flip(const EnvFlag& flag) {
    TEnvironmentManager* env = environmentManager();
    (env->*flag.set)(!(env->*flag.get)());
}

}  // namespace

// The callbacks keep the links pointer itself, so it must stay valid as long as the rows do. Null
// is allowed and disables the commands that depend on it.
std::vector<TActionRow> environmentRows(const TEnvActionLinks* links) {
    auto render = [links] { return links ? links->renderer : nullptr; };
    auto hasEnv = [] { return environmentManager() != nullptr; };
    std::vector<TActionRow> rows;
    for (const EnvRow& r : envRows) {
        // Kinds 0 and 3 go to Misc, 11 to 13 to Rendering and the rest to Config, including kind
        // 10, which the renderer carries out.
        const char* category = r.kind == 0 || r.kind == 3 ? "Misc" : r.kind >= 11 ? "Rendering" : "Config";
        rows.push_back(
            describedRow(aidEnvironment + r.kind, r.id, r.caption, category, r.hint, hotKeyFromText(r.hotKey)));
    }
    // By kind: 0 about, 2 colours, 3 exit, 4-9 the window manager's switches, 10-13 the renderer's.
    TActionRow& about = rows[0];
    about.enabled = [links] { return links && links->aboutDialog; };
    about.run = [links](int) { return links && links->aboutDialog && links->aboutDialog(); };
    // References into rows stay valid because no row is added after the loop above; growing the
    // vector could move its elements.
    TActionRow& colors = rows[1];
    colors.enabled = [links] { return links && links->reloadColors; };
    // The colours are reloaded, and the key goes on to other commands on it.
    colors.run = [links](int) {
        if (links && links->reloadColors)
            links->reloadColors();
        return false;
    };
    TActionRow& exit = rows[2];
    exit.enabled = [links] { return links && links->closeMainWindow; };
    exit.run = [links](int) {
        if (!links || !links->closeMainWindow)
            return false;
        links->closeMainWindow();
        return true;
    };
    // Indexed by kind minus 4. Kind 7 has an empty pair because the loop below leaves it out, and
    // kind 8 has no setter because its setter takes a second argument.
    const EnvFlag flags[6] = {
        {&TEnvironmentManager::useAbsFileNameInTitleBar, &TEnvironmentManager::setUseAbsFileNameInTitleBar},
        {&TEnvironmentManager::lockDocking, &TEnvironmentManager::setLockDocking},
        {&TEnvironmentManager::srcWinHotTracking, &TEnvironmentManager::setSrcWinHotTracking},
        {nullptr, nullptr},  // the log level
        {&TEnvironmentManager::editAreaZoomed, nullptr},
        {&TEnvironmentManager::hideMainTitleBar, &TEnvironmentManager::setHideMainTitleBar},
    };
    for (int kind : {4, 5, 6, 8, 9}) {
        TActionRow& row = rows[size_t(kind - 1)];
        // Copied because the lambdas outlive the local flags array.
        const EnvFlag flag = flags[kind - 4];
        row.enabled = hasEnv;
        if (kind == 6)
            row.stateText = [flag](TString& out) {
                const TEnvironmentManager* env = environmentManager();
                enabledText(env && (env->*flag.get)(), out);
            };
        else
            row.stateText = [flag](TString& out) {
                const TEnvironmentManager* env = environmentManager();
                yesNoText(env && (env->*flag.get)(), out);
            };
        row.refreshKinds = {kind == 6 ? nkHotTracking : nkEnvOption};
        if (kind == 8)
            row.run = [hasEnv](int) {
                if (!hasEnv())
                    return false;
                TEnvironmentManager* env = environmentManager();
                // Called directly: going through flip would call the null setter of this pair.
                env->setEditAreaZoomed(!env->editAreaZoomed(), true);
                return true;
            };
        else
            row.run = [hasEnv, flag](int) { return hasEnv() && (flip(flag), true); };
    }
    TActionRow& logLevel = rows[6];
    logLevel.enabled = [] { return appEnv() != nullptr; };
    logLevel.stateText = [](TString& out) {
        const int level = appEnv() ? appEnv()->settings().logLevel : 3;
        // A level outside 0 to 3 shows the last text, as does a missing environment.
        out = TString(logLevelTexts[level >= 0 && level <= 3 ? level : 3]);
    };
    logLevel.refreshKinds = {nkEnvSettingChanged};
    logLevel.run = [](int step) {
        if (!appEnv())
            return false;
        appEnv()->setLogLevel(cycleIndex(appEnv()->settings().logLevel, step, 4));
        return true;
    };
    TActionRow& hotTracking = rows[9];
    hotTracking.enabled = [render] { return render() != nullptr; };
    hotTracking.stateText = [render](TString& out) { yesNoText(render() && render()->allowHotTracking(), out); };
    hotTracking.refreshKinds = {nkHotTracking};
    hotTracking.run = [render](int) {
        TEnvRenderControl* r = render();
        // The comma expression yields true once the setter has run; without a renderer the result
        // is false.
        return r && (r->setAllowHotTracking(!r->allowHotTracking()), true);
    };
    TActionRow& vbo = rows[10];
    vbo.enabled = hotTracking.enabled;
    // Reads as no while VBO is unavailable, even when the renderer's setting is on.
    vbo.stateText = [render](TString& out) { yesNoText(render() && render()->vboAvailable() && render()->useVBO(), out); };
    vbo.refreshKinds = {nkRenderSettings};
    vbo.run = [render](int) {
        TEnvRenderControl* r = render();
        return r && (r->setUseVBO(!r->useVBO()), true);
    };
    TActionRow& frameMethod = rows[11];
    frameMethod.enabled = hotTracking.enabled;
    frameMethod.stateText = [render](TString& out) {
        const int m = render() ? render()->frameRenderMethod() : 0;
        out = TString(frameMethodTexts[m >= 0 && m <= 2 ? m : 0]);
    };
    frameMethod.refreshKinds = {nkRenderSettings};
    frameMethod.run = [render](int step) {
        TEnvRenderControl* r = render();
        if (!r)
            return false;
        const int current = r->frameRenderMethod();
        const int next = nextFrameRenderMethod(current, step, r->fboUsable());
        // Reports success when the method really differs and the renderer accepts it.
        return next != current && r->setFrameRenderMethod(next);
    };
    TActionRow& msaa = rows[12];
    msaa.enabled = [render] { return render() && render()->msaaSupported() && render()->maxSamples() >= 1; };
    msaa.stateText = [render](TString& out) {
        char text[16];
        // The 16 bytes hold the longest int with its sign, the "x" and the terminator.
        std::snprintf(text, sizeof text, "%ix", render() ? render()->msaaSampleCnt() : 0);
        out = TString(text);
    };
    msaa.refreshKinds = {nkRenderSettings};
    // enabled is copied here, so it must be assigned before this line; its call also guards r
    // against null. The renderer reports a sample count but takes an exponent: at 4 samples of at
    // most 8, a step of 1 passes 3.
    msaa.run = [render, enabled = msaa.enabled](int step) {
        TEnvRenderControl* r = render();
        return enabled() && r->setMsaaSampleExponent(nextMsaaExponent(r->msaaSampleCnt(), r->maxSamples(), step));
    };
    // Every command runs only while enabled.
    for (TActionRow& row : rows)
        row.run = [run = row.run, enabled = row.enabled](int step) { return enabled() && run(step); };
    // The wrapper above calls enabled without testing it, so a new row needs that callback too; an
    // empty one would throw std::bad_function_call when the command runs.
    return rows;
}

// ---------------------------------------------------------------- library manager commands

std::vector<TActionRow> libraryRows(TLDrawManager& manager) {
    // The rows hold this plain pointer, so the manager must outlive them.
    TLDrawManager* m = &manager;
    std::vector<TActionRow> rows;
    for (int kind = 0; kind < kLDrawActionCount; ++kind) {
        const TLDrawActionRow& r = ldrawActions[kind];
        TActionRow row =
            describedRow(aidLDrawManager + kind, r.id, r.caption, ldrawActionCategories[r.category], r.hint);
        row.run = [m, run = r.run](int step) { return run(*m, step); };
        if (r.stateText)
            row.stateText = [m, text = r.stateText](TString& out) {
                // Cleared first, so that a text function which writes nothing leaves no old text
                // behind.
                out.clear();
                text(*m, out);
            };
        rows.push_back(std::move(row));
    }
    return rows;
}

// ---------------------------------------------------------------- the groups

namespace {
class ContextGroup : public THotKeyGroup {
public:
    ContextGroup(TActionRegistry& registry, int kind) : THotKeyGroup(registry), kind_(kind) {}
    int getKind() const override { return kind_; }

private:
    int kind_;
};
}  // namespace

// The returned pointer is borrowed; it survives growth of groups_ because the vector moves the
// owning pointers and not the groups.
THotKeyGroup* TEnvActionGroups::addGroup(TActionRegistry& registry, int kind) {
    groups_.push_back(std::make_unique<ContextGroup>(registry, kind));
    return groups_.back().get();
}

TEnvActionGroups::TEnvActionGroups(TActionRegistry& registry, TLDrawManager* manager, const TEnvActionLinks& links)
    : links_(links) {
    // The window manager's commands, in kind order (there is no kind 1).
    THotKeyGroup* env = addGroup(registry, hkcGlobal);
    // The rows keep the address of links_, so this object must stay in place while they are in
    // use.
    env->addRows(environmentRows(&links_));
    registry.setGlobalChainGroup(gksEnvironment, env);
    // Without a library manager its group is not made and gksLDrawManager is not set here.
    if (manager) {
        THotKeyGroup* library = addGroup(registry, hkcGlobal);
        library->addRows(libraryRows(*manager));
        registry.setGlobalChainGroup(gksLDrawManager, library);
    }
    // Macros join their own context as scripts declare them (ids from aidFirstMacro).
    registry.setGlobalChainGroup(gksMacros, addGroup(registry, hkcMacros));
}

// Groups go in the reverse of their creation, macros first, while links_ still exists. The
// registry must still be alive at this point.
TEnvActionGroups::~TEnvActionGroups() {
    // Each group leaves the registry and its chain place as it goes.
    while (!groups_.empty())
        groups_.pop_back();
}
