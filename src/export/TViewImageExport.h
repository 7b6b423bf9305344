// The picture export of an editing view: the options shown in the OpenGL export dialog, then the
// view's model drawn off screen at the options' size and saved as a PNG file. The drawing and the
// dialog come from the layers above through the links the program installs.
#pragma once

#include <functional>
#include <memory>

#include "foundation/TString.h"

class TEditorView;
class TImageExportOptions;
class TLDSubFile;

// One export's frame exporter over OpenGL (the program makes it; tests give fakes). The
// context is current from begin to end.
class TViewFrameExporter {
public:
    virtual ~TViewFrameExporter() = default;
    // Frame buffers of the options' size and lists of the view's subfile; false (reason logged)
    // when they can not be made.
    virtual bool begin(TEditorView& view) = 0;
    // One picture of the view's current state.
    virtual void renderFrame() = 0;
    // The finished picture as a PNG file.
    virtual bool savePng(const TString& fileName) = 0;
    // Lists and frame buffers go; the window's frame buffer is bound again.
    virtual void end() = 0;

    // Saves the picture as frame of frameCount (the file named by the options and the subfile);
    // an existing file is replaced only after the user's Yes. 0 written, 1 the user said No,
    // 2 cancelled, 3 writing failed. name gets the file name.
    int saveImage(const TImageExportOptions& options, const TLDSubFile* subFile, int frame, int frameCount,
                  TString* name = nullptr);
};

struct TImageExportLinks {
    std::function<std::unique_ptr<TViewFrameExporter>(const TImageExportOptions&)> makeExporter;
    // The OpenGL export dialog on the record; true when it ended with Export.
    std::function<bool(TImageExportOptions&)> runDialog;
};
void setImageExportLinks(const TImageExportLinks& links);
const TImageExportLinks& imageExportLinks();

// The OpenGL export dialog on the record, inside the window manager's modal bracket.
bool runOpenGLExportDlg(TImageExportOptions& options);

// The view's picture written as a PNG file of the editing manager's options; the outcome is
// told in a message. True when a picture was written.
bool exportCurrentView(TEditorView& view);
