/*
 * Links a generator's events to the work its subclasses define: analysis is followed by repairing
 * the metas, a changed dependency empties the mesh store, and an inserted part becomes a cap.
 */
#include "generated/TCapPartGenerator.h"

#include "foundation/TLogManager.h"

void TCapPartGenerator::postAnalyse(TLogContext* log, bool fileLineNumbers) {
    fixUpMetas(log, fileLineNumbers);
    // Set after every analysis, whether or not fixUpMetas changed anything.
    metasDirty = true;
}

bool TCapPartGenerator::onDepsChanged(const std::vector<TLDFile*>& files, const std::vector<TLDSubFile*>& subFiles,
                                      bool byFile) {
    (void)files;
    (void)subFiles;
    (void)byFile;
    // The arguments play no part: any change drops all meshes, as nothing here tells which mesh
    // came from which file.
    partMeshes_.clear();
    contentDirty = true;
    return true;
}

bool TCapPartGenerator::insertSubFileUse(TLDSubFile* used, const TMatrix* matrix, TLDrawColor* color,
                                         TLDInsertPos& pos, bool append, int& stepOut,
                                         std::vector<TLDLineBase*>& added, bool& cancelled, bool& refMade,
                                         bool& handled) {
    (void)stepOut;
    (void)cancelled;
    // Hands over the check and the creation as two callbacks; refMade and handled are left to
    // insertUseAsCap.
    return insertUseAsCap(
        used, [this](const TLDSubFile* part, TString* reason) { return checkTemplateUsage(part, reason); },
        [&] { return createCapMeta(used, matrix, color, pos, append, added); }, refMade, handled);
}
