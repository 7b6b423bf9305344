// The "POV-Ray export" dialog: its pages, the rows of a still export, the code donor sets, the
// include list's editing with its enables, and storing on Export.
#include "dialogs/export/TPovExportDlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>

#include <string>
#include <vector>

#include "app/TAppEnv.h"
#include "dialogs/common/DialogDisplay.h"
#include "export/TPovExportOptions.h"
#include "foundation/platform/FileSys.h"

namespace {

// The first descendant of the given type whose label (or, for a text field, tooltip) is text.
template <class T>
T* find(wxWindow* w, const std::string& text) {
    // The search goes depth first: a child is tested, then everything below it, and only then its
    // next sibling. If a text occurs twice, the first in that order wins.
    for (wxWindow* child : w->GetChildren()) {
        if (auto* t = dynamic_cast<T*>(child)) {
            // A window without a tooltip gives null here, so the pointer is tested before the tip
            // is read. Text fields have no label of their own and can be found only this way.
            const wxToolTip* tip = child->GetToolTip();
            if (std::string(child->GetLabel().utf8_str()) == text ||
                (tip && std::string(tip->GetTip().utf8_str()) == text))
                return t;
        }
        if (T* found = find<T>(child, text))
            return found;
    }
    return nullptr;
}

wxButton* button(wxDialog* d, const std::string& label) {
    wxButton* b = find<wxButton>(d, label);
    EXPECT_NE(b, nullptr) << label;
    return b;
}

struct PovExportDlgEnv {
    // The program folder does not exist, so nothing can be picked up from an installation. Only
    // the POV-Ray configuration folder is pointed at the source resources, where the donor set
    // "default" is found.
    PovExportDlgEnv() : env(TString("\\nowhere\\bin\\")) {
        env.folders().povCfgDir = TString(zplat::fromNativePath(std::string(ZARVO_SOURCE_RESOURCES) + "/povray/"), true);
        setAppEnv(&env);
    }
    // Runs before the member env is destroyed, so the global pointer never refers to a dead
    // object.
    ~PovExportDlgEnv() { setAppEnv(nullptr); }
    TAppEnv env;
};

}  // namespace

