#include "DialogDisplay.h"

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/utils.h>
#include <wx/window.h>

namespace dialogtest {

namespace {

struct App {
    bool ready = false;
    App() {
        static int argc = 1;
        static char name[] = "test_dialogs_common";
        static char* argv[] = {name, nullptr};
        wxApp::SetInstance(new wxApp);
        ready = wxEntryStart(argc, argv);
        if (ready) {
            wxTheApp->CallOnInit();
            wxImage::AddHandler(new wxPNGHandler);
        }
    }
};

App& app() {
    static App* a = new App;  // wx is never shut down: its clean-up at exit is not ours
    return *a;
}

}  // namespace

bool displayReady() { return app().ready; }

void pump(int milliseconds) {
    for (int i = 0; i < milliseconds / 5; ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
}

bool screenshot(wxWindow* window, const std::string& fileName) {
    const wxSize size = window->GetSize();
    wxBitmap bitmap(size.GetWidth(), size.GetHeight());
    wxMemoryDC dst(bitmap);
    wxWindowDC src(window);
    dst.Blit(0, 0, size.GetWidth(), size.GetHeight(), &src, 0, 0);
    dst.SelectObject(wxNullBitmap);
    return bitmap.SaveFile(wxString::FromUTF8(std::string(ZARVO_TEST_OUTPUT_DIR) + "/" + fileName),
                           wxBITMAP_TYPE_PNG);
}

}  // namespace dialogtest
