/*
 * Implements the row dialogs for the author, comment, licence, category, keywords, main text,
 * buffer exchange and history lines. A runner passes the expected line class to runMetaLineDlg,
 * which checks it, builds the rows and runs the dialog; the static casts here rely on that check.
 * loadValues copies the line into the controls, and applyValues reads the controls into one
 * mutation for commitItem. The buttons that set a default bypass this path and write the edit
 * settings and the shared metaDefaults() directly.
 */
#include "dialogs/meta/TMetaLineDlgs.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

#include <utility>

#include "dialogs/common/TListHelpers.h"
#include "edit/TEditSettings.h"
#include "edit/TMetaPropsMutations.h"
#include "foundation/TStringList.h"
#include "foundation/wx/WxString.h"
#include "ldraw/meta/TBufExchgMetaLine.h"
#include "ldraw/meta/TCommentMetaLine.h"
#include "ldraw/meta/TLDKeywordsMetaLine.h"
#include "ldraw/meta/TLDTextMetaLine.h"
#include "ldraw/meta/TLDUserRefMetaLine.h"

namespace {

// Text fields of these dialogs show a line of text at a time; wide enough to read one.
template <class Control>
Control* metaLineDlgsWide(Control* control) {
    control->SetMinSize(wxSize(320, -1));
    return control;
}

TString metaValueOf(const wxTextEntry* field) { return fromWxString(field->GetValue()); }
// ChangeValue, unlike SetValue, sends no text event, so loading a field does not look like user
// input.
void metaShow(wxTextEntry* field, const TString& text) { field->ChangeValue(toWxString(text)); }

std::function<void(TStringList&)>& categorySource() {
    // Created on first use and shared by setMetaCategorySource and the category dialog; it starts
    // empty, which loadValues has to test for.
    static std::function<void(TStringList&)> source;
    return source;
}

}  // namespace

// ---- author

void TAuthorMetaDlg::buildRows() {
    author_ = metaLineDlgsWide(addLabelledText(0, 0, TString("Author"), TString("Author"), -2, 3));
    user_ = addLabelledText(0, 1, TString("User"), TString("(LDraw.org) username for this author."), -2);
    isLDraw_ = addCheckBox(2, 1, TString("is LDraw"), TString("Is the given username an LDraw.org account."));
    Bind(wxEVT_BUTTON, &TAuthorMetaDlg::onSetDefault, this,
         addButton(TString("Set def user"), TString("Use the current auhtor and user information as Zarvo's default.")));
    Bind(wxEVT_BUTTON, &TAuthorMetaDlg::onUseDefault, this,
         addButton(TString("Use def user"), TString("Use the current default auhtor and user information for this meta.")));
}

void TAuthorMetaDlg::loadValues() {
    auto* line = static_cast<TLDAuthorMetaLine*>(this->line());
    metaShow(author_, line->authorName);
    metaShow(user_, line->userName);
    isLDraw_->SetValue(line->userIsLDraw);
}

void TAuthorMetaDlg::setInitialFocus() { author_->SetFocus(); }

void TAuthorMetaDlg::applyValues() {
    auto* line = static_cast<TLDAuthorMetaLine*>(this->line());
    commitItem(std::make_unique<TAuthorChangeItem>(line, metaValueOf(author_).trimmed(), metaValueOf(user_).trimmed(),
                                                   isLDraw_->GetValue()));
}

// The defaults change at once, without a change item, so this does not wait for Accept and is not
// part of the session's history.
void TAuthorMetaDlg::onSetDefault(wxCommandEvent&) {
    TEditSettings* settings = editSettings();
    if (!settings)
        return;
    setDefaultAuthor(*settings, metaValueOf(author_).trimmed());
    setDefaultUser(*settings, metaValueOf(user_).trimmed(), isLDraw_->GetValue());
}

// Fills the controls alone; the line's change is built when Accept applies them.
void TAuthorMetaDlg::onUseDefault(wxCommandEvent&) {
    if (TEditSettings* settings = editSettings())
        showDefaultUser(*settings, author_, user_, isLDraw_);
}

// ---- comment

void TCommentMetaDlg::buildRows() {
    text_ = metaLineDlgsWide(addLabelledText(0, 0, TString("Comment"), TString("LDraw comment line value"), -2));
    modern_ = addCheckBox(0, 1, TString("Modern style comment"),
                          TString("Controls the presence of '//' before the comment text."), -1, 2);
}

