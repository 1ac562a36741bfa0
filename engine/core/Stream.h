#pragma once
// The engine's binary reader and writer. For reading it prefers the RCDATA
// resource of the given name and falls back to the file; for writing it writes
// the file. Items are little-endian and unpadded: u8, u32, double and rectangle
// (four i32: left, top, right, bottom).
//
// Reading never runs past the data: a typed read that cannot complete leaves
// its destination as it was and sets a sticky failure flag, which loaders test
// with Failed(). Write errors are recorded too and reported by Close().
#include <cstdint>
#include <cstdio>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Geometry.h"

class node;

class Stream {
public:
    // Opens by name; a file that cannot be opened ends the program with
    // "Could not open the file %s for reading." (or "... for writing.").
    Stream(const char* name, int writing);
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // The same open, but a failure gives null instead of ending the program
    // (files the user chose).
    static std::unique_ptr<Stream> TryOpen(const char* name, int writing);
    // A read stream over bytes in memory (copied), as if they were a resource.
    static std::unique_ptr<Stream> FromMemory(const void* data, std::uint32_t size);

    bool IsReading() const { return reading_; }
    bool IsResource() const { return resource_; }

    // Seek is clamped to the data (for a writer: to what has been written).
    void Seek(std::uint32_t offset);
    std::uint32_t Tell() const { return position_; }
    std::uint32_t Size() const { return size_; }
    // Bytes left to read (0 for a writer).
    std::uint32_t Remaining() const;
    bool AtEnd() const { return Remaining() == 0; }

    void WriteBytes(const void* data, std::int32_t count);
    void WriteU8(std::uint8_t v);
    void WriteU32(std::uint32_t v);
    void WriteI32(std::int32_t v) { WriteU32(static_cast<std::uint32_t>(v)); }
    void WriteF32(float v);
    void WriteDouble(double v);
    void WriteRect(const Rect& r);

    // Each returns true when the whole item was read; otherwise the destination
    // is untouched and the stream is marked failed.
    bool ReadBytes(void* data, std::int32_t count);
    bool ReadU8(std::uint8_t* v);
    bool ReadU32(std::uint32_t* v);
    bool ReadI32(std::int32_t* v);
    bool ReadF32(float* v);
    bool ReadDouble(double* v);
    bool ReadRect(Rect* r);
    // Booleans are single bytes 0 or 1; any other value fails the read.
    bool ReadBool(bool* v);
    // Copies up to count bytes, as many as remain; returns how many. Marks
    // nothing: callers that need the whole item check the count.
    std::uint32_t ReadAvailable(void* data, std::uint32_t count);

    // A count read from the data, bounded by what can still be there: each
    // element takes at least minBytesPerItem bytes. A count that cannot fit
    // marks the stream failed and reads as 0.
    std::uint32_t ReadCount(std::uint32_t minBytesPerItem);

    // Sticky read failure: the data ended early or did not make sense.
    bool Failed() const { return failed_; }
    void MarkFailed() { failed_ = true; }
    bool WriteFailed() const { return writeFailed_; }

    // Flushes and closes a file; false when any write, the flush or the close
    // failed. Later operations do nothing. The destructor closes too.
    bool Close();

    // Object references (the object model): see ObjectReference.cpp.
    void WriteObject(const node* object);
    // Reads a reference that must be null or of the named class (any class
    // when className is null). With fresh set, a back-reference to an object
    // read earlier fails too: the caller is to own the object. On failure
    // *out is null and an object this read made is deleted.
    bool ReadObjectChecked(node** out, const char* className, bool fresh);
    node* ReadObject();
    bool ReadObject(node** out) {
        *out = ReadObject();
        return !failed_;
    }
    // Reads a reference that must be of class T (or null). An object of
    // another class, or one whose data failed to load, fails the read; an
    // object made by this read is then deleted.
    template <class T>
    bool ReadObjectAs(T** out) {
        static_assert(std::is_base_of_v<node, T>);
        *out = nullptr;
        std::size_t tableBefore = objects_.size();
        node* n = ReadObject();
        if (!n) return !failed_;
        // An object whose own data failed is as unusable as one of another
        // class: neither is handed out, and one made by this read is freed.
        T* t = dynamic_cast<T*>(n);
        if (t && !failed_) {
            *out = t;
            return true;
        }
        DiscardMismatch(n, tableBefore);
        return false;
    }

    // Reads a reference to an object that the caller will own: null, or an
    // object of class T made by this read. A back-reference to an object read
    // earlier fails the read (it has an owner already), as does another class.
    // On failure *out is null and an object the read made is deleted.
    template <class T>
    bool ReadNewObjectAs(T** out) {
        static_assert(std::is_base_of_v<node, T>);
        *out = nullptr;
        std::size_t tableBefore = objects_.size();
        node* n = ReadObject();
        if (!n) return !failed_;
        if (objects_.size() <= tableBefore || objects_[tableBefore].second != n) {
            failed_ = true;
            return false;
        }
        T* t = dynamic_cast<T*>(n);
        if (t && !failed_ && ClaimObject(t)) {
            *out = t;
            return true;
        }
        // A failed load or another class: nobody else can hold it yet.
        DiscardMismatch(n, tableBefore);
        return false;
    }
    // A reference the reader does not own (a pointer to an object that some
    // other record owns): a back-reference gives that object; a first
    // occurrence, which no owner could claim later, is read, deleted and gives
    // null.
    node* ReadBorrowedObject();

    // Ownership within one stream: an object may be met first where it is
    // only referred to and be taken later by its owner (a list, a parent),
    // but it can have one owner only. Owners claim what they take; a second
    // claim of the same object marks the stream failed and answers false, so
    // no file can make two owners delete one object.
    bool ClaimObject(const node* object);
    // Whether the last ReadObject made its object (rather than answering null
    // or an object met before in this stream).
    bool LastReadMadeObject() const { return lastReadMade_; }
    // Reads a reference to an object of the named class (or null); a back-
    // reference is fine. Another class fails the read, and an object made by
    // this read is deleted together with everything the read made, unless
    // `keep` says otherwise (the caller then finds it among ObjectsRead).
    // `kept` receives an object kept that way.
    node* ReadObjectOfClass(const char* className, bool (*keep)(const node*) = nullptr, node** kept = nullptr);

    // The objects this stream has made while reading, in the order made. A
    // loader that deletes an object it read calls ForgetObject first, so the
    // list never holds a deleted object (a reader can then find the objects
    // that ended up with no owner).
    std::vector<node*> ObjectsRead() const {
        std::vector<node*> out;
        if (reading_)
            for (const auto& entry : objects_) out.push_back(const_cast<node*>(entry.second));
        return out;
    }
    void ForgetObject(const node* object) {
        for (std::size_t i = 0; i < objects_.size(); ++i)
            if (objects_[i].second == object) {
                objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
    }

    // Deepest nesting of objects being read inside one another.
    static constexpr int kMaxObjectDepth = 64;

private:
    Stream();
    bool Open(const char* name, int writing);
    void DiscardMismatch(node* n, std::size_t tableBefore);

    std::FILE* file_ = nullptr;
    bool reading_ = true;
    std::vector<std::pair<std::uint32_t, const node*>> objects_;
    std::uint32_t lastId_ = 0;
    std::vector<const node*> claimed_;
    bool lastReadMade_ = false;
    bool resource_ = false;
    const std::uint8_t* base_ = nullptr;
    std::vector<std::uint8_t> owned_;
    std::uint32_t position_ = 0;
    std::uint32_t size_ = 0;
    bool failed_ = false;
    bool writeFailed_ = false;
    int depth_ = 0;
};
