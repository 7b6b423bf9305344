// Line kinds, document kinds and the enumeration tables of the document model and the
// editing user interface. The index into each table is the enumeration value; keys are
// stored in configuration and used as resource names, captions are shown to the user.
#pragma once

#include <iterator>
#include <string_view>

#include "ldraw/model/TLDDocKind.h"

// A forward declaration is enough here, as lineKindOfName takes its argument by reference; callers
// that build a TString include its header themselves.
class TString;

// What a line object answers from getLineKind.
enum TLDLineKind : int {
    // The values run from 0 without gaps, because a kind is used as an index into lineKindNames. A
    // kind put in the middle shifts every later value, so its name must go in at the same
    // position.
    lkNone = 0, lkSubFile, lkLine, lkTriangle, lkQuad, lkConLine, lkFiller, lkComment,
    lkBFCCertify, lkBFCWinding, lkBFCClip, lkBFCInvert, lkColorDef, lkStep, lkRotStep,
    lkBufExChgSave, lkBufExChgLoad, lkName, lkAuthor, lkFileType, lkLicense, lkHistory,
    lkPrint, lkWrite, lkPause, lkSave, lkClear, lkCommand, lkHelp, lkMLCadGroup, lkKeywords,
    lkCategory, lkTexMap, lkUnknownMLCadMeta, lkUnknownLSynthMeta, lkUnknownLPubMeta,
    lkUnknownZarvoMeta, lkScript, lkSnapClear, lkSnapCyl, lkSnapClp, lkSnapFgr, lkSnapGen,
    lkSnapIncl, lkMirrorInfo, lkHints, lkMarkerTemp, lkMarkerStat, lkPathAnchor,
    lkPathPointBezier, lkPathPointCircle, lkPathSkin, lkPathLength, lkSpringPoint,
    lkSpringSection, lkSpringAnchor,
    // Must stay last: it bounds the search in lineKindOfName and the range check in newLDLine.
    lkCount  // 56: also "not found" of lineKindOfName
};

// The match ignores case, so names must differ by more than case, or the later one could never be
// found. For example, "STEP" matches "step" at index 13, which is lkStep.
inline constexpr std::string_view lineKindNames[] = {
    "none", "subFile", "line", "triangle", "quad", "conLine", "filler", "comment",
    "BFCCertify", "BFCWinding", "BFCClip", "BFCInvert", "colorDef", "step", "rotStep",
    "bufExChgSave", "bufExChgLoad", "name", "author", "fileType", "license", "history",
    "print", "write", "pause", "save", "clear", "command", "help", "MLCadGroup", "keywords",
    "category", "texMap", "unkownMLCadMeta", "unkownLSynthMeta", "unkownLPubMeta",
    "unkownZarvoMeta", "script", "snapClear", "snapCyl", "snapClp", "snapFgr", "snapGen",
    "snapIncl", "mirrorInfo", "hints", "markerTemp", "markerStat", "pathAnchor",
    "pathPointBezier", "pathPointCircle", "pathSkin", "pathLength", "springPoint",
    "springSection", "springAnchor"};
// Compares the counts only. Two swapped names still compile, and each would then be read as the
// other's kind.
static_assert(std::size(lineKindNames) == lkCount, "one name per line kind");

// The line kind of a name, ignoring ASCII case; lkCount when there is none.
TLDLineKind lineKindOfName(const TString& name);

// The three document kind tables run in parallel: index 2 is "path", captioned "Path part", with
// the flexible part hint. No assertion ties their lengths, so an entry added to one must be added
// to the others at the same position.
inline constexpr std::string_view docKindKeys[] = {"model", "part", "path", "spring"};
inline constexpr std::string_view docKindCaptions[] = {"Model", "Part", "Path part", "Spring part"};
inline constexpr std::string_view docKindHints[] = {
    "A plain model document.", "A part document.",
    "A flexible part document, like a pneumatic hose or electric wire.",
    "A spring based part document, like a technic shock absorber."};
inline constexpr const char* newDocKindQuestion = "What kind of sub(file) would you like to start?";

// Editing enumerations.
inline constexpr std::string_view snapModeKeys[] = {"none", "rel", "abs"};
inline constexpr std::string_view snapModeCaptions[] = {"Disabled", "Relative", "Absolute"};
// The pairing with the captions goes by position, not by wording: "minorDir" at index 2 is shown
// as "Directly on any change".
inline constexpr std::string_view contentRegenModeKeys[] = {"majorBG", "majorDir", "minorDir", "manualBG"};
inline constexpr std::string_view contentRegenModeCaptions[] = {
    "In background after major change", "Directly after major change", "Directly on any change", "Manual"};