void TCommentMetaDlg::loadValues() {
    auto* line = static_cast<TCommentMetaLine*>(this->line());
    metaShow(text_, line->getMetaText());
    modern_->SetValue(line->isNewStyle);
}

void TCommentMetaDlg::setInitialFocus() { text_->SetFocus(); }

// The comment text is passed as typed, with its leading and trailing spaces, unlike the author and
// licence texts.
void TCommentMetaDlg::applyValues() {
    commitItem(std::make_unique<TCommentPropsMutation>(static_cast<TCommentMetaLine*>(line()), metaValueOf(text_),
                                                       modern_->GetValue()));
}

// ---- licence

void setDefaultAuthor(TEditSettings& settings, const TString& author) {
    // Two stores hold the default, the edit settings and metaDefaults(); the setters here write
    // both so that they agree.
    settings.defAuthor = author;
    metaDefaults().defAuthor = author;
}

// Name and account flag are set as a pair in both stores, since the flag describes that name and
// would be wrong beside another one.
void setDefaultUser(TEditSettings& settings, const TString& user, bool isLDraw) {
    settings.defUser = user;
    settings.defUserIsLDraw = isLDraw;
    metaDefaults().defUser = user;
    metaDefaults().defUserIsLDraw = isLDraw;
}

void setDefaultLicense(TEditSettings& settings, const TString& license) {
    settings.defLicense = license;
    metaDefaults().defLicense = license;
    // The new default also joins the known licences, which the licence dialog offers in its list.
    addKnownLicense(settings.licenses, license);
}

// author may be null for a dialog without an author field, as the history dialog passes it; user
// and isLDraw must exist.
void showDefaultUser(const TEditSettings& settings, wxTextEntry* author, wxTextEntry* user, wxCheckBox* isLDraw) {
    if (author)
        metaShow(author, settings.defAuthor);
    metaShow(user, settings.defUser);
    isLDraw->SetValue(settings.defUserIsLDraw);
}

void TLicenseMetaDlg::buildRows() {
    license_ = metaLineDlgsWide(addLabelledComboBox(0, 0, TString("License"), TString("License text."), -2));
    Bind(wxEVT_BUTTON, &TLicenseMetaDlg::onSetDefault, this,
         addButton(TString("Set as def"), TString("Use the current license as Zarvo's default.")));
    Bind(wxEVT_BUTTON, &TLicenseMetaDlg::onUseDefault, this,
         addButton(TString("Use def"), TString("Use the current default license for this meta.")));
}

void TLicenseMetaDlg::loadValues() {
    // The list is filled first and the line's text shown after it, so that filling cannot replace
    // the text. Without a manager there are no settings to take licences from, and this step is
    // skipped.
    if (TEditSettings* settings = editSettings())
        fillItemContainer(license_, settings->licenses, TString());
    const TString& text = static_cast<TLDTextMetaLine*>(line())->getMetaText();
    if (!text.isEmpty())
        metaShow(license_, text);
}

void TLicenseMetaDlg::setInitialFocus() { license_->SetFocus(); }

void TLicenseMetaDlg::applyValues() {
    const TString text = metaValueOf(license_).trimmed();
    commitItem(std::make_unique<THeaderLineMutation>(static_cast<TLDTextMetaLine*>(line()), text));
    // A licence is remembered after the commit went through; a refused edit leaves the list alone.
    // The text is read before the commit, so both uses see the same string.
    if (committed())
        if (TEditSettings* settings = editSettings())
            addKnownLicense(settings->licenses, text);
}

void TLicenseMetaDlg::onSetDefault(wxCommandEvent&) {
    TEditSettings* settings = editSettings();
    if (!settings)
        return;
    setDefaultLicense(*settings, metaValueOf(license_).trimmed());
}

void TLicenseMetaDlg::onUseDefault(wxCommandEvent&) {
    if (TEditSettings* settings = editSettings())
        metaShow(license_, settings->defLicense);
}

// ---- category

void setMetaCategorySource(std::function<void(TStringList&)> source) { categorySource() = std::move(source); }

void TCategoryMetaDlg::buildRows() {
    category_ = metaLineDlgsWide(addLabelledComboBox(0, 0, TString("Category"), TString("Category text."), -2));
}

void TCategoryMetaDlg::loadValues() {
    TStringList categories;
    // Calling an empty std::function throws std::bad_function_call, so the source is tested first;
    // without one the combo box is filled from an empty list.
    if (categorySource())
        categorySource()(categories);
    fillItemContainer(category_, categories, TString());
    const TString& text = static_cast<TLDTextMetaLine*>(line())->getMetaText();
    if (!text.isEmpty())
        metaShow(category_, text);
}