TEST(PovExportDlg, PagesRowsDonorsAndIncludeListEditing) {
    ZARVO_NEED_DISPLAY();
    PovExportDlgEnv e;
    TPovExportOptions o;
    // A still export has no use for a frame rate, so the row is hidden and Export must store 0 in
    // place of the 30.
    o.fps = 30;
    o.addInclude(TString("a.inc"), top);
    dialogtest::whenModal([&](wxDialog* dlg) {
        auto* d = dynamic_cast<TPovExportDlg*>(dlg);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->GetTitle(), wxString("POV-Ray export"));
        std::vector<std::string> pages;
        for (size_t i = 0; i < d->notebook()->GetPageCount(); ++i)
            pages.push_back(std::string(d->notebook()->GetPageText(i).utf8_str()));
        EXPECT_EQ(pages, (std::vector<std::string>{"Main options", "POV Options", "POV Include files", "INI Options"}));
        // a still export: no fps row
        EXPECT_FALSE(find<wxStaticText>(d, "Override fps")->IsShown());
        auto* donor = find<wxChoice>(d, "Generator donor/configuration files source folder.");
        ASSERT_NE(donor, nullptr);
        EXPECT_NE(donor->FindString("default"), wxNOT_FOUND);
        EXPECT_EQ(std::string(donor->GetStringSelection().utf8_str()), "default");
        dialogtest::expectNothingCut(d);
        dialogtest::screenshot(d, "pov_export_main.png");

        // Page 2 counts from zero and is "POV Include files" in the list checked above.
        d->notebook()->SetSelection(2);
        dialogtest::pump();
        dialogtest::screenshot(d, "pov_export_includes.png");
        // Gives one digit per button in the order New, Delete, Up, Down, Clear, so "11001" means
        // that only Up and Down are disabled.
        auto enabled = [&] {
            std::string out;
            for (const char* b : {"New", "Delete", "Up", "Down", "Clear"})
                out += button(d, b)->IsEnabled() ? '1' : '0';
            return out;
        };
        auto* name = find<wxTextCtrl>(d, "(rel/abs) filename of the current selected includefile.");
        auto* list = find<wxListCtrl>(d, "Inlude files.");
        ASSERT_TRUE(name && list);
        // With a single entry there is nowhere to move it.
        EXPECT_EQ(enabled(), "11001");
        dialogtest::press(button(d, "New"));
        EXPECT_EQ(d->selection(), 1);
        // The new entry is the second of two and selected, so it can go up but not down.
        EXPECT_EQ(enabled(), "11101");
        // SetValue sends a text event, which the dialog needs to update the entry; ChangeValue
        // would leave the row unchanged.
        name->SetValue("b.inc");  // each keystroke reaches the entry and its row
        EXPECT_EQ(std::string(list->GetItemText(1, 0).utf8_str()), "b.inc");
        EXPECT_EQ(std::string(list->GetItemText(1, 1).utf8_str()), "Top");
        dialogtest::press(button(d, "Up"));
        // The selection follows the entry it was on, so b.inc is still selected at its new place,
        // and now only Down is possible.
        EXPECT_EQ(d->selection(), 0);
        EXPECT_EQ(std::string(d->includes()[0].toUtf8()), "b.inc");
        EXPECT_EQ(enabled(), "11011");
        // Brings b.inc back to index 1, so that Delete removes the last entry and leaves a.inc.
        dialogtest::press(button(d, "Down"));
        dialogtest::press(button(d, "Delete"));  // the last of two: the new last is selected
        EXPECT_EQ(d->selection(), 0);
        EXPECT_EQ(d->includes().count(), 1);
        dialogtest::press(button(d, "Clear"));
        EXPECT_EQ(d->selection(), -1);
        // Without entries only New makes sense, and the name field is disabled because there is
        // nothing to rename.
        EXPECT_EQ(enabled(), "10000");
        EXPECT_FALSE(name->IsEnabled());
        dialogtest::press(button(d, "New"));
        name->SetValue("c.inc");
        dialogtest::press(button(d, "Export"));
    });
    EXPECT_TRUE(runPovExportDlg(nullptr, o, nullptr));
    // These checks see what Export stored: the 30 is gone, and of all the edits only c.inc, added
    // after Clear, is left.
    EXPECT_EQ(o.fps, 0);
    ASSERT_EQ(o.includeFiles.count(), 1);
    EXPECT_EQ(o.includeFiles[0].toUtf8(), "c.inc");
    EXPECT_EQ(o.cfgSubName.toUtf8(), "default");
}

TEST(PovExportDlg, EscapeAndCloseBoxStoreNothingDefaultsStay) {
    ZARVO_NEED_DISPLAY();
    PovExportDlgEnv e;
    // A fresh record for each way out keeps the second round independent of what the first one
    // left behind.
    for (const bool byEscape : {true, false}) {
        TPovExportOptions o;
        o.baseName = TString("mine");
        bool ended = false;
        dialogtest::whenModal([&](wxDialog* d) {
            dialogtest::press(button(d, "Defaults"));  // resets the record at once
            // Typed after Defaults, since the reset would otherwise replace the text and the check
            // could not tell whether Cancel had stored it.
            find<wxTextCtrl>(d, "Base filename to use for generated files.")->SetValue("typed");
            if (byEscape) {
                static_cast<TPovExportDlg*>(d)->notebook()->SetFocus();
                dialogtest::escape(d);
            } else {
                d->Close();
            }
            dialogtest::pump();
            // The state is noted before the fallback below ends the dialog. A dialog that ignored
            // the key or the close box would then fail the check instead of blocking the run.
            ended = !d->IsModal();
            if (!ended)
                d->EndModal(wxID_CANCEL);
        });
        EXPECT_FALSE(runPovExportDlg(nullptr, o, nullptr));
        EXPECT_TRUE(ended) << (byEscape ? "Escape" : "close box");
        EXPECT_EQ(o.baseName.toUtf8(), TPovExportOptions().baseName.toUtf8()) << "the defaults stay, the typed name is not stored";
    }
}