inline constexpr std::string_view dynPartsIntModeKeys[] = {"normal", "highPrio"};
inline constexpr std::string_view dynPartsIntModeCaptions[] = {"Normal", "High prio"};
inline constexpr std::string_view movedSelPlacementKeys[] = {"relPos", "rel", "abs"};
inline constexpr std::string_view headerDlgShowKeys[] = {"new", "save", "none"};
inline constexpr std::string_view headerDlgShowCaptions[] = {
    "Show for new models", "Show on first file save", "No auto show"};
// Each key names the two axes that span the plane, and its index is the number of the axis left
// out: 0 for X with "YZ", 1 for Y with "XZ", 2 for Z with "XY". The captions name the sides seen
// along that axis.
inline constexpr std::string_view editPlaneKeys[] = {"YZ", "XZ", "XY"};
inline constexpr std::string_view editPlaneCaptions[] = {"Sides", "Top and bottom", "Front and back"};
inline constexpr std::string_view editPlaneHints[] = {
    "Change the editing view to 'sides' (YZ plane)", "Change the editing view to 'top/bottom' (XZ plane)",
    "Change the editing view to 'front/back' (XY plane)"};
// The first ten entries mirror each other, i against 9 - i: "fastRev" at 1 faces "fast" at 8, and
// "slowRev" at 3 faces "slow" at 6. The interval and loop keys follow from 10 on.
inline constexpr std::string_view animationButtonKeys[] = {
    "first", "fastRev", "playRev", "slowRev", "pause", "stop", "slow", "play", "fast", "last",
    "intA", "intClr", "intB", "loop"};
// Four tables share this order, so a new mode needs a key, a short caption, a long caption and a
// hint at one index.
inline constexpr std::string_view interactionModeKeys[] = {"view", "editNorm", "editNest", "ani"};
inline constexpr std::string_view interactionModeCaptions[] = {"View", "Normal", "Nested", "Animation"};
inline constexpr std::string_view interactionModeLongCaptions[] = {
    "View / readonly", "Normal editing", "Nested editing", "Animation"};
inline constexpr std::string_view interactionModeHints[] = {
    "Enable view mode, disables all editing in the current session.", "Enable normal editing.",
    "Enable nested editing.", "Enable animation/playback mode."};
inline constexpr std::string_view zoomModeKeys[] = {"center", "cursor", "selCursor", "selCenter"};
inline constexpr std::string_view zoomModeCaptions[] = {"center", "cursor", "selection or cursor",
                                                        "selection or center"};
inline constexpr std::string_view editPinVisModeKeys[] = {"auto", "solid", "trans"};
inline constexpr std::string_view editPinVisModeCaptions[] = {"Automatic", "Always solid", "Always transparent"};
inline constexpr std::string_view newSessionOptionsKeys[] = {"last", "def"};
inline constexpr std::string_view newSessionOptionsCaptions[] = {"Last used state", "Default state"};
// The marks are a third, three-letter form beside key and caption: index 2 is "cenMode", "Sel cen
// move" and "CEN".
inline constexpr std::string_view kbEditModeKeys[] = {"rotate", "move", "cenMode"};
inline constexpr std::string_view kbEditModeCaptions[] = {"Rotate", "Sel move", "Sel cen move"};
inline constexpr std::string_view kbEditModeMarks[] = {"ROT", "MOV", "CEN"};
inline constexpr std::string_view perRotCtrlKeys[] = {"ball", "spin"};
inline constexpr std::string_view perRotCtrlCaptions[] = {"Trackball", "Spin"};
inline constexpr std::string_view perRotCtrlMarks[] = {"TBL", "SPN"};
inline constexpr std::string_view frustumKindKeys[] = {"frusBox", "frusCube"};
inline constexpr std::string_view frustumKindCaptions[] = {"Frustum box", "Frustum cube"};

// Hints of the grid stepping controls of the editing view, by control index.
inline constexpr std::string_view gridSteppingHints[] = {
    "", "X axis grid stepping.", "Y axis grid stepping.", "Z axis grid stepping.", "Rotation stepping.",
    "", "", "", "", "", "", "", "", "", "",
    "Move look-at position using grid plane.", "Move look-at position using grid plane.",
    "Move look-at position vertically using grid plane.",
    "Move look-at position horizontally using grid plane."};
// Axis hints sit at 1 to 3, rotation at 4 and the look-at hints at 15 to 18. Dropping an entry
// between them would shift the later ones, which this count catches; a swap passes unnoticed.
static_assert(std::size(gridSteppingHints) == 19, "19 grid stepping hints");