void TCategoryMetaDlg::setInitialFocus() { category_->SetFocus(); }

void TCategoryMetaDlg::applyValues() {
    commitItem(std::make_unique<THeaderLineMutation>(static_cast<TLDTextMetaLine*>(line()),
                                                     metaValueOf(category_).trimmed()));
}

// ---- keywords

void TKeywordsMetaDlg::buildRows() {
    keywords_ = metaLineDlgsWide(
        addLabelledText(0, 0, TString("Keywords"), TString("Keywords separated by the ',' character."), -2));
}

void TKeywordsMetaDlg::loadValues() { metaShow(keywords_, static_cast<TLDKeywordsMetaLine*>(line())->joinedKeywords()); }

void TKeywordsMetaDlg::setInitialFocus() { keywords_->SetFocus(); }

// The field's text goes to the mutation as one trimmed string; this dialog does not split it at
// the commas.
void TKeywordsMetaDlg::applyValues() {
    commitItem(std::make_unique<TKeywordsPropsMutation>(static_cast<TLDKeywordsMetaLine*>(line()),
                                                        metaValueOf(keywords_).trimmed()));
}

// ---- main line text

void TMainLineMetaDlg::buildRows() {
    value_ = metaLineDlgsWide(addLabelledText(0, 0, TString("Value"), TString("Main line text or properties."), -2));
}

void TMainLineMetaDlg::loadValues() { metaShow(value_, static_cast<TLDTextMetaLine*>(line())->getMetaText()); }

void TMainLineMetaDlg::setInitialFocus() { value_->SetFocus(); }

// Leading and trailing spaces are kept here, in contrast to the category dialog, which trims its
// text for the same mutation class.
void TMainLineMetaDlg::applyValues() {
    commitItem(std::make_unique<THeaderLineMutation>(static_cast<TLDTextMetaLine*>(line()), metaValueOf(value_)));
}

// ---- buffer exchange

void TBufExchgMetaDlg::buildRows() {
    kind_ = addLabelledChoice(0, 0, TString("Kind"), TString("Buffer exchange meta kind."), -2);
    // The order fixes the meaning of the selection: index 0 is a store and index 1 a retrieve, as
    // loadValues and applyValues assume.
    kind_->Append(tr("Save to buffer"));
    kind_->Append(tr("Retrieve from buffer"));
    name_ = addLabelledChoice(0, 1, TString("Name"), TString("Name of buffer to be used."), -2);
    // Gives 26 entries, Buffer A at index 0 to Buffer Z at 25, so an index is the letter's
    // distance from 'A'.
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        name_->Append(tr("Buffer ") + wxString(wxUniChar(letter)));
}

void TBufExchgMetaDlg::loadValues() {
    auto* line = static_cast<TBufExchgMetaLine*>(this->line());
    kind_->SetSelection(line->isStore ? 0 : 1);
    // 'C' gives 2 and selects Buffer C. A character outside A to Z, such as 'a' with 32, selects
    // index 0, so Accept then writes 'A' unless the user picks another buffer.
    const int letter = line->bufferName - 'A';
    name_->SetSelection(letter >= 0 && letter < 26 ? letter : 0);
}

void TBufExchgMetaDlg::setInitialFocus() { kind_->SetFocus(); }

void TBufExchgMetaDlg::applyValues() {
    bool isStore = true;
    char letter = 'A';
    // No selection counts as a store, because wxNOT_FOUND is -1 and differs from 1.
    isStore = kind_->GetSelection() != 1;
    // Index 0 and no selection both keep 'A'; index 2 gives 'A' + 2, which is 'C'.
    if (name_->GetSelection() > 0)
        letter = char('A' + name_->GetSelection());
    commitItem(std::make_unique<TBufExchgPropsMutation>(static_cast<TBufExchgMetaLine*>(line()), isStore, letter));
}

// ---- history

