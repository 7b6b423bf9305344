/*
 * Binds a colour code to its library colour object and exchanges the code with a settings store,
 * resolving again only after a change.
 */
#include "ldraw/model/TLDrawColorRef.h"

#include "foundation/TIniValueIO.h"
#include "ldraw/model/TLDServices.h"

void TLDrawColorRef::resolve() {
    if (isInherited(code)) {
        color = nullptr;
        return;
    }
    TLDLibraryLink* lib = ldservices::library();
    color = lib ? lib->getColor(code) : nullptr;
}

bool ioColor(TIniValueIO& store, bool load, const TString& key, TLDrawColorRef& ref, const TLDrawColorRef& def,
             bool ignoreCase) {
    int code = ref.code;
    const bool changed = store.ioColor(load, key, code, def.code, ignoreCase);
    // An unchanged code leaves the color pointer as it was, with no new lookup.
    if (changed)
        ref.set(code);
    return changed;
}
