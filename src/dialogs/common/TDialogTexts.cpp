/*
 * Turns a location kind into its caption by indexing a fixed table, and translates at each call,
 * so the catalogue loaded at that moment applies.
 */
#include "dialogs/common/TDialogTexts.h"

#include <wx/translation.h>

#include "foundation/TLogManager.h"
#include "foundation/wx/WxString.h"
#include "ldraw/library/TLDSearchPathEntry.h"

namespace {

const char* const kKindCaptions[libraryKindCount] = {"User", "Official", "Unofficial", "Donors"};

// Only the two ends are checked, User at 0 and Donors at 3.
static_assert(TLDSearchPathEntry::sptUser == 0 && TLDSearchPathEntry::sptDonors == libraryKindCount - 1,
              "the captions follow the location kinds");

}  // namespace

TString libraryKindCaption(int kind) {
    if (kind < 0 || kind >= libraryKindCount) {
        logShouldNotHappen("libraryKindCaption");
        return TString();
    }
    return fromWxString(wxGetTranslation(wxString::FromUTF8(kKindCaptions[kind])));
}
