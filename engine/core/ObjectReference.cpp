// Object references on a Stream: u32 0 for none; else the class name in a
// 32-byte zero-padded field and a u32 identifier unique within the stream,
// followed by the object's own data the first time it is written.
#include <algorithm>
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
    for (const TableEntry& known : objects_) {
        if (known.object == object) {
            WriteBytes(name, 32);
            WriteU32(known.id);
            return;
        }
    }
    ++lastId_;
    objects_.push_back({lastId_, object, false, false});
    WriteBytes(name, 32);
    WriteU32(lastId_);
    // In the table before its data: a cycle back to it is a back-reference.
    object->Save(*this);
}

node* Stream::ReadTableEntry(std::size_t* entry) {
    if (failed_) return nullptr;
    const std::uint32_t start = Tell();
    std::uint32_t head = 0;
    if (!ReadU32(&head)) return nullptr;
    if (head == 0) return nullptr;
    Seek(start);
    char name[33] = {};
    std::uint32_t id = 0;
    if (!ReadBytes(name, 32) || !ReadU32(&id)) return nullptr;
    // A name that fills all 32 bytes belongs to no class; after the name the
    // field holds zeros, as written (so a reference reads back as it stands).
    const char* end = static_cast<const char*>(std::memchr(name, 0, 32));
    if (!end || std::any_of(end, static_cast<const char*>(name + 32), [](char c) { return c != 0; })) {
        failed_ = true;
        return nullptr;
    }
    for (std::size_t i = 0; i < objects_.size(); ++i)
        if (objects_[i].id == id) {
            // A back-reference names the class of the object it points back to.
            const char* actual = objects_[i].object->GetClassName();
            if (std::strcmp(name, actual ? actual : "") != 0) {
                failed_ = true;
                return nullptr;
            }
            *entry = i;
            return const_cast<node*>(objects_[i].object);
        }

    // Identifiers are given 1, 2, 3 ... in the order objects are first
    // written: a new object bears the next one.
    if (id != objects_.size() + 1) {
        failed_ = true;
        return nullptr;
    }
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
    // In the table before its data, as when written. From here the stream
    // holds the object until an owner takes it.
    const std::size_t at = objects_.size();
    objects_.push_back({id, object, false, true});
    ++depth_;
    object->Load(*this);
    --depth_;
    objects_[at].loading = false;
    *entry = at;
    return object;
}

bool Stream::ReadReference(node** out, Ownership ownership, const char* className, bool (*fits)(const node*)) {
    *out = nullptr;
    std::size_t entry = 0;
    node* n = ReadTableEntry(&entry);
    if (!n) return !failed_;
    const char* actual = n->GetClassName();
    const bool classOk = (!className || (actual && std::strcmp(actual, className) == 0)) && (!fits || fits(n));
    // What does not fit is left to the stream (an object this read made is
    // deleted with it), never to the caller.
    const TableEntry& e = objects_[entry];
    if (failed_ || !classOk || (ownership == kOwned && (e.owned || e.loading))) {
        failed_ = true;
        return false;
    }
    if (ownership == kOwned) objects_[entry].owned = true;
    *out = n;
    return true;
}

bool Stream::EveryObjectOwned() {
    if (!reading_) return true;
    for (const TableEntry& e : objects_)
        if (!e.owned) {
            failed_ = true;
            return false;
        }
    return true;
}

void Stream::DeleteUnowned() {
    if (!reading_) return;
    // Only objects no owner took are touched: an owned one may be gone with
    // its owner already.
    std::vector<const node*> unowned;
    for (const TableEntry& e : objects_)
        if (!e.owned) unowned.push_back(e.object);
    objects_.clear();
    for (const node* n : unowned) delete n;
}
