/*
 * Copies the library defaults out of the environment and passes the settings exchange on to the
 * manager.
 */
#include "app/TLDrawEnv.h"

TLDrawEnvDefaults ldrawEnvDefaults(const TAppEnv& env) {
    TLDrawEnvDefaults d;
    d.calcTrans = env.options().defLDrawCalcTrans;
    d.calcDither = env.options().defLDrawCalcDither;
    d.aaKind = env.options().defLDrawAAKind;
    d.horFOV = env.options().defEditHorFOV;
    d.mainLib = env.options().defMainLib;
    d.configLDR = env.options().defConfigLDR;
    d.templatesDir = env.folders().templatesDir;
    return d;
}

void TLDrawSettingsParty::exchangeSettings(TIniFile& cfg, bool load, bool firstRun) {
    (void)firstRun;
    // The function is tested before the call because calling an empty std::function throws
    // std::bad_function_call.
    manager_.configIO(cfg, load, rendererKnown_ && rendererKnown_());
}
