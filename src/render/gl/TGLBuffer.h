// An OpenGL buffer object holding one uploaded array; the owner deletes it.
#pragma once

#include <cstddef>
#include <type_traits>

class TGLBuffer {
public:
    unsigned name() const { return name_; }
    unsigned target() const { return target_; }  // GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER, by the last upload

    // Creates the buffer and fills it with count values (static draw); false, with no buffer
    // left, when the driver refuses. unbind: the target is bound to 0 afterwards.
    template <class T>
    bool upload(bool elements, const T* values, size_t count, bool unbind) {
        static_assert(std::is_trivially_copyable<T>::value, "buffer objects hold plain values");
        return uploadBytes(elements, reinterpret_cast<const unsigned char*>(values), count * sizeof(T), unbind);
    }
    // The same, but where the driver can read client memory in place (GL_AMD_pinned_memory)
    // the buffer reads values itself, not a copy: they must stay where they are, unchanged,
    // until the buffer is deleted.
    template <class T>
    bool wrap(bool elements, const T* values, size_t count, bool unbind) {
        static_assert(std::is_trivially_copyable<T>::value, "buffer objects hold plain values");
        return wrapBytes(elements, reinterpret_cast<const unsigned char*>(values), count * sizeof(T), unbind);
    }
    // Deletes the buffer object when there is one.
    void release();
    bool exists() const { return name_ != 0; }
    // The buffer reads the values in place (wrap on a driver that can).
    bool pinned() const { return pinned_; }
    // Where a draw call reads the array from: binds the buffer and answers offset 0 (null), or,
    // with no buffer (never uploaded, or the upload failed), unbinds the target and answers the
    // client array.
    template <class T>
    const T* source(bool elements, const T* clientArray) const {
        return bind(elements) ? nullptr : clientArray;
    }
    // Binds the buffer to the target (0 when there is none); whether there is one.
    bool bind(bool elements) const;

private:
    bool uploadBytes(bool elements, const unsigned char* bytes, size_t byteSize, bool unbind);
    bool wrapBytes(bool elements, const unsigned char* bytes, size_t byteSize, bool unbind);
    // A new buffer holding the bytes; inPlace: reading them where they are.
    bool fill(bool elements, const unsigned char* bytes, size_t byteSize, bool unbind, bool inPlace);

    unsigned name_ = 0;
    unsigned target_ = 0;
    bool pinned_ = false;
};
