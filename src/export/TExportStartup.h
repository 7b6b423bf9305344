// The exports in the editing manager's slot of the start-up, after the manager: its POV-Ray and
// picture export options, the picture export's frame exporter (made by the layer that draws)
// and the editing window's picture export of the current view.
#pragma once

#include <functional>
#include <memory>

class TAppLifecycle;
class TImageExportOptions;
class TViewFrameExporter;

struct TExportLinks {
    // One picture export's frame exporter (the program's draws with OpenGL).
    std::function<std::unique_ptr<TViewFrameExporter>(const TImageExportOptions&)> makeExporter;
};

void installExport(TAppLifecycle& life, const TExportLinks& links);
