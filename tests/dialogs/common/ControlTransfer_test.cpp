// The transfer functions on real controls: both directions, refused texts that keep the
// variable, the user's decimal mark, choices by text and by client data.
#include "dialogs/common/TControlTransfer.h"

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <memory>

#include "DialogDisplay.h"
#include "foundation/TStringList.h"
#include "foundation/wx/WxString.h"
#include "support/LogCapture.h"
#include "support/StringListItems.h"

namespace {

// Gives each test a frame with real controls and then calls the transfer functions on them. The
// flag at the end of most calls sets the direction: false writes the variable to the control, true
// reads the control back into the variable. A read returns whether the text was accepted, and the
// captured log shows the warning for a refused one. The frame is never shown, since the controls
// hold their values without that.
class ControlTransfer : public ::testing::Test {
protected:
    void SetUp() override {
        ZARVO_NEED_DISPLAY();
        frame = new wxFrame(nullptr, wxID_ANY, wxS("transfer"));
        text = new wxTextCtrl(frame, wxID_ANY);
        multi = new wxTextCtrl(frame, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE);
        choice = new wxChoice(frame, wxID_ANY);
    }
    // Takes back a decimal mark set by a test, so it cannot change how the next one reads numbers.
    // The frame is still null if SetUp ended before creating it.
    void TearDown() override {
        setUserDecimalMarkForTesting(0);
        if (frame)
            frame->Destroy();
    }
    void type(const char* s) { text->SetValue(wxString::FromUTF8(s)); }
    void type(const std::string& s) { type(s.c_str()); }
    std::string shown() const { return std::string(text->GetValue().utf8_str()); }

    zarvo_test::LogCapture log;
    // Parent of the controls below; destroying it destroys them too.
    wxFrame* frame = nullptr;
    wxTextCtrl* text = nullptr;
    wxTextCtrl* multi = nullptr;
    wxChoice* choice = nullptr;
};

TEST_F(ControlTransfer, NumbersBothWaysAndRefusedTextsKeepTheVariable) {
    int i = -42;
    transferInt(text, &i, false);
    EXPECT_EQ(shown(), "-42");
    // Blanks around the number are accepted, and the 0x prefix selects hexadecimal: 1 * 16 + 15 =
    // 31.
    type(" 0x1f ");
    EXPECT_TRUE(transferInt(text, &i, true));
    EXPECT_EQ(i, 31);
    type("12a");
    EXPECT_FALSE(transferInt(text, &i, true));
    EXPECT_EQ(i, 31);
    EXPECT_TRUE(log.hasWarning("\"12a\" is not a whole number; the previous value was kept.")) << log.dump();

    // 65280 is FF00 in hexadecimal; padded to six digits it shows as #00FF00.
    unsigned u = 65280;
    transferUInt(text, &u, true, 6, false);
    EXPECT_EQ(shown(), "#00FF00");
    // Cleared first, so the value found afterwards must come from the control's text.
    u = 0;
    EXPECT_TRUE(transferUInt(text, &u, true, 6, true));
    EXPECT_EQ(u, 65280u);

    // The combo form writes eight digits and no "#".
    transferComboUInt(text, &u, true, false);
    EXPECT_EQ(shown(), "0000FF00");
    type("ff");
    EXPECT_TRUE(transferComboUInt(text, &u, true, true));
    EXPECT_EQ(u, 255u);
    // The same "ff" is refused once the hexadecimal flag is off. With a leading "#" it is read as
    // hexadecimal even then, as the next read shows.
    EXPECT_FALSE(transferComboUInt(text, &u, false, true));
    EXPECT_EQ(u, 255u);
    type("#ff");
    u = 0;
    EXPECT_TRUE(transferComboUInt(text, &u, false, true));
    EXPECT_EQ(u, 255u);

    double d = 0;
    type("1e3");
    d = 2.5;
    // Exponent notation is refused, so d keeps 2.5.
    EXPECT_FALSE(transferDouble(text, &d, 2, true));
    EXPECT_EQ(d, 2.5);
    type("");
    // An empty text is not refused: it reads as 0.
    EXPECT_TRUE(transferDouble(text, &d, 2, true));
    EXPECT_EQ(d, 0.0);
    // a refusal with a reason names it
    type("1" + std::string(400, '0'));
    // A 1 followed by 400 zeros is beyond the range of a double, which ends near 1.8e308.
    EXPECT_FALSE(transferDouble(text, &d, 2, true));
    EXPECT_EQ(d, 0.0);
    EXPECT_TRUE(log.hasWarning("\"1" + std::string(400, '0') +
                               "\" is not a number (the number is too large); the previous value was kept."))
        << log.dump();
    TPoint3 p(1, 2, 3);
    type("4 5 6 7");
    // A fourth number refuses the whole text; the first three are not taken over either.
    EXPECT_FALSE(transferVector(text, &p, 3, true));
    EXPECT_EQ(p, TPoint3(1, 2, 3));
    EXPECT_TRUE(log.hasWarning(
        "\"4 5 6 7\" is not a point of three numbers (more than three numbers); the previous value was kept."));
}

TEST_F(ControlTransfer, DecimalsUseTheUsersMark) {
    setUserDecimalMarkForTesting(u',');
    double d = 2.5;
    transferDouble(text, &d, 2, false);
    EXPECT_EQ(shown(), "2,5");
    type("-1.25");  // "." still reads
    EXPECT_TRUE(transferDouble(text, &d, 2, true));
    EXPECT_EQ(d, -1.25);
    float f = 0.125f;
    transferFloat(text, &f, 3, false);
    EXPECT_EQ(shown(), "0,125");
    // Points and lengths keep "." whatever the user's mark.
    TPoint3 p(1.5, 0, -2);
    transferVector(text, &p, 3, false);
    EXPECT_EQ(shown(), "1.5 0 -2");
    TUnitValue len(0.4, unitMm);
    transferLength(text, &len, false);
    EXPECT_EQ(shown(), "0.4mm");
}

TEST_F(ControlTransfer, Vec3fReadsEachFieldAndKeepsTheBadOne) {
    wxTextCtrl* y = new wxTextCtrl(frame, wxID_ANY);
    wxTextCtrl* z = new wxTextCtrl(frame, wxID_ANY);
    float v[3] = {1.0f, 2.0f, 3.0f};
    transferVec3f(text, y, z, v, false);
    y->SetValue(wxS("oops"));
    z->SetValue(wxS("4,5"));
    // Each field is read on its own: "oops" leaves v[1] at 2, and z after it is still read, with
    // "4,5" giving 4.5. One bad field is enough for the result to be false.
    EXPECT_FALSE(transferVec3f(text, y, z, v, true));
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[1], 2.0f);
    EXPECT_EQ(v[2], 4.5f);
}

