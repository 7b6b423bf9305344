// A colour reference: an LDraw colour code and the colour object of the library's colour table
// it resolves to. Codes 16 (main colour) and 24 (edge colour) resolve to no object: whoever
// draws the reference supplies the inherited colour.
#pragma once

#include <cstdint>

#include "foundation/TString.h"

class TIniValueIO;
class TLDrawColor;

struct TLDrawColorRef {
    int32_t code = 16;
    TLDrawColor* color = nullptr;  // not owned; null for 16 and 24, and without a library link

    TLDrawColorRef() = default;
    explicit TLDrawColorRef(int32_t code) : code(code) {}

    // Looks the code up through the library link, the colour made on demand there.
    void resolve();
    // Takes a new code and resolves it.
    void set(int32_t newCode) {
        code = newCode;
        resolve();
    }
    static bool isInherited(int32_t code) { return code == 16 || code == 24; }
};

// The colour-reference form of the settings store's colour exchange: writing stores the code in
// decimal (left empty when it equals the default's and the store omits defaults); reading takes
// the stored code, or the default's when the key is missing or unreadable, and when that
// differs from the reference's code stores it and resolves the reference again. Reading
// answers whether the code changed.
bool ioColor(TIniValueIO& store, bool load, const TString& key, TLDrawColorRef& ref, const TLDrawColorRef& def,
             bool ignoreCase = false);
