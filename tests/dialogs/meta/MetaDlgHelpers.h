// Helpers of the meta dialog tests: a session over a document with the environment manager and
// the placement panel, controls found by their tooltips, and the change kinds committed.
#pragma once

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/TEnvironmentManager.h"
#include "dialogs/common/DialogDisplay.h"
#include "dialogs/common/TPropDlgBuilder.h"
#include "dialogs/placement/TPlacementPanel.h"
#include "edit/EditFixture.h"
#include "foundation/wx/WxString.h"

namespace metadlgtest {

// Registers the environment manager and a panel factory globally and clears both on destruction,
// so only one fixture should be alive at a time. The session pointer starts null and does not own;
// a test must set it before calling the methods that go through it.
struct MetaDialogFixture : zarvo_test::EditFixture {
    MetaDialogFixture() {
        setPlacementPanelFactory([](wxWindow* parent, wxWindowID id) -> TPlacementPanelBase* {
            return new TPlacementPanel(parent, id);
        });
        setEnvironmentManager(&env);
    }
    ~MetaDialogFixture() {
        setPlacementPanelFactory(nullptr);
        setEnvironmentManager(nullptr);
    }
    // Covers the whole file, not just the session's subfile, so a stray change in a sibling shows
    // up too.
    std::string text() const { return zarvo_test::savedText(session->subFile()->file()); }
    void select(TLDLineBase* line) { session->selection()->selectLines({line}, false, 0); }
    // The kinds of the change notifications done (not undone) so far.
    std::vector<int> changes() const {
        std::vector<int> kinds;
        for (const auto& [kind, forward] : recorder.changes)
            if (forward)
                kinds.push_back(kind);
        return kinds;
    }
    void clearChanges() { recorder.changes.clear(); }

    TEnvironmentManager env;
    zarvo_test::ChangeRecorder recorder;
    TEditManagerSession* session = nullptr;
    std::string before;
};

// Walks depth first and tests the children, not the starting window itself. Controls on notebook
// pages that are not showing are found as well, since they are still child windows.
inline void collectByTip(wxWindow* w, const wxString& tip, std::vector<wxWindow*>& out) {
    for (wxWindow* child : w->GetChildren()) {
        if (child->GetToolTipText() == tip)
            out.push_back(child);
        collectByTip(child, tip, out);
    }
}

// The controls below the window with the tooltip, in creation order.
template <class T>
std::vector<T*> byTips(wxWindow* w, const char* tip) {
    std::vector<wxWindow*> found;
    collectByTip(w, wxString::FromUTF8(tip), found);
    std::vector<T*> out;
    for (wxWindow* c : found)
        if (auto* t = dynamic_cast<T*>(c))
            out.push_back(t);
    return out;
}

template <class T>
T* byTip(wxWindow* w, const char* tip) {
    // The type filter comes first, so a tooltip shared with a control of another class does no
    // harm. A missing or repeated match fails the test without stopping it, and a missing one
    // returns null.
    std::vector<T*> all = byTips<T>(w, tip);
    EXPECT_EQ(all.size(), 1u) << tip;
    return all.empty() ? nullptr : all.front();
}

inline void setText(wxTextCtrl* field, const char* text) { field->ChangeValue(wxString::FromUTF8(text)); }
inline std::string textOf(wxTextCtrl* field) { return std::string(field->GetValue().utf8_str()); }
// Accepts a decimal comma, so "1,5" reads as 1.5. Text that does not start with a number makes
// stod throw.
inline double numberOf(wxTextCtrl* field) {
    std::string t = textOf(field);
    for (char& c : t)
        if (c == ',')
            c = '.';
    return std::stod(t);
}
inline void accept(wxDialog* d) {
    auto* builder = dynamic_cast<TPropDlgBuilder*>(d);
    ASSERT_NE(builder, nullptr);
    dialogtest::press(builder->acceptButton());
}
// Splits on whitespace and evens out number formats, so "1.500 2.000 10" gives "1.5", "2" and
// "10".
inline std::vector<std::string> words(const TString& text) {
    std::istringstream in(text.toUtf8());
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    // Numbers without their trailing zeros.
    for (std::string& w : out)
        if (w.find('.') != std::string::npos) {
            // Only words with a point get here, which is why "10" keeps its zero. "2.000" is cut
            // to "2." and then loses the point.
            w.erase(w.find_last_not_of('0') + 1);
            if (w.back() == '.')
                w.pop_back();
        }
    return out;
}

}  // namespace metadlgtest