TEST_F(ControlTransfer, OrientationAndLengthRoundTrip) {
    TMatrix m;
    transferMatrix(text, &m, 3, false);
    EXPECT_EQ(shown(), "1 0 0 0 1 0 0 0 1");
    type("0 0 1 0 1 0 -1 0 x");
    // The ninth entry is no number, so nothing is stored: m[0][0] stays 1, where the text would
    // have put 0.
    EXPECT_FALSE(transferMatrix(text, &m, 3, true));
    EXPECT_EQ(m.m[0][0], 1.0);

    TUnitValue len(3, unitPercent);
    type("5xyz");
    EXPECT_FALSE(transferLength(text, &len, true));
    EXPECT_EQ(len, TUnitValue(3, unitPercent));
    type("");
    EXPECT_TRUE(transferLength(text, &len, true));
    // An empty text sets the length to 0 but keeps the unit the variable had.
    EXPECT_EQ(len, TUnitValue(0, unitPercent));
}

TEST_F(ControlTransfer, StringListAndPlainText) {
    multi->SetValue(wxS("a\r\n\r\nb\n"));
    TStringList list;
    transferStringList(multi, &list, true);
    // The blank line in the middle becomes an empty item, while the line break at the end adds
    // none. Writing back joins the items with plain "\n" and puts none after the last.
    EXPECT_EQ(zarvo_test::items(list), (zarvo_test::Units{u"a", u"", u"b"}));
    transferStringList(multi, &list, false);
    EXPECT_EQ(multi->GetValue(), wxS("a\n\nb"));

    TString s(u"  kept as typed \u00e9 ");
    transferText(text, &s, false);
    TString back;
    transferText(text, &back, true);
    // Plain text goes both ways without trimming, so the outer blanks survive.
    EXPECT_EQ(back, s);
}

TEST_F(ControlTransfer, ChoiceByTextAndByClientData) {
    int a = 1, b = 2, c = 3;
    choice->Append(wxS("Alpha"), &a);
    choice->Append(wxS("Beta"), &b);
    choice->Append(wxS("beta"), &c);

    TString s("BETA");
    transferChoiceText(choice, &s, false);
    // The match ignores case, and the first of the two candidates wins: "Beta" at 1, not "beta" at
    // 2.
    EXPECT_EQ(choice->GetSelection(), 1);
    s = TString("gamma");
    transferChoiceText(choice, &s, false);
    // A text that no item carries clears the selection, and reading that state back gives an empty
    // string.
    EXPECT_EQ(choice->GetSelection(), wxNOT_FOUND);
    transferChoiceText(choice, &s, true);
    EXPECT_TRUE(s.isEmpty());

    int other = 9;
    int* p = nullptr;
    transferChoiceData<int>(choice, &p, &other, true);  // nothing selected: the default
    EXPECT_EQ(p, &other);
    p = &c;
    transferChoiceData<int>(choice, &p, &other, false);
    // Client data is matched by pointer, so &c finds item 2 even though its label differs from
    // item 1 only in case.
    EXPECT_EQ(choice->GetSelection(), 2);
    p = &other;  // carried by no item: the selection stays
    transferChoiceData<int>(choice, &p, nullptr, false);
    EXPECT_EQ(choice->GetSelection(), 2);
    p = nullptr;
    transferChoiceData<int>(choice, &p, &other, true);
    // With an item selected its own data is returned and the default is ignored.
    EXPECT_EQ(p, &c);

    wxChoice* empty = new wxChoice(frame, wxID_ANY);
    // A choice without items has no selection either, so the default comes back.
    EXPECT_EQ(getChoiceClientData(empty, &other), &other);
}

}  // namespace
