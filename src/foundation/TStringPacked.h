// TPackedString: a stored text that is read far more often than changed (the text of a
// document line). One allocation of exactly its units, one byte per unit when every unit is
// below 0x100 (plain ASCII and Latin-1 text), two bytes otherwise; any TString, surrogates and
// escape units included, comes back unit for unit.
#pragma once

#include <cstdint>
#include <string_view>

#include "foundation/TString.h"

class TPackedString {
public:
    TPackedString() = default;
    explicit TPackedString(std::u16string_view text) { assign(text); }
    TPackedString(const TPackedString& other) { assign(other); }
    TPackedString(TPackedString&& other) noexcept
        : data_(other.data_), length_(other.length_), wide_(other.wide_) {
        other.data_ = nullptr;
        other.length_ = 0;
        other.wide_ = false;
    }
    TPackedString& operator=(const TPackedString& other) {
        if (this != &other)
            assign(other);
        return *this;
    }
    TPackedString& operator=(TPackedString&& other) noexcept;
    TPackedString& operator=(const TString& text) { assign(text.view()); return *this; }
    ~TPackedString() { release(data_); }

    void assign(std::u16string_view text);
    void assign(const TPackedString& other);
    void clear();

    int length() const { return static_cast<int>(length_); }
    bool isEmpty() const { return length_ == 0; }
    char16_t operator[](int i) const {
        return wide_ ? reinterpret_cast<const char16_t*>(data_)[i] : static_cast<unsigned char>(data_[i]);
    }

    // The text as a TString, or appended to one.
    TString toString() const { TString out; appendTo(out); return out; }
    void appendTo(TString& out) const;
    void copyTo(TString& out) const { out.clear(); appendTo(out); }
    bool equals(std::u16string_view text) const;
    // The bytes held for the text (not counting the allocator's own overhead).
    size_t storedBytes() const { return wide_ ? 2 * size_t(length_) : size_t(length_); }

private:
    static void release(char* data);

    char* data_ = nullptr;  // length_ units of one or two bytes; null when empty
    uint32_t length_ = 0;
    bool wide_ = false;
};
