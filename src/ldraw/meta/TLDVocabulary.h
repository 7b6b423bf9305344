/*
 * Ties the values of enumerations to their words in files and settings and to their captions on
 * screen. Reading looks a word up and casts the index it finds, and writing uses the value as an
 * index into the same table, as the texture mapping line does. The position of an entry is
 * therefore its meaning: moving, inserting or removing one shifts the entries behind it unless the
 * enumeration changes in step. Where a keys table has a captions table beside it, both must keep
 * the same order and length.
 */
#pragma once

// The fixed vocabulary of the meta lines and their settings: text forms of
// enumerations, index = enumeration value. Keys go into files and settings,
// captions are shown to the user. Look texts up with findInTable.

#include <iterator>

// Two spellings can have separate entries: "Subpart" is 2 and "Sub-part" is 11. A lookup gives
// different values for them, so code that wants them treated alike has to map one to the other.
inline constexpr const char* ldPartTypeNames[] = {
    "", "Part", "Subpart", "Primitive", "48_Primitive", "Shortcut", "Model", "Configuration",
    "File", "Submodel", "Element", "Sub-part", "Hi-Res Primitive", "Alias", "Cross-reference"};
inline constexpr const char* ldPartTypeQualifierNames[] = {"Physical_Colour", "Alias", "Flexible_Section"};
inline constexpr const char* ldReleaseKindNames[] = {"ORIGINAL", "UPDATE"};
// The last entry, index 12, is a format pattern: its %s has to be filled in before the caption is
// shown.
inline constexpr const char* fileTypeCaptions[] = {
    "Not specified", "Generic Primitive", "Generic Part", "Generic Model", "Generic Shortcut",
    "LDraw.org Part", "LDraw.org Subpart", "LDraw.org Primitive", "LDraw.org 48_Primitive",
    "LDraw.org Shortcut", "LDraw.org Model", "LDraw.org Config", "LDraw.org %s (ABSOLETE)"};
inline constexpr const char* bfcCertifyCaptions[] = {"Not specified", "No certify", "Certify CCW", "Certify CW"};
inline constexpr const char* colorFinishNames[] = {"", "Chrome", "Pearl", "Rubber", "MatteMetal", "Metal", "Material"};
// Indexed by TLDTexMapMetaLine::TVariant. The keys cover 0 to 3, and tvUnknown, which is 4, has
// none, so a value must be checked before it is used as an index.
inline constexpr const char* texMapCommandKeys[] = {"START", "END", "NEXT", "FALLBACK"};
// Indexed by TLDTexMapMetaLine::TMethod, where tmUnknown, which is 3, likewise lies one past the
// end.
inline constexpr const char* texMapMethodKeys[] = {"PLANAR", "CYLINDRICAL", "SPHERICAL"};
inline constexpr const char* sourceTextFormatKeys[] = {"official", "short"};
inline constexpr const char* sourceTextFormatCaptions[] = {"Official", "Short"};
inline constexpr const char* rotStepKindKeys[] = {"", "ABS", "REL", "ADD", "END"};
// Runs parallel to rotStepKindKeys: the empty key at index 0 is the normal step, and "ABS" at
// index 1 the absolute rotation step.
inline constexpr const char* stepKindCaptions[] = {
    "Normal step", "Absolute rotation step", "Relative rotation step", "Additative rotation step", "Rotation step END"};
inline constexpr const char* contentTypeKeys[] = {"", "path", "spring"};
inline constexpr const char* fallBackModeKeys[] = {"default", "never", "always", "remove"};
inline constexpr const char* meshElementKeys[] = {"triangle", "quad", "line", "conLine"};
// "none" takes index 0, so X, Y and Z are 1 to 3; subtract one to get a zero-based coordinate
// index.
inline constexpr const char* axisKeys[] = {"none", "X", "Y", "Z"};
inline constexpr const char* axisCaptions[] = {"none", "X axis", "Y axis", "Z axis"};
inline constexpr const char* counterPartKindKeys[] = {"self", "auto", "static"};
inline constexpr const char* defYesNoKeys[] = {"def", "yes", "no"};
inline constexpr const char* cleanupModeCaptions[] = {
    "None", "All not used by main subfile.", "All non used embedded parts", "All embedded parts"};
