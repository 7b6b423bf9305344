// One POV-Ray export run: what it gathered (colours, texture images, subfile identifiers,
// meshes, writer objects) and the main script it builds line by line in memory.
//
// Concern files: TPovRayExporter.cpp (life cycle, script lines, output files),
// TPovRayNames.cpp (identifiers and literal texts), TPovScriptPrimitives.cpp (headers,
// declarations, includes, configuration files), TPovMaterials.cpp (the "LDraw materials"
// section), TPovMesh2.cpp (mesh2 geometry), TPovStateLookup.cpp (frame state tables).
//
// Every number goes into the script as fixed notation with six decimals in the "C" form,
// whatever the process locale; paths in the script use "/".
#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "export/TPovExportOptions.h"
#include "export/TPovStateLists.h"
#include "export/TPovWriterHelper.h"
#include "foundation/TBoundVolume.h"
#include "foundation/TDynArray.h"
#include "foundation/TStringList.h"
#include "ldraw/model/TPovExportVisitor.h"

class TCameraDef;
class TEditorView;
class TExportJobData;
class TLDLineBase;
class TLDRefLine;
class TLDrawColor;
class TLDSubFile;
class TLightDef;
class TPovExportAnimation;
class TPovWriterHelper;
class TPovRefObject;
class TPovGeneratedPartObject;
class TPovGeneratedPlacementsObject;
class TPovCameraObject;
class TPovLightObject;
class TMatrixList;
class TLDTexture;
class TLogSink;
class TMatrix;
class TRenderMesh;

// What a run asks of the program, replaceable in tests: the overwrite question (true for
// Yes), the clock, the POV-Ray configuration root (empty: the environment's "povCfgDir") and
// the colour that stands for code 16.
struct TPovExportLinks {
    std::function<bool(const TString& caption, const TString& text)> confirm;
    std::function<std::time_t()> clock;
    TString povCfgDir;
    std::function<TLDrawColor*()> mainColor;
    // Before anything is gathered: the meshes the model's tree draws with are prepared (the
    // bounds and the mesh2 objects read them); null waits for nothing.
    std::function<void(TLDSubFile* top)> prepareMeshes;

    // The program's: the environment manager's question, the system clock, the environment's
    // folder, the library's current main colour and a wait for the loading workers.
    static TPovExportLinks program();
};

// Builds the lines of an array initialiser, perLine items per line: true when line is complete
// and must be written (every line but the last ends with ",").
bool appendArrayItem(TString& line, const TString& item, int index, int count, int perLine);

class TPovRayExporter : public TPovExportVisitor {
public:
    TPovRayExporter(TPovExportOptions* options, const TPovExportLinks& links = TPovExportLinks::program());
    // animation: null for a still export.
    TPovRayExporter(TPovExportOptions* options, TPovExportAnimation* animation,
                    const TPovExportLinks& links = TPovExportLinks::program());
    ~TPovRayExporter() override;
    TPovRayExporter(const TPovRayExporter&) = delete;
    TPovRayExporter& operator=(const TPovRayExporter&) = delete;

    // Empties everything gathered and written; options and links stay.
    void reset();

    // ---- the run: exportModel, then writeFrames once per frame (the caller steps its animation
    // in between), then writeMainScript.
    // Starts the run on the view's session: destination folder made, progress dialog of
    // frameCount + 7 steps shown, root subfile registered. False with error set when the view
    // is missing or the folder can not be made.
    bool exportModel(TEditorView* view, TString& error, int frameCount, int fps);
    // Gathers one frame; cancelled when the user aborted (the frame is then not recorded).
    void writeFrames(bool& cancelled);
    // The script, the ini file and the texture image copies; false when aborted (cancelled
    // set), an overwrite was declined or a file could not be written (error set).
    bool writeMainScript(TString& error, bool& cancelled);

