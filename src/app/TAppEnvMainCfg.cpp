// "main.cfg": the environment's own settings and the order in which every manager exchanges
// its groups with the shared file.
#include <memory>

#include "app/TAppEnv.h"
#include "app/TNotifyHub.h"
#include "foundation/TLogManager.h"
#include "foundation/TSettingsTable.h"
#include "ldraw/library/LibraryPaths.h"

namespace {

using TMainTable = TSettingsTable<TMainSettings>;

// The table is built on the first call and shared by later ones; it holds only the mapping, while
// the values live in the TMainSettings passed in.
const TMainTable& generalTable() {
    static const TMainTable table({
        TMainTable::custom("windowState", [](TIniValueIO& io, const TString& key, TMainSettings& m, bool load) {
            m.windowState.exchange(io, key, load);
        }),
    });
    return table;
}

// These rows also carry the defaults that resetMainSettings applies, so changing a default here
// changes the state of a fresh start as well.
const TMainTable& logTable() {
    using T = TMainTable;
    using M = TMainSettings;
    static const T table({
        T::choice("level", &M::logLevel, logLevelNames, 3),
        T::number("keepCount", &M::keepCount, 3),
    });
    return table;
}

// The template read is the one in use; the one written is the one chosen for the next start.
const TMainTable& guiTemplateTable() {
    static const TMainTable table({
        TMainTable::custom("name", [](TIniValueIO& io, const TString& key, TMainSettings& m, bool load) {
            if (load) {
                io.ioString(true, key, m.guiTemplateName, m.guiTemplateName);
                // Loading sets both names alike, so a save without a new choice writes back the
                // name that was read.
                m.nextGuiTemplateName = m.guiTemplateName;
            } else {
                io.ioString(false, key, m.nextGuiTemplateName, m.nextGuiTemplateName);
            }
        }),
    });
    return table;
}

// One row per stored message, and one for the remembered answer of those that keep one.
TMainTable makeNagTable() {
    TMainTable table;
    for (int i = 0; i < nagMessageCount; ++i) {
        const TNagMessage& m = nagMessages[i];
        // A message with an empty key gets no row: its flags are neither read nor written and keep
        // what resetMainSettings gave them.
        if (!*m.key)
            continue;
        // The index is captured by value because the row is used long after the loop variable is
        // gone.
        table.add(TMainTable::custom(m.key, [i](TIniValueIO& io, const TString& key, TMainSettings& s, bool load) {
            io.ioBool(load, key, s.nagShow[i], s.nagShow[i]);
            // The answer is stored under the message's key with "Answer" appended, so a key "x"
            // would yield "x" and "xAnswer"; no other message key may equal such a name.
            if (nagMessages[i].kind == nagRememberedAnswer)
                io.ioBool(load, key + TString("Answer"), s.nagAnswer[i], s.nagAnswer[i]);
        }));
    }
    return table;
}

const TMainTable& nagTable() {
    static const TMainTable table = makeNagTable();
    return table;
}

// Both directions go through the same group name and table, so what is saved under a group is what
// the next load looks for there.
void exchangeGroup(TIniFile& file, const char* group, const TMainTable& table, TMainSettings& settings, bool load) {
    TIniValueIO& io = file.getKeyGroup(TString(group))->store;
    if (load)
        table.read(io, settings);
    else
        table.write(io, settings);
}

}  // namespace

// Only the log table supplies defaults of its own; the values behind the custom rows are set by
// hand here, so a new custom row needs its default added to this method.
void TAppEnv::resetMainSettings() {
    logTable().setDefaults(settings_);
    settings_.guiTemplateName = TString("default");
    settings_.nextGuiTemplateName = settings_.guiTemplateName;
    settings_.windowState.hasDims = false;
    settings_.windowState.tracking = false;
    for (int i = 0; i < nagMessageCount; ++i) {
        settings_.nagShow[i] = true;
        settings_.nagAnswer[i] = false;
    }
}

