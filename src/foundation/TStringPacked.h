// TPackedString: a stored text that is read far more often than changed (the text of a
// document line). One pointer wide: one allocation holds the length and exactly the units, one
// byte per unit when every unit is below 0x100 (plain ASCII and Latin-1 text), two bytes
// otherwise; any TString, surrogates and escape units included, comes back unit for unit.
#pragma once

#include <cstdint>
#include <string_view>

#include "foundation/TString.h"

class TPackedString {
public:
    TPackedString() = default;
    explicit TPackedString(std::u16string_view text) { assign(text); }
    TPackedString(const TPackedString& other) { assign(other); }
    TPackedString(TPackedString&& other) noexcept : block_(other.block_) { other.block_ = 0; }
    TPackedString& operator=(const TPackedString& other) {
        if (this != &other)
            assign(other);
        return *this;
    }
    TPackedString& operator=(TPackedString&& other) noexcept;
    TPackedString& operator=(const TString& text) { assign(text.view()); return *this; }
    ~TPackedString() { release(); }

    void assign(std::u16string_view text);
    void assign(const TPackedString& other);
    void clear();

    int length() const { return block_ ? static_cast<int>(*header()) : 0; }
    bool isEmpty() const { return block_ == 0; }
    char16_t operator[](int i) const {
        return wide() ? reinterpret_cast<const char16_t*>(units())[i] : static_cast<unsigned char>(units()[i]);
    }

    // The text as a TString, or appended to one.
    TString toString() const { TString out; appendTo(out); return out; }
    void appendTo(TString& out) const;
    void copyTo(TString& out) const { out.clear(); appendTo(out); }
    bool equals(std::u16string_view text) const;
    // The units as bytes when they are held one byte a unit (empty texts included).
    bool narrowView(std::string_view& out) const {
        if (wide())
            return false;
        out = block_ ? std::string_view(units(), *header()) : std::string_view();
        return true;
    }
    // The bytes held for the text (not counting its length field and the allocator's overhead).
    size_t storedBytes() const { return wide() ? 2 * size_t(length()) : size_t(length()); }

private:
    // The block: a uint32_t length, then the units. Bit 0 of block_ marks two-byte units (the
    // block itself is aligned to more than 2).
    static constexpr uintptr_t kWide = 1;
    const uint32_t* header() const { return reinterpret_cast<const uint32_t*>(block_ & ~kWide); }
    const char* units() const { return reinterpret_cast<const char*>(header() + 1); }
    bool wide() const { return (block_ & kWide) != 0; }
    void release();

    uintptr_t block_ = 0;  // 0 when empty
};