    // ---- gathering callbacks of the model walk (inside writeFrames)
    // Registers the subfile's identifier (before the referencing subfile's); true the first
    // time the subfile is met in this frame.
    bool addSubFile(TLDSubFile* subFile, TLDSubFile* referencing) override;
    // Registers a subfile's mesh (once; a generated one is never listed) and its colours and
    // textures.
    bool addMesh(const TRenderMesh* mesh, TLDSubFile* subFile, bool alreadyListed) override;
    void addRefLine(TLDLineBase* line, bool visible) override;
    // A generated element drawn as its own mesh (kept as a copy); name changes with the
    // element's shape. Without inheritColour the element's colour is recorded per frame.
    void addGeneratedPart(TLDLineBase* element, const TRenderMesh* mesh, const TString& name, bool visible,
                          bool inheritColour) override;
    // A generated element placing a donor part.
    void addGeneratedPlacements(TLDLineBase* element, TLDSubFile* donor, const TMatrixList* placements,
                                const TString& name, bool visible, bool inheritColour) override;
    void addCamera(TCameraDef* camera);
    void addLight(TLightDef* light);
    void addCameraOutputIndex(int index);
    bool isHiddenLine(const TLDLineBase& line) const override;
    bool lineVisible(const TLDLineBase& line) const override;
    const TRenderMesh* preparedMesh(const TLDSubFile* subFile) const override;
    const TLDSubFile* exportRoot() const override { return rootSubfile_; }
    int exportStepLimit() const override { return stepLimit; }
    TEditorView* view() const { return view_; }
    TExportJobData* job() const { return job_.get(); }
    // The current mesh of a listed subfile (looked up again: the library may have replaced it).
    const TRenderMesh* meshOf(int index) const;
    TLDSubFile* meshSubFile(int index) const;

    // ---- sections of the main script
    bool writeIni(TString& error);
    void writeFloor();
    void writeSky();
    // A section whose included file is used only when the scene's condition holds.
    void writeSwitchedSection(const char* title, TPovIncludePos before, TPovIncludePos after, const char* condition,
                              const char* file);
    void writeGlobalSettings();
    void writeLDrawData();
    void writeSubFileDecl(TLDSubFile* subFile, const TString& identifier);
    void writeCredits(TLDSubFile* subFile, bool withDependencies);
    void writeCameras(const std::vector<int>& cameras);
    void writeLights(const std::vector<int>& lights);
    void writeLight(const TPovLightObject& light);
    void writeCamera(const TPovCameraObject& camera, int index, bool several);
    void writeRefObject(const TPovRefObject& object);
    void writeGeneratedPartObject(const TPovGeneratedPartObject& object, bool withBounds);
    void writeGeneratedPlacementsObject(const TPovGeneratedPlacementsObject& object);
    // The date the header names ("%Y-%m-%d", local time of the links' clock).
    TString dateText() const;

    // ---- state (read by the section writers)
    TPovExportOptions* options() const { return options_; }
    const TStringList& lines() const { return lines_; }
    TStringList& lines() { return lines_; }
    int indent() const { return indent_; }
    TPovExportAnimation* animation() const { return animation_; }
    TLogSink* log() const { return log_; }
    void setLog(TLogSink* log) { log_ = log; }
    TLDSubFile* rootSubfile() const { return rootSubfile_; }
    void setRootSubfile(TLDSubFile* root) { rootSubfile_ = root; }
    TBoundBox& bounds() { return bounds_; }
    int stepLimit = 0;
    int hiddenStamp = -99;
    int frameCount = 0;
    int fps = 1;
    int cameraIndexObject = -1;
    TDynList<const TRenderMesh*>& meshes() { return meshes_; }
    const TStringList& textureImages() const { return textureImages_; }
    const TDynList<const TLDrawColor*>& usedColors() const { return usedColors_; }
    const TStringList& subfileNames() const { return subfileNames_; }
    TPovObjList& objects() { return objects_; }
    TDynList<TLDSubFile*>& visited() { return visited_; }

    // ---- script lines
    // indent += change before a negative change, after a positive one; the line is one blank
    // per indent level followed by text.
    void writeLine(const TString& text, int change = 0);
    void writeLine(const std::string& ascii, int change = 0);
    void writeCharLine(char16_t c, int change = 0);
    void writeLocal(const TString& name, const TString& value, const TString& comment);

    // ---- output files (CR LF, UTF-8 without BOM)
    bool writeTextFile(const TStringList& lines, const TString& path, bool confirm, TString& error);
    // Copies a file, or a library image kept in a zip library, from its bytes; refuses to
    // copy a file onto itself.
    bool copyOutputFile(const TString& source, const TString& destination, bool confirm, TString& error);

    // ---- identifiers and literals
    static TString escapeName(const TString& text);
    TString getSubFileName(const TLDSubFile* subFile, const TLDSubFile* referencing) const;
    // Registers the subfile's identifier in subfileNames (once per subfile); an identifier that
    // another subfile already has gets "_2", "_3" ... appended. A new entry goes right before
    // the referencing subfile's when that one is listed. Answers the identifier.
    TString addSubFileName(const TLDSubFile* subFile, const TLDSubFile* referencing);
    // The registered identifier; empty when the subfile has none.
    TString subFileIdentifier(const TLDSubFile* subFile) const;
    TString getMatName(uint32_t code) const;
    TString getTexName(uint32_t code) const;
    static TString getMatMacroName(int kind);
    static TString getTexMacroName(int kind);
    TString getTexImgFileName(int index) const;
    static TString boolText(bool flag);
    static TString numText(double value);
    static TString vectorText(const double* values, int count, bool braces);
    static TString vectorText(const float* values, int count, bool braces);
    static TString matrixText(const TMatrix& m, bool braces);

