// What the POV-Ray export walk over a model calls back: the exporter's side, declared here so
// that subfiles and the generators of flexible parts can walk for it without seeing it.
#pragma once

class TLDLineBase;
class TLDSubFile;
class TMatrixList;
class TRenderMesh;
class TString;

class TPovExportVisitor {
public:
    virtual ~TPovExportVisitor() = default;

    // Registers the subfile (met through referencing); true the first time in this frame, when
    // the walk goes into it.
    virtual bool addSubFile(TLDSubFile* subFile, TLDSubFile* referencing) = 0;
    // A subfile's mesh (alreadyListed: a generated element's, never listed for declaration).
    virtual bool addMesh(const TRenderMesh* mesh, TLDSubFile* subFile, bool alreadyListed) = 0;
    // A placed reference: a type 1 line or a placed part meta of generated content.
    virtual void addRefLine(TLDLineBase* line, bool visible) = 0;
    // A generated element drawn as its own mesh, under a name that changes with its shape.
    // inheritColour: its faces of code 16 take the colour of the line using the part.
    virtual void addGeneratedPart(TLDLineBase* element, const TRenderMesh* mesh, const TString& name, bool visible,
                                  bool inheritColour) = 0;
    // A generated element placing copies of a donor part.
    virtual void addGeneratedPlacements(TLDLineBase* element, TLDSubFile* donor, const TMatrixList* placements,
                                        const TString& name, bool visible, bool inheritColour) = 0;

    // The prepared mesh a part is exported as; null for a subfile whose lines are walked.
    virtual const TRenderMesh* preparedMesh(const TLDSubFile* subFile) const = 0;
    // The root subfile of the export and its step limit (lines after the meta that closes
    // that step are left out).
    virtual const TLDSubFile* exportRoot() const = 0;
    virtual int exportStepLimit() const = 0;
    // A hidden line (the hide list's stamp, or its visibility flag off).
    virtual bool isHiddenLine(const TLDLineBase& line) const = 0;
    // The visible flag of a shown line: the animation's visibility, true in a still export.
    virtual bool lineVisible(const TLDLineBase& line) const = 0;
};
