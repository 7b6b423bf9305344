#include "foundation/TStringPacked.h"

#include <cstring>
#include <new>

namespace {

// Raw storage: the units are copied in with memcpy, whatever their width.
char* allocate(size_t bytes) { return bytes ? static_cast<char*>(::operator new(bytes)) : nullptr; }

}  // namespace

void TPackedString::release(char* data) { ::operator delete(data); }

TPackedString& TPackedString::operator=(TPackedString&& other) noexcept {
    if (this != &other) {
        release(data_);
        data_ = other.data_;
        length_ = other.length_;
        wide_ = other.wide_;
        other.data_ = nullptr;
        other.length_ = 0;
        other.wide_ = false;
    }
    return *this;
}

void TPackedString::assign(std::u16string_view text) {
    bool wide = false;
    for (char16_t u : text)
        if (u > 0xFF) {
            wide = true;
            break;
        }
    const size_t bytes = wide ? 2 * text.size() : text.size();
    char* data = allocate(bytes);
    if (wide) {
        std::memcpy(data, text.data(), bytes);
    } else {
        for (size_t i = 0; i < text.size(); ++i)
            data[i] = static_cast<char>(static_cast<unsigned char>(text[i]));
    }
    // text may lie in this object's own storage: free it only now.
    release(data_);
    data_ = data;
    length_ = static_cast<uint32_t>(text.size());
    wide_ = wide;
}

void TPackedString::assign(const TPackedString& other) {
    if (this == &other)
        return;
    const size_t bytes = other.storedBytes();
    char* data = allocate(bytes);
    if (bytes)
        std::memcpy(data, other.data_, bytes);
    release(data_);
    data_ = data;
    length_ = other.length_;
    wide_ = other.wide_;
}

void TPackedString::clear() {
    release(data_);
    data_ = nullptr;
    length_ = 0;
    wide_ = false;
}

void TPackedString::appendTo(TString& out) const {
    std::u16string& s = out.str();
    if (wide_) {
        s.append(reinterpret_cast<const char16_t*>(data_), length_);
        return;
    }
    const size_t at = s.size();
    s.resize(at + length_);
    for (uint32_t i = 0; i < length_; ++i)
        s[at + i] = static_cast<unsigned char>(data_[i]);
}

bool TPackedString::equals(std::u16string_view text) const {
    if (text.size() != length_)
        return false;
    for (uint32_t i = 0; i < length_; ++i)
        if ((*this)[int(i)] != text[i])
            return false;
    return true;
}