    // ---- script primitives
    void writeBlankLines(int n);
    void writeSectionHeader(const TString& title, char16_t fill);
    // Control characters of the text become blanks: a line break would end the comment.
    void writeComment(const TString& text, bool centred);
    void writeDeclare(const TString& name, const TString& value, const TString& comment);
    void writeVersion(float version);
    void writeArrayHead(const TString& name, int count, const TString& comment, int second = 0);
    void writeArrayEnd();
    // Skipped (with a warning) for a name holding a double quote or a control character.
    void writeInclude(const TString& name);
    void writeIncludes(TPovIncludePos pos, int blank, const TString& heading, int headingKind);
    bool copyIncludeFile(const TString& name);
    // The configuration folder of the run (options' set below the links' or environment's root).
    TString configDir() const;

    // ---- materials
    void addColor(const TLDrawColor* colour, const TLDTexture* texture, bool useMainColour);
    void writeMaterials();
    void writeColorDefines(const TLDrawColor* colour);

    // ---- mesh geometry
    void writeMesh2(const TRenderMesh& mesh, const TString& leading, bool withBounds);
    static bool appendVectorItem(std::string& line, float x, float y, float z, int index, int count);
    static bool appendUvItem(std::string& line, float u, float v, int index, int count);
    static bool appendFaceItem(std::string& line, int a, int b, int c, int t, int index, int count);

    // ---- frame state lookup
    void writeStateLookup();
    TString visStateText(bool flag, int id) const;
    TString numStateText(double value, int id) const;
    TString vecStateText(const TPoint3* point, int id) const;
    TString colStateText(const TVec4* colour, int id) const;
    TString matrixStateText(const TMatrix* m, int id) const;
    TString materialStateText(const TLDrawColor* colour, int id, bool asNumber) const;
    static TString stateGetterCall(const char* kind, int id);

private:
    void writeIntArray(const char* name, const TDynArray<int>& values);
    void writeNumStateArray(const TDynArray<double>& values);
    void writeVecStateArray(const TPoint3List& values);
    void writeColStateArray(const TFloatColorList& values);
    void writeMatrixStateArray(const TMatrixList& values);
    void writeMaterialStateArray(const TDynList<const TLDrawColor*>& values);
    void writeStateGetter(const char* kind, bool direct);
    void writeRowStateGetter(const char* kind, int columns);
    // Writes the items as array lines, perLine per line.
    void writeItems(const std::vector<std::string>& items, int perLine);
    bool confirmOverwrite(const TString& path);
    TLDrawColor* mainColor() const;

    TPovExportOptions* options_;
    TPovExportLinks links_;
    TPovExportAnimation* animation_ = nullptr;
    TEditorView* view_ = nullptr;
    std::unique_ptr<TCameraDef> ownCamera_;
    std::unique_ptr<TLightDef> ownLight_;
    std::unique_ptr<TExportJobData> job_;
    TDynList<TLDSubFile*> meshSubFiles_;
    // Objects by source: positions in objects_.
    std::unordered_map<const void*, std::vector<int>> objectIndex_;
    int addObject(TPovWriterHelper* object);
    const std::vector<int>* objectsOf(const void* source) const;
    // The source's first object, made and added when it has none.
    template <class O, class Source>
    O* objectFor(Source* source);
    // This frame for each of the element's generated objects of that kind: shown as asked for
    // the one of the name, hidden for the others; false when none has the name.
    template <class O>
    bool addFrameByName(TLDLineBase* element, TPovWriterKind kind, const TString& name, bool visible,
                        const TLDrawColor* colour, const TLDrawColor* main);
    TStringList lines_;
    int indent_ = 0;
    TLogSink* log_ = nullptr;
    std::unique_ptr<TLogSink> ownLog_;
    TLDSubFile* rootSubfile_ = nullptr;
    TBoundBox bounds_;
    TDynList<const TRenderMesh*> meshes_;
    TStringList textureImages_{false, true};
    TDynList<const TLDrawColor*> usedColors_;
    TStringList subfileNames_{false, true};
    TPovObjList objects_;
    TDynList<TLDSubFile*> visited_;
};