// A null state is ignored and the present one kept, because exchangeMainCfg uses the pointer
// without a check.
void TAppEnv::setDisplayFilterState(std::unique_ptr<TKeyGroupState> state) {
    if (state)
        displayFilterState_ = std::move(state);
}

void TAppEnv::postSettingChanged() {
    postOnHub(nkEnvSettingChanged);
}

void TAppEnv::setLogLevel(int level) {
    // Levels outside 0 to 3 are dropped silently, and an unchanged level returns before anything
    // is posted.
    if (level == settings_.logLevel || level < 0 || level > 3)
        return;
    settings_.logLevel = level;
    // Without a log manager the level is still kept in the settings and announced.
    if (TLogManager* log = logManager())
        log->setLevel(level);
    postSettingChanged();
}

// Returns true only when the name differs from the one already chosen. The template in use keeps
// its name; the choice reaches it through a save and the following load.
bool TAppEnv::setNextGuiTemplate(const TString& name) {
    if (name == settings_.nextGuiTemplateName)
        return false;
    settings_.nextGuiTemplateName = name;
    postSettingChanged();
    return true;
}

// Loads or saves by running the same sequence of groups, with the flag giving the direction. A
// load prepares defaults and reads the file before the exchange; a save fills the emptied table
// first and writes the file at the end.
void TAppEnv::exchangeMainCfg(bool load) {
    if (!load && options_.readOnly)
        return;
    // The log section sits behind a pointer so that a load can close it before the method ends.
    auto section = std::make_unique<TLogWriter>(logLevelProgress, TLogWriter::closeWithResult,
                                                std::string(load ? "Main config file load" : "Main config file save"));
    TLogWriter& log = *section;
    if (!load)
        mainCfg_.clear();
    const TString path = getMainCfgPath();
    const std::string shown = ldlib::shownPath(path);
    logIf(&log, logLevelInfo, "Using file \"%s\".", shown.c_str());

    bool firstRun = false;
    if (load) {
        // Defaults come before reading, so a missing or unreadable file, or one lacking some keys,
        // still leaves usable settings. On a first start the exchange below still runs, against an
        // empty table.
        resetMainSettings();
        firstRun = !pathExists(path);
        mainCfg_.clear();
        if (firstRun)
            logMessage(&log, logLevelInfo, "No settings file yet (first start), using the defaults.");
        else if (!mainCfg_.loadFromFile(path))
            logMessage(&log, logLevelError, "Could not open or read from file.");
    } else if (!configFolderOk_) {
        // Leaving here skips the exchange too, so the parties are not asked for their settings
        // when the folder check had failed.
        logMessage(&log, logLevelWarning, "Could not write file, its target location is not available.");
        return;
    }

    exchangeGroup(mainCfg_, "general", generalTable(), settings_, load);
    exchangeGroup(mainCfg_, "log", logTable(), settings_, load);
    exchangeGroup(mainCfg_, "guiTemplate", guiTemplateTable(), settings_, load);

    TIniTextGroup* fonts = mainCfg_.getTextGroup(TString("userFontLocations"));
    fonts->exchangeLines(load, settings_.userFontLocations);
    if (load)
        for (int i = 0; i < settings_.userFontLocations.count(); ++i)
            settings_.userFontLocations[i].toFolderPath(true);

    // Empty places in the list are skipped. The first-run flag can be true only while loading, and
    // tells a party that the values come from no file.
    for (TSettingsParty* party : parties_)
        if (party)
            party->exchangeSettings(mainCfg_, load, firstRun);

    displayFilterState_->exchange(mainCfg_.getKeyGroup(TString("partBinDisplayFilterState"))->store, load);

    exchangeGroup(mainCfg_, "nagMsgState", nagTable(), settings_, load);

    if (load) {
        // Closing the section first ends the load's log entry before the level just read takes
        // effect.
        section.reset();
        if (TLogManager* lm = logManager())
            lm->setLevel(settings_.logLevel);
        return;
    }
    if (!mainCfg_.saveToFile(path, "\r\n"))
        logMessage(&log, logLevelError, "Could not open or write to file.");
}
