// The keyword tables of the flexible-part metas: each choice is stored as the index of its key;
// one past the last index means a word that is not in the table. Captions are what dialogs show.
#pragma once

#include <iterator>

// PATH_POINT "type".
enum TPathPointType : int { pptBezier = 0, pptCircle = 1, pptUnknown = 2 };
inline constexpr const char* pathPointTypeKeys[] = {"bezier", "circle"};
inline constexpr const char* pathPointTypeCaptions[] = {"Bezier", "Circle"};

// PATH_POINT "cirDir": the plane of the circle and its turning sense.
enum TCircleDir : int { cdXyCW = 0, cdXyCCW = 1, cdZyCW = 2, cdZyCCW = 3, cdUnknown = 4 };
inline constexpr const char* circleDirKeys[] = {"xyCW", "xyCCW", "zyCW", "zyCCW"};
inline constexpr const char* circleDirCaptions[] = {"Clockwise on XY", "Counter clockwise on XY", "Clockwise on ZY",
                                                    "Counter clockwise on ZY"};

// "group" of the caps and anchors of paths and springs.
enum TGenEndGroup : int { gegStart = 0, gegEnd = 1, gegUnknown = 2 };
inline constexpr const char* genEndGroupKeys[] = {"start", "end"};
inline constexpr const char* genEndGroupCaptions[] = {"Start", "End"};

// PATH_SKIN "donPlace".
enum TSkinDonorPlace : int { sdpRefsStat = 0, sdpRefsDyn = 1, sdpDeform = 2, sdpUnknown = 3 };
inline constexpr const char* skinDonorPlaceKeys[] = {"refsStat", "refsDyn", "deform"};
inline constexpr const char* skinDonorPlaceCaptions[] = {"Static references", "Dynamic references",
                                                         "Deform donor mesh"};

// PATH_SKIN "segsEdgeDelKind".
enum TSkinEdgeDelKind : int { sedKeepFirstLeft = 0, sedKeepLastRight = 1, sedKeepAll = 2, sedUnknown = 3 };
inline constexpr const char* skinEdgeDelKindKeys[] = {"keepFirstLeft", "keepLastRight", "keepAll"};
inline constexpr const char* skinEdgeDelKindCaptions[] = {"Del left, except for the first",
                                                          "Del right, except for the last", "Keep all"};

// PATH_SKIN "donCen".
enum TSkinDonorCen : int { sdcPartCen = 0, sdcAbsCen = 1, sdcAbsYCen = 2, sdcAbsXZCen = 3, sdcUnknown = 4 };
inline constexpr const char* skinDonorCenKeys[] = {"partCen", "absCen", "absYCen", "absXZCen"};
inline constexpr const char* skinDonorCenCaptions[] = {"Part origin", "Absolute center", "Absolute Y only center",
                                                       "Absolute XZ only center"};

// PATH_SKIN "donFinScale".
enum TSkinDonorFinScale : int { sdfFitDon2Seg = 0, sdfSegMerge = 1, sdfNone = 2, sdfUnknown = 3 };
inline constexpr const char* skinDonorFinScaleKeys[] = {"fitDon2Seg", "segMerge", "none"};
inline constexpr const char* skinDonorFinScaleCaptions[] = {"Donor to final segment size", "Segment merge only",
                                                            "None (keep final donor size)"};

// "displayKind" of the path settings.
enum TPathLenDisplayKind : int { pldMm = 0, pldSegs = 1, pldLinks = 2, pldLdu = 3, pldL = 4, pldUnknown = 5 };
inline constexpr const char* pathLenDisplayKindKeys[] = {"mm", "segs", "links", "ldu", "L"};
inline constexpr const char* pathLenDisplayKindCaptions[] = {"mm", "Segments", "Links", "LDraw", "L"};

// The groups that tie parts of a model to the ends of a path or spring part (GROUP meta names).
enum TGenAnchorGroupKind : int { gakPathStart = 0, gakPathEnd = 1, gakSpringStart = 2, gakSpringEnd = 3, gakNone = 4 };
inline constexpr const char* genAnchorGroupKindKeys[] = {"pathStart", "pathEnd", "springStart", "springEnd"};
inline constexpr const char* genAnchorGroupKindCaptions[] = {"Path start", "Path end", "Spring start", "Spring end"};

// A GROUP meta's name against the anchor groups, ignoring ASCII case; gakNone for none.
int anchorGroupKindOf(const char* name);

template <class T, int N>
constexpr int tableSize(T (&)[N]) {
    return N;
}
