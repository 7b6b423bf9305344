// The file clean-up options as one template: reset, defaults for a file, the test for work to
// do and the exchange with a configuration group. Carrying out the clean-up is the file's own
// (TLDFile::cleanUp).
#pragma once

#include "ldraw/model/TEmbedOptions.h"

class TIniValueIO;
class TLDFile;
struct TEditSettings;

// Names of the removal modes as stored ("none", "nonMainDep", ...); null outside 0..3.
const char* subFileRemovalName(int mode);

// Every text empty, every switch false, sfDel none.
void resetCleanupOptions(TEmbedOptions& options);
// The defaults for document (null: no file): the most common name prefix of its subfiles is
// proposed for removal and kept as the prefix to add only when it holds " - "; the author
// fields come from the editing settings (null: left empty).
void setCleanupDefaultsFor(TEmbedOptions& options, const TLDFile* document, const TEditSettings* settings);
// Whether the options ask for any clean-up at all; userIsLDraw and the two force switches
// alone ask for nothing.
bool cleanupHasWork(const TEmbedOptions& options);
// Reading resets first, so a missing key reads as empty, false or "none".
void cleanupConfigIO(TEmbedOptions& options, TIniValueIO& group, bool read);
