// "main.cfg": the environment's own settings and the order in which every manager exchanges
// its groups with the shared file.
#include <memory>

#include "app/TAppEnv.h"
#include "app/TNotifyHub.h"
#include "foundation/TLogManager.h"
#include "ldraw/library/LibraryPaths.h"

void TAppEnv::resetMainSettings() {
    keepCount = 3;
    logLevel = 3;
    guiTemplateName = TString("default");
    nextGuiTemplateName = guiTemplateName;
    windowState.hasDims = false;
    windowState.tracking = false;
    for (int i = 0; i < nagMessageCount; ++i) {
        nagShow[i] = true;
        nagAnswer[i] = false;
    }
}

void TAppEnv::setDisplayFilterState(std::unique_ptr<TKeyGroupState> state) {
    if (state)
        displayFilterState = std::move(state);
}

void TAppEnv::postSettingChanged() {
    if (TNotifyHub* hub = notifyHub()) {
        TAppNotification msg(nkEnvSettingChanged);
        hub->post(msg);
    }
}

void TAppEnv::setLogLevel(int level) {
    if (level == logLevel || level < 0 || level > 3)
        return;
    logLevel = level;
    if (TLogManager* log = logManager())
        log->setLevel(level);
    postSettingChanged();
}

bool TAppEnv::setNextGuiTemplate(const TString& name) {
    if (name == nextGuiTemplateName)
        return false;
    nextGuiTemplateName = name;
    postSettingChanged();
    return true;
}

void TAppEnv::exchangeMainCfg(bool load) {
    if (!load && readOnly)
        return;
    auto section = std::make_unique<TLogWriter>(logLevelProgress, TLogWriter::closeWithResult,
                                                std::string(load ? "Main config file load" : "Main config file save"));
    TLogWriter& log = *section;
    if (!load)
        mainCfg.clear();
    const TString path = getMainCfgPath();
    const std::string shown = ldlib::shownPath(path);
    logIf(&log, logLevelInfo, "Using file \"%s\".", shown.c_str());

    bool firstRun = false;
    if (load) {
        resetMainSettings();
        firstRun = !pathExists(path);
        mainCfg.clear();
        if (!mainCfg.loadFromFile(path))
            logMessage(&log, logLevelError, "Could not open or read from file.");
    } else if (!configFolderOk) {
        logMessage(&log, logLevelWarning, "Could not write file, its target location is not available.");
        return;
    }

    TIniValueIO& general = mainCfg.getKeyGroup(TString("general"))->store;
    windowState.exchange(general, TString("windowState"), load);

    TIniValueIO& logGroup = mainCfg.getKeyGroup(TString("log"))->store;
    logGroup.ioEnumName(load, TString("level"), logLevel, logLevelNames, 4, logLevel);
    logGroup.ioInt(load, TString("keepCount"), keepCount, keepCount);

    TIniValueIO& gui = mainCfg.getKeyGroup(TString("guiTemplate"))->store;
    if (load) {
        gui.ioString(true, TString("name"), guiTemplateName, guiTemplateName);
        nextGuiTemplateName = guiTemplateName;
    } else {
        gui.ioString(false, TString("name"), nextGuiTemplateName, nextGuiTemplateName);
    }

    TIniTextGroup* fonts = mainCfg.getTextGroup(TString("userFontLocations"));
    fonts->exchangeLines(load, userFontLocations);
    if (load)
        for (int i = 0; i < userFontLocations.count(); ++i)
            userFontLocations[i].toFolderPath(true);

    for (TSettingsParty* party : parties_)
        if (party)
            party->exchangeSettings(mainCfg, load, firstRun);

    displayFilterState->exchange(mainCfg.getKeyGroup(TString("partBinDisplayFilterState"))->store, load);

    TIniValueIO& nags = mainCfg.getKeyGroup(TString("nagMsgState"))->store;
    for (int i = 0; i < nagMessageCount; ++i) {
        const TNagMessage& m = nagMessages[i];
        if (!*m.key)
            continue;
        nags.ioBool(load, TString(m.key), nagShow[i], nagShow[i]);
        if (m.kind == nagRememberedAnswer)
            nags.ioBool(load, TString(m.key) + TString("Answer"), nagAnswer[i], nagAnswer[i]);
    }

    if (load) {
        section.reset();
        if (TLogManager* lm = logManager())
            lm->setLevel(logLevel);
        return;
    }
    if (!mainCfg.saveToFile(path, "\r\n"))
        logMessage(&log, logLevelError, "Could not open or write to file.");
}
