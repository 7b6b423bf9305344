#include "DialogDisplay.h"

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/bookctrl.h>
#include <wx/listctrl.h>
#include <wx/utils.h>
#include <wx/statbox.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <vector>

namespace dialogtest {

namespace {

struct App {
    bool ready = false;
    App() {
        static int argc = 1;
        static char name[] = "test_dialogs_common";
        static char* argv[] = {name, nullptr};
        wxApp::SetInstance(new wxApp);
        // A failed toolkit assertion is a test failure, not a message box that waits for a click.
        wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                              const wxString& msg) {
            ADD_FAILURE_AT(file.utf8_str(), line) << "toolkit assertion in " << func.utf8_str() << ": "
                                                 << cond.utf8_str() << " " << msg.utf8_str();
        });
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

namespace {

wxDialog* modalDialog() {
    for (wxWindow* w : wxTopLevelWindows) {
        auto* d = dynamic_cast<wxDialog*>(w);
        if (d && d->IsModal() && d->IsShownOnScreen())
            return d;
    }
    return nullptr;
}

// Looks for the modal dialog every few milliseconds; acts once it has been shown a while.
class ModalWatch : public wxTimer {
public:
    std::function<void(wxDialog*)> act;
    int seen = 0;
    int tries = 0;
    void Notify() override {
        wxDialog* d = modalDialog();
        if (!d) {
            if (++tries > 400) {  // two seconds: give up rather than hang the run
                Stop();
                ADD_FAILURE() << "no modal dialog appeared";
            }
            return;
        }
        if (++seen < 40)  // let it lay out and paint
            return;
        Stop();
        auto a = std::move(act);
        a(d);
    }
};

}  // namespace

void whenModal(std::function<void(wxDialog*)> act) {
    static ModalWatch* watch = new ModalWatch;
    watch->act = std::move(act);
    watch->seen = 0;
    watch->tries = 0;
    watch->Start(5);
}

void press(wxWindow* button) {
    wxCommandEvent e(wxEVT_BUTTON, button->GetId());
    e.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(e);
}

void tick(wxWindow* checkBox, bool on) {
    auto* c = static_cast<wxCheckBox*>(checkBox);
    c->SetValue(on);
    wxCommandEvent e(wxEVT_CHECKBOX, c->GetId());
    e.SetEventObject(c);
    e.SetInt(on ? 1 : 0);
    c->GetEventHandler()->ProcessEvent(e);
}

void escape(wxWindow* dialog) {
    wxKeyEvent e(wxEVT_CHAR_HOOK);
    e.m_keyCode = WXK_ESCAPE;
    e.SetEventObject(dialog);
    dialog->GetEventHandler()->ProcessEvent(e);
}

void expectNothingCut(wxWindow* window) {
    // A notebook's pages fill its page area, which is not its client area: each page is checked
    // on its own.
    if (auto* book = dynamic_cast<wxBookCtrlBase*>(window)) {
        for (size_t i = 0; i < book->GetPageCount(); ++i)
            if (book->GetPage(i)->IsShown())
                expectNothingCut(book->GetPage(i));
        return;
    }
    const wxSize client = window->GetClientSize();
    for (wxWindow* child : window->GetChildren()) {
        if (!child->IsShown() || child->IsTopLevel())
            continue;
        const std::string what = std::string(wxString(child->GetClassInfo()->GetClassName()).utf8_str()) + " \"" +
                                 std::string(child->GetLabel().utf8_str()) + "\"";
        const wxRect r = child->GetRect();
        EXPECT_GE(r.GetWidth(), child->GetBestSize().GetWidth()) << what;
        EXPECT_GE(r.GetHeight(), child->GetBestSize().GetHeight()) << what;
        EXPECT_GE(r.GetLeft(), 0) << what;
        EXPECT_GE(r.GetTop(), 0) << what;
        EXPECT_LE(r.GetRight(), client.GetWidth()) << what;
        EXPECT_LE(r.GetBottom(), client.GetHeight()) << what;
        if (!dynamic_cast<wxListCtrl*>(child))  // a list's header and rows are its own parts
            expectNothingCut(child);
    }
    // No two controls share pixels; a static box frames others and is left out.
    std::vector<wxWindow*> placed;
    for (wxWindow* child : window->GetChildren())
        if (child->IsShown() && !child->IsTopLevel() && !dynamic_cast<wxStaticBox*>(child))
            placed.push_back(child);
    for (size_t i = 0; i < placed.size(); ++i)
        for (size_t j = i + 1; j < placed.size(); ++j)
            EXPECT_FALSE(placed[i]->GetRect().Intersects(placed[j]->GetRect()))
                << std::string(placed[i]->GetName().utf8_str()) << " \""
                << std::string(placed[i]->GetLabel().utf8_str()) << "\" overlaps "
                << std::string(placed[j]->GetName().utf8_str()) << " \""
                << std::string(placed[j]->GetLabel().utf8_str()) << "\"";
}

void pump(int milliseconds) {
    for (int i = 0; i < milliseconds / 5; ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
}

bool screenshot(wxWindow* window, const std::string& fileName) {
    window->Raise();
    window->Refresh();
    window->Update();
    pump(200);  // the X server draws what GTK sent
    const wxSize r = window->GetClientSize();
    wxBitmap bitmap(r.GetWidth(), r.GetHeight());
    wxMemoryDC dst(bitmap);
    wxClientDC src(window);
    dst.Blit(0, 0, r.GetWidth(), r.GetHeight(), &src, 0, 0);
    dst.SelectObject(wxNullBitmap);
    return bitmap.SaveFile(wxString::FromUTF8(std::string(ZARVO_TEST_OUTPUT_DIR) + "/" + fileName),
                           wxBITMAP_TYPE_PNG);
}

wxWindow* focusAfterEvents(wxWindow* wanted) {
    for (int i = 0; i < 250 && wxWindow::FindFocus() != wanted; ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(20);
    }
    wxTopLevelWindow* top = wxDynamicCast(wxGetTopLevelParent(wanted), wxTopLevelWindow);
    if (wxWindow::FindFocus() != wanted && top && !top->IsActive())
        return wanted;
    return wxWindow::FindFocus();
}

}  // namespace dialogtest