void THistoryMetaDlg::buildRows() {
    const TString userTip("Controls the user kind [userName] for LDraw users and {userName} for everything else.");
    date_ = addLabelledText(0, 0, TString("Date"), TString("Date (YYYY-MM-DD) these changes where made."), -2, 3);
    user_ = addLabelledText(0, 1, TString("User"), userTip, -2);
    isLDraw_ = addCheckBox(2, 1, TString("LDraw user"), userTip);
    comment_ =
        metaLineDlgsWide(addLabelledText(0, 2, TString("Comment"), TString("LDraw history line comment valu."), -2, 3));
    Bind(wxEVT_BUTTON, &THistoryMetaDlg::onSetDefault, this,
         addButton(TString("Set def user"), TString("Use the current given user as Zarvo's default user value.")));
    Bind(wxEVT_BUTTON, &THistoryMetaDlg::onUseDefault, this,
         addButton(TString("Use def user"), TString("Use the current default user information for this meta.")));
}

void THistoryMetaDlg::loadValues() {
    auto* line = static_cast<TLDHistoryMetaLine*>(this->line());
    metaShow(date_, line->date);
    metaShow(user_, line->userName);
    isLDraw_->SetValue(line->userIsLDraw);
    metaShow(comment_, line->text);
}

void THistoryMetaDlg::setInitialFocus() { date_->SetFocus(); }

void THistoryMetaDlg::applyValues() {
    // The date is not parsed here; the text fields go into the record as typed, spaces included.
    const THistoryRecord record(metaValueOf(date_), metaValueOf(user_), isLDraw_->GetValue(), metaValueOf(comment_));
    commitItem(std::make_unique<THistoryPropsMutation>(static_cast<TLDHistoryMetaLine*>(line()), record));
}

void THistoryMetaDlg::onSetDefault(wxCommandEvent&) {
    TEditSettings* settings = editSettings();
    // An empty user name is refused, so this button cannot clear the stored default.
    if (!settings || metaValueOf(user_).isEmpty())
        return;
    setDefaultUser(*settings, metaValueOf(user_), isLDraw_->GetValue());
}

void THistoryMetaDlg::onUseDefault(wxCommandEvent&) {
    // The null author skips that part, as this dialog has a user field but none for an author.
    if (TEditSettings* settings = editSettings())
        showDefaultUser(*settings, nullptr, user_, isLDraw_);
}

// ---- runners

bool runAuthorMetaDlg(wxWindow* parent, TLDLineBase* line, TEditManagerSession* session) {
    // The wrapper gives the template instance a plain function signature, which the start-up table
    // of runners needs.
    return runMetaLineDlg<TAuthorMetaDlg, TLDAuthorMetaLine>(parent, line, session, TString("Author line properties"));
}

bool runCommentMetaDlg(wxWindow* parent, TLDLineBase* line, TEditManagerSession* session) {
    return runMetaLineDlg<TCommentMetaDlg, TCommentMetaLine>(parent, line, session, TString("Comment line properties"));
}

bool runLicenseMetaDlg(wxWindow* parent, TLDLineBase* line, TEditManagerSession* session) {
    // The category and main line runners name the same line class, so this check cannot tell those
    // lines apart; choosing the right runner is up to the caller.
    return runMetaLineDlg<TLicenseMetaDlg, TLDTextMetaLine>(parent, line, session, TString("License line properties"));
}

bool runCategoryMetaDlg(wxWindow* parent, TLDLineBase* line, TEditManagerSession* session) {
    return runMetaLineDlg<TCategoryMetaDlg, TLDTextMetaLine>(parent, line, session,
                                                             TString("Category line properties"));
}

bool runKeywordsMetaDlg(wxWindow* parent, TLDLineBase* line, TEditManagerSession* session) {
    return runMetaLineDlg<TKeywordsMetaDlg, TLDKeywordsMetaLine>(parent, line, session,
                                                                 TString("Keywords line properties"));
}

bool runMainLineMetaDlg(wxWindow* parent, TLDLineBase* line, TEditManagerSession* session, const TString& title) {
    // The title is a parameter here, so the caller names the kind of line being edited; this extra
    // argument keeps the runner out of the common table.
    return runMetaLineDlg<TMainLineMetaDlg, TLDTextMetaLine>(parent, line, session, title);
}

bool runBufExchgMetaDlg(wxWindow* parent, TLDLineBase* line, TEditManagerSession* session) {
    return runMetaLineDlg<TBufExchgMetaDlg, TBufExchgMetaLine>(parent, line, session,
                                                               TString("Buffer exchange properties"));
}

bool runHistoryMetaDlg(wxWindow* parent, TLDLineBase* line, TEditManagerSession* session) {
    return runMetaLineDlg<THistoryMetaDlg, TLDHistoryMetaLine>(parent, line, session,
                                                               TString("History line properties"));
}
