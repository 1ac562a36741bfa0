#pragma once
// The base of every engine object that lives in an engine list, is saved, or
// is created by class name; and the owning list of such objects.
#include <cstdint>

class Stream;

class node {
public:
    node() = default;
    // A copy never shares the original's list links or user data: links start
    // empty and the user-data object is cloned.
    node(const node& other);
    node& operator=(const node& other);
    virtual ~node();

    // The virtual operations in slot order; classes append theirs after these.
    virtual node* Clone() const;         // the base makes a plain node, not a copy
    virtual void Load(Stream& stream);   // the base reads nothing
    virtual void Save(Stream& stream) const;  // the base writes nothing
    virtual const char* GetClassName() const;  // "node" unless registered

    node* Next() const { return next; }
    node* Prev() const { return prev; }
    // True for the end sentinel of a NodeList (its next is itself).
    bool IsEnd() const { return next == this; }

    // The user-data object (a clone of a game prototype) is owned by this node.
    node* GetUserData() const { return userData; }
    void SetUserData(node* data);  // takes ownership, deletes the previous one

    node* next = nullptr;
    node* prev = nullptr;

protected:
    node* userData = nullptr;
};

// Owning, circular, doubly linked list with a sentinel and a count. A plain
// add puts the new element at the front.
class NodeList : public node {
public:
    NodeList();
    NodeList(const NodeList& other);
    NodeList& operator=(const NodeList& other);
    ~NodeList() override;

    node* Clone() const override;
    void Load(Stream& stream) override;
    void Save(Stream& stream) const override;

    node* First() const { return first_; }
    node* Last() const { return sentinel_->prev; }
    node* End() const { return sentinel_; }
    bool IsEmpty() const { return count_ == 0; }
    std::uint32_t GetCount() const { return count_; }

    node* PushFront(node* element);
    // Before the element at position; the sentinel as position appends.
    node* InsertBefore(node* element, node* position);
    void Erase(node* element);   // unlinks and deletes
    void Unlink(node* element);  // unlinks and hands the element back
    void Clear();
    bool Contains(const node* element) const;
    // Changes with every element linked in or out, so that an index over the
    // list can tell it is out of date.
    std::uint32_t Version() const { return version_; }

private:
    node* first_;
    node* sentinel_;
    std::uint32_t count_ = 0;
    std::uint32_t version_ = 0;
};

#include "engine/core/Stream.h"

// Loads a list whose elements must all be of class T (and, with className,
// of exactly that registered class): an element of another class fails the
// stream, so a file cannot put, say, a map into a list of sprites. The list
// owns what it took, also when the stream failed part-way.
template <class T>
void LoadListOf(NodeList& list, Stream& stream, const char* className = nullptr) {
    // Every element takes at least the 4 bytes of its reference.
    const std::uint32_t n = stream.ReadCount(4);
    for (std::uint32_t i = 0; i < n && !stream.Failed(); ++i) {
        T* element = nullptr;
        if (!stream.ReadObject(&element, Stream::kOwned, className)) break;
        if (element) list.PushFront(element);
    }
}
