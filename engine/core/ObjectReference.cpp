// Object references on a Stream: u32 0 for none; else the class name in a
// 32-byte zero-padded field and a u32 identifier unique within the stream,
// followed by the object's own data the first time it is written.
#include <cstring>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Stream.h"

void Stream::WriteObject(const node* object) {
    if (!object) {
        WriteU32(0);
        return;
    }
    char name[32] = {};
    const char* className = object->GetClassName();
    std::strncpy(name, className ? className : "", 31);
    for (const auto& [id, known] : objects_) {
        if (known == object) {
            WriteBytes(name, 32);
            WriteU32(id);
            return;
        }
    }
    ++lastId_;
    objects_.emplace_back(lastId_, object);
    WriteBytes(name, 32);
    WriteU32(lastId_);
    // In the table before its data: a cycle back to it is a back-reference.
    object->Save(*this);
}

node* Stream::ReadObject() {
    lastReadMade_ = false;
    if (failed_) return nullptr;
    const std::uint32_t start = Tell();
    std::uint32_t head = 0;
    if (!ReadU32(&head)) return nullptr;
    if (head == 0) return nullptr;
    Seek(start);
    char name[33] = {};
    std::uint32_t id = 0;
    if (!ReadBytes(name, 32) || !ReadU32(&id)) return nullptr;
    // The field need not hold a terminator; name[32] stays 0. A name that
    // fills all 32 bytes belongs to no class.
    if (std::memchr(name, 0, 32) == nullptr) {
        failed_ = true;
        return nullptr;
    }
    for (const auto& [known, object] : objects_)
        if (known == id) return const_cast<node*>(object);

    node* object = CreateObjectByClassName(name);
    if (!object) {
        // Its data cannot be skipped without its class: the rest is unreadable.
        failed_ = true;
        return nullptr;
    }
    if (depth_ >= kMaxObjectDepth) {
        delete object;
        failed_ = true;
        return nullptr;
    }
    objects_.emplace_back(id, object);
    ++depth_;
    object->Load(*this);
    --depth_;
    lastReadMade_ = true;
    return object;
}

void Stream::DiscardMismatch(node* n, std::size_t tableBefore) {
    failed_ = true;
    // Objects this read created are not reachable by anyone: the mismatched
    // object owns whatever it loaded, so deleting it frees those too.
    if (objects_.size() > tableBefore && objects_[tableBefore].second == n) {
        objects_.resize(tableBefore);
        delete n;
    }
}

node* Stream::ReadObjectOfClass(const char* className, bool (*keep)(const node*), node** kept) {
    if (kept) *kept = nullptr;
    const std::size_t tableBefore = objects_.size();
    node* n = ReadObject();
    if (!n) return nullptr;
    const char* name = n->GetClassName();
    if (failed_ || !className || !name || std::strcmp(name, className) != 0) {
        failed_ = true;
        const bool made = objects_.size() > tableBefore && objects_[tableBefore].second == n;
        if (made && !(keep && keep(n)))
            DiscardMismatch(n, tableBefore);
        else if (made && kept)
            *kept = n;
        return nullptr;
    }
    return n;
}

bool Stream::ReadObjectChecked(node** out, const char* className, bool fresh) {
    *out = nullptr;
    const std::size_t tableBefore = objects_.size();
    node* n = ReadObject();
    if (!n) return !failed_;
    const bool madeHere = objects_.size() > tableBefore && objects_[tableBefore].second == n;
    const char* actual = n->GetClassName();
    const bool classOk = !className || (actual && std::strcmp(actual, className) == 0);
    if (classOk && !failed_ && (madeHere || !fresh) && (!fresh || ClaimObject(n))) {
        *out = n;
        return true;
    }
    DiscardMismatch(n, tableBefore);
    return false;
}

node* Stream::ReadBorrowedObject() {
    const std::size_t tableBefore = objects_.size();
    node* n = ReadObject();
    if (n && objects_.size() > tableBefore && objects_[tableBefore].second == n) {
        objects_.resize(tableBefore);
        delete n;
        return nullptr;
    }
    return n;
}

bool Stream::ClaimObject(const node* object) {
    if (!object) return true;
    for (const node* c : claimed_)
        if (c == object) {
            failed_ = true;
            return false;
        }
    claimed_.push_back(object);
    return true;
}
