#include "app/TLDrawEnv.h"

TLDrawEnvDefaults ldrawEnvDefaults(const TAppEnv& env) {
    TLDrawEnvDefaults d;
    d.calcTrans = env.defLDrawCalcTrans;
    d.calcDither = env.defLDrawCalcDither;
    d.aaKind = env.defLDrawAAKind;
    d.horFOV = env.defEditHorFOV;
    d.mainLib = env.defMainLib;
    d.configLDR = env.defConfigLDR;
    d.templatesDir = env.templatesDir;
    return d;
}

void TLDrawSettingsParty::exchangeSettings(TIniFile& cfg, bool load, bool firstRun) {
    (void)firstRun;
    manager_.configIO(cfg, load, rendererKnown_ && rendererKnown_());
}
