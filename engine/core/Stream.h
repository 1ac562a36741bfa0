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
    // A write stream into memory; what it holds is Written().
    static std::unique_ptr<Stream> ToMemory();
    const std::vector<std::uint8_t>& Written() const { return owned_; }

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

    // Reading a reference, in one form. Every object a stream makes has at
    // most one owner: the list or object that deletes it. An owner reads its
    // objects kOwned; a pointer to an object some other owner holds (a
    // sprite's map, an alarm's sprite) is read kBorrowed. An object may be
    // met first where it is only borrowed and be taken later by its owner,
    // but a second owner of one object fails the stream, so no file can make
    // two owners delete one object. Nor can an object own one whose data is
    // still being read around it (itself, or what it is part of).
    enum Ownership { kOwned, kBorrowed };

    // Reads one reference of class T (and, with className, of exactly that
    // registered class); null is fine. True when the reference was read and
    // fits: *out is then the object (or null), and with kOwned the caller
    // owns it. Otherwise the stream is marked failed and *out is null: an
    // object of another class, one whose own data failed to load, and one
    // taken by an owner before are not handed out.
    template <class T>
    bool ReadObject(T** out, Ownership ownership, const char* className = nullptr) {
        static_assert(std::is_base_of_v<node, T>);
        node* n = nullptr;
        const bool ok = ReadReference(&n, ownership, className, std::is_same_v<T, node> ? nullptr : &IsA<T>);
        *out = n ? dynamic_cast<T*>(n) : nullptr;
        return ok;
    }

    // The end of a record: true when every object this stream made has an
    // owner. Otherwise the stream is marked failed, since a borrowed pointer
    // would outlive the object it names. Objects that no owner took are
    // deleted with the stream, whether the reading succeeded or not.
    bool EveryObjectOwned();

    // Deepest nesting of objects being read inside one another.
    static constexpr int kMaxObjectDepth = 64;

private:
    Stream();
    bool Open(const char* name, int writing);
    template <class T>
    static bool IsA(const node* n) {
        return dynamic_cast<const T*>(n) != nullptr;
    }
    bool ReadReference(node** out, Ownership ownership, const char* className, bool (*fits)(const node*));
    // The reference itself: null, an object met before, or a new object
    // made and loaded (its table entry is *entry).
    node* ReadTableEntry(std::size_t* entry);
    // Deletes the objects read that no owner took.
    void DeleteUnowned();

    // Written or read objects by identifier; when reading, whether an owner
    // took the object and whether its own data is being read.
    struct TableEntry {
        std::uint32_t id;
        const node* object;
        bool owned;
        bool loading;
    };

    std::FILE* file_ = nullptr;
    bool reading_ = true;
    std::vector<TableEntry> objects_;
    std::uint32_t lastId_ = 0;
    bool resource_ = false;
    bool memoryWriter_ = false;
    const std::uint8_t* base_ = nullptr;
    std::vector<std::uint8_t> owned_;
    std::uint32_t position_ = 0;
    std::uint32_t size_ = 0;
    bool failed_ = false;
    bool writeFailed_ = false;
    int depth_ = 0;
};
