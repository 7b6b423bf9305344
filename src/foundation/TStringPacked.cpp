/*
 * Keeps a text in one tagged heap block: both assign overloads build a complete new block through
 * allocateBlock, then release the old one and store the new, so a failed allocation leaves the old
 * text in place. Bit 0 of the stored address gives the unit width and has to be masked off before
 * the memory is used or freed. An empty text owns no block, so zero doubles as the empty state.
 */
#include "foundation/TStringPacked.h"

#include <cstring>
#include <new>

namespace {

// A block for count units of the given width, its length field set; null for none.
uintptr_t allocateBlock(size_t count, bool wide) {
    if (count == 0)
        return 0;
    void* block = ::operator new(sizeof(uint32_t) + (wide ? 2 * count : count));
    *static_cast<uint32_t*>(block) = static_cast<uint32_t>(count);
    // The tag set here must stay equal to kWide in the class. Three wide units take 4 + 2 * 3 = 10
    // bytes, and the address is stored with bit 0 set.
    return reinterpret_cast<uintptr_t>(block) | (wide ? 1u : 0u);
}

char* unitsOf(uintptr_t block) { return reinterpret_cast<char*>(block & ~uintptr_t(1)) + sizeof(uint32_t); }

}  // namespace

void TPackedString::release() {
    if (block_)
        ::operator delete(reinterpret_cast<void*>(block_ & ~kWide));
    block_ = 0;
}

TPackedString& TPackedString::operator=(TPackedString&& other) noexcept {
    // Without this test a self-move would free the block and end up empty.
    if (this != &other) {
        release();
        block_ = other.block_;
        other.block_ = 0;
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
    const uintptr_t block = allocateBlock(text.size(), wide);
    if (block) {
        char* data = unitsOf(block);
        if (wide) {
            std::memcpy(data, text.data(), 2 * text.size());
        } else {
            for (size_t i = 0; i < text.size(); ++i)
                data[i] = static_cast<char>(static_cast<unsigned char>(text[i]));
        }
    }
    // text may lie in this object's own storage: free it only now.
    release();
    block_ = block;
}

void TPackedString::assign(const TPackedString& other) {
    if (this == &other)
        return;
    const uintptr_t block = allocateBlock(size_t(other.length()), other.wide());
    if (block)
        std::memcpy(unitsOf(block), other.units(), other.storedBytes());
    release();
    block_ = block;
}

void TPackedString::clear() { release(); }

void TPackedString::appendTo(TString& out) const {
    if (!block_)
        return;
    std::u16string& s = out.str();
    const uint32_t length = *header();
    if (wide()) {
        s.append(reinterpret_cast<const char16_t*>(units()), length);
        return;
    }
    const char* data = units();
    const size_t at = s.size();
    s.resize(at + length);
    // The cast to unsigned char prevents sign extension: byte 0xE9 must come back as 0x00E9, not
    // 0xFFE9.
    for (uint32_t i = 0; i < length; ++i)
        s[at + i] = static_cast<unsigned char>(data[i]);
}

bool TPackedString::equals(std::u16string_view text) const {
    if (text.size() != size_t(length()))
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if ((*this)[int(i)] != text[i])
            return false;
    return true;
}