inline constexpr const char* cleanupModeKeys[] = {"none", "nonMainDep", "nonDepEmbParts", "embParts"};
inline constexpr const char* colorGroupKeys[] = {
    "all", "transparent", "plastic", "chrome", "pearl", "rubber", "metal", "matteMetal",
    "system", "decoded", "calcedDither", "calcedTransparent"};
inline constexpr const char* searchPathTypeKeys[] = {"user", "off", "unOff", "donors"};
inline constexpr const char* libNodeKindKeys[] = {
    "nor", "offLibPrims", "offLibParts", "unOffLibPrims", "unOffLibParts", "usrSrc", "defTemplate", "usrTemplate", "donors"};
inline constexpr const char* libSourceKindKeys[] = {"fs", "zip"};
// "yes" is 0 and "no" is 1 here, while defYesNoKeys has them at 1 and 2, so a value of one table
// must not be used with the other.
inline constexpr const char* yesNoAlwaysNeverKeys[] = {"yes", "no", "always", "never"};
inline constexpr const char* transparencyMethodCaptions[] = {"Stipple", "Alpha blending"};
inline constexpr const char* transparencyMethodKeys[] = {"stipple", "alpha"};
inline constexpr const char* edgeDrawModeCaptions[] = {"Disabled", "All views", "Part bin only", "Editors only"};
// Key and caption can differ in wording: "enabled" in the settings is shown as "All views".
inline constexpr const char* edgeDrawModeKeys[] = {"disabled", "enabled", "partBinOnly", "editorOnly"};
inline constexpr const char* antiAliasCaptions[] = {"None", "MSAA", "Edges only"};
inline constexpr const char* antiAliasKeys[] = {"none", "msaa", "edges"};
inline constexpr const char* conEdgeMethodCaptions[] = {"Always visible", "Vertex shader", "Geometry shader"};
inline constexpr const char* conEdgeMethodKeys[] = {"always", "vertexShader", "geometryShader"};
inline constexpr const char* selectionIndicationCaptions[] = {"Bounding box", "Edges"};
inline constexpr const char* selectionIndicationKeys[] = {"boundingBox", "edges"};
inline constexpr const char* vertexProcessingCaptions[] = {"None", "Minimal", "Smoothing"};
inline constexpr const char* vertexProcessingKeys[] = {"none", "min", "smooth"};
inline constexpr const char* inventoryKindKeys[] = {"parts", "templates"};
inline constexpr const char* snapKindKeys[] = {"CYL", "CLP", "SPH", "FGR", "GEN"};
inline constexpr const char* snapGenderKeys[] = {"M", "F"};
inline constexpr const char* snapGenderCaptions[] = {"Male", "Female"};
// The last two keys differ only in the side of the underscore: "L_" is index 3, shown as "Lock
// next", and "_L" is index 4, shown as "Lock prev".
inline constexpr const char* cylSectionKindKeys[] = {"R", "A", "S", "L_", "_L"};
inline constexpr const char* cylSectionKindCaptions[] = {"Round", "Axle", "Square", "Lock next", "Lock prev"};
// "none" is index 2 here, not 0 as in the other tables that have it, so a value of zero means
// "one".
inline constexpr const char* snapCapsKeys[] = {"one", "two", "none", "A", "B"};
inline constexpr const char* snapCapsCaptions[] = {"One", "Two", "None", "A", "B"};
inline constexpr const char* snapScaleKeys[] = {"none", "YOnly", "ROnly", "YandR"};
inline constexpr const char* snapScaleCaptions[] = {"None", "Y-axis only", "Radius only", "Y-axis and radius"};
inline constexpr const char* snapMirrorKeys[] = {"none", "cor", "corX", "corY", "corZ"};
inline constexpr const char* snapMirrorCaptions[] = {"None", "Correct (auto)", "Correct (X)", "Correct (Y)", "Correct (Z)"};
inline constexpr const char* boundingShapeKeys[] = {"pnt", "box", "cube", "cyl", "sph"};
inline constexpr const char* boundingShapeCaptions[] = {"Point", "Box", "Cube", "Cylinder", "Sphere"};
inline constexpr const char* snapMatchKeys[] = {"group", "shape", "size"};
inline constexpr const char* snapMatchCaptions[] = {"Group", "Shape", "Size"};
// The key "free" is shown as "Retain orientation"; the caption can be reworded without touching
// stored values, the key can not.
inline constexpr const char* snapPlacementKeys[] = {"abs", "free"};
inline constexpr const char* snapPlacementCaptions[] = {"Absolute", "Retain orientation"};
