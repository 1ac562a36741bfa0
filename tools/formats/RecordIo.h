#pragma once
// The two directions of one record layout. Each file format describes its
// records once, as a template over an Io (see GameFileLayout.h and
// SceneFileLayout.h); RecordWriter puts the fields on a Stream opened for
// writing, RecordReader takes them off a read Stream and checks every count
// against the bytes that are left, so the writer and the reader cannot drift
// apart.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Stream.h"
#include "engine/core/String.h"

namespace kelc {

class RecordWriter {
public:
    static constexpr bool kReading = false;
    explicit RecordWriter(Stream& stream) : stream_(stream) {}

    void U8(std::uint8_t& v) { stream_.WriteU8(v); }
    void U32(std::uint32_t& v) { stream_.WriteU32(v); }
    void I32(std::int32_t& v) { stream_.WriteI32(v); }
    void F32(float& v) { stream_.WriteF32(v); }
    void F64(double& v) { stream_.WriteDouble(v); }
    void Bytes(std::uint8_t* data, std::int32_t n) { stream_.WriteBytes(data, n); }
    void Str(std::string& s) {
        String text(s.c_str());
        text.Save(stream_);
    }
    // A u32 count, then each element.
    template <class T, class F>
    void List(std::vector<T>& items, std::uint32_t /*minBytesPerItem*/, F each) {
        std::uint32_t n = static_cast<std::uint32_t>(items.size());
        stream_.WriteU32(n);
        for (T& item : items) each(item);
    }
    bool Fits(std::uint32_t, std::uint32_t) const { return true; }
    bool Ok() const { return !stream_.WriteFailed(); }
    void Fail(const char*) { stream_.MarkFailed(); }

private:
    Stream& stream_;
};

// The writer's layout into memory, for checks that need the bytes at once
// (the decoders' fuzz targets compare a decode's re-encoding with its input).
class RecordBytes {
public:
    static constexpr bool kReading = false;
    void U8(std::uint8_t& v) { bytes_.push_back(v); }
    void U32(std::uint32_t& v) {
        for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void I32(std::int32_t& v) {
        std::uint32_t u = static_cast<std::uint32_t>(v);
        U32(u);
    }
    void F32(float& v) {
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        U32(u);
    }
    void F64(double& v) {
        std::uint64_t u;
        std::memcpy(&u, &v, 8);
        for (int i = 0; i < 8; ++i) bytes_.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    }
    void Bytes(std::uint8_t* data, std::int32_t n) { bytes_.insert(bytes_.end(), data, data + n); }
    void Str(std::string& s) {
        std::uint32_t n = static_cast<std::uint32_t>(s.size());
        U32(n);
        bytes_.insert(bytes_.end(), s.begin(), s.end());
    }
    template <class T, class F>
    void List(std::vector<T>& items, std::uint32_t, F each) {
        std::uint32_t n = static_cast<std::uint32_t>(items.size());
        U32(n);
        for (T& item : items) each(item);
    }
    bool Fits(std::uint32_t, std::uint32_t) const { return true; }
    bool Ok() const { return true; }
    void Fail(const char*) {}
    const std::vector<std::uint8_t>& Data() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

class RecordReader {
public:
    static constexpr bool kReading = true;
    explicit RecordReader(Stream& stream) : stream_(stream) {}

    void U8(std::uint8_t& v) { Check(stream_.ReadU8(&v), "a byte"); }
    void U32(std::uint32_t& v) { Check(stream_.ReadU32(&v), "a 32-bit value"); }
    void I32(std::int32_t& v) { Check(stream_.ReadI32(&v), "a 32-bit value"); }
    void F32(float& v) { Check(stream_.ReadF32(&v), "a float"); }
    void F64(double& v) { Check(stream_.ReadDouble(&v), "a double"); }
    void Bytes(std::uint8_t* data, std::int32_t n) { Check(stream_.ReadBytes(data, n), "raw bytes"); }
    void Str(std::string& s) {
        if (!Ok()) return;
        std::uint32_t before = stream_.Tell();
        String text;
        text.Load(stream_);
        // The engine's strings end at the first zero byte and refuse one
        // inside, which would make the name read back differently.
        if (stream_.Failed() && stream_.Tell() - before > 4 + text.Length()) return Fail("a string holds a zero byte");
        Check(!stream_.Failed(), "a string");
        s = text.str();
    }
    template <class T, class F>
    void List(std::vector<T>& items, std::uint32_t minBytesPerItem, F each) {
        items.clear();
        if (!Ok()) return;
        std::uint32_t n = stream_.ReadCount(minBytesPerItem);
        if (stream_.Failed()) {
            Fail("a count larger than the data left");
            return;
        }
        items.resize(n);
        for (T& item : items) {
            each(item);
            if (!Ok()) return;
        }
    }
    // Whether n items of at least minBytesPerItem bytes each can still be there.
    bool Fits(std::uint32_t n, std::uint32_t minBytesPerItem) const {
        return minBytesPerItem == 0 || n <= stream_.Remaining() / minBytesPerItem;
    }
    std::uint32_t Offset() const { return stream_.Tell(); }
    bool Ok() const { return error_.empty(); }
    void Fail(const char* what) {
        if (error_.empty()) {
            error_ = std::string(what) + " at offset " + std::to_string(stream_.Tell());
            stream_.MarkFailed();
        }
    }
    const std::string& Error() const { return error_; }

private:
    void Check(bool ok, const char* what) {
        if (!ok && error_.empty()) {
            error_ = std::string("the data ends inside ") + what + " at offset " + std::to_string(stream_.Tell());
            stream_.MarkFailed();
        }
    }
    Stream& stream_;
    std::string error_;
};

// Writes a whole file of records: `transfer(io, record)` describes it.
template <class Record, class Transfer>
bool WriteRecordFile(const Record& record, const std::string& path, std::string* error, Transfer transfer) {
    std::unique_ptr<Stream> stream = Stream::TryOpen(path.c_str(), 1);
    if (!stream) {
        *error = "cannot open " + path + " for writing";
        return false;
    }
    Record copy = record;
    RecordWriter writer(*stream);
    transfer(writer, copy);
    if (!stream->Close()) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

// Decodes a whole file of records, which must end exactly at the data's end;
// `what` names the file in the message ("game file", "scene file").
template <class Record, class Transfer>
bool DecodeRecordFile(const std::uint8_t* data, std::size_t size, Record* out, std::string* error, const char* what,
                      Transfer transfer) {
    *out = Record{};
    if (size > 0xFFFFFFFFu) {
        *error = "the data is larger than the format's 32-bit offsets";
        return false;
    }
    std::unique_ptr<Stream> stream = Stream::FromMemory(data, static_cast<std::uint32_t>(size));
    RecordReader reader(*stream);
    transfer(reader, *out);
    if (!reader.Ok()) {
        *error = reader.Error();
        return false;
    }
    if (!stream->AtEnd()) {
        *error = std::to_string(stream->Remaining()) + " bytes after the end of the " + what + " at offset " +
                 std::to_string(stream->Tell());
        return false;
    }
    return true;
}

}  // namespace kelc
