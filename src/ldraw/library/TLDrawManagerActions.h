// The ids of the library manager's 21 actions, by action index (TLDrawManager::runAction).
#pragma once

inline constexpr int kLDrawActionCount = 21;
inline constexpr const char* ldrawActionIds[kLDrawActionCount] = {
    "ldraw_configFilesDlg",
    "ldraw_templateLocsDlg",
    "ldraw_searchLocsDlg",
    "file_clearRecent",
    "edit_copyPasteCfgDlg",
    "ldraw_toggleVertexProcessingMode",
    "ldraw_flipIseShadowFiles",
    "ldraw_flipCalcTrans",
    "ldraw_flipCalcDither",
    "ldraw_toggleTransMethod",
    "ldraw_toggleEdges",
    "ldraw_toggleConEdges",
    "ldraw_toggleConEdgesMethod",
    "ldraw_flipUseStaticEdgeCol",
    "ldraw_toggleAAKind",
    "ldraw_toggleSelIndicationMethod",
    "ldraw_flipLighting",
    "ldraw_flipBFC",
    "ldraw_flipUseTextures",
    "ldraw_flipReportMissing",
    "ldraw_flipDoTwoSidedTrans",
};
