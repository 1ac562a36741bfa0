/*
 * Links nodes into owning circular lists and gives each node one owned user-data object. A list's
 * sentinel stands before the first and after the last element: its prev is the last element, but
 * its next stays itself so that IsEnd can tell it apart, which is why first_ is kept separately.
 * Save writes from last to first and Load pushes each element to the front, so a round trip keeps
 * the order.
 */
#include "engine/core/Node.h"

#include "engine/core/Stream.h"

node::node(const node& other) : userData(other.userData ? other.userData->Clone() : nullptr) {}

node& node::operator=(const node& other) {
    // The target keeps its own links, so assigning to an element leaves it in its list.
    if (this != &other) SetUserData(other.userData ? other.userData->Clone() : nullptr);
    return *this;
}

node::~node() {
    delete userData;
    userData = nullptr;
    next = prev = nullptr;
}

void node::SetUserData(node* data) {
    if (data == userData) return;
    delete userData;
    userData = data;
}

node* node::Clone() const { return new node(); }
void node::Load(Stream&) {}
void node::Save(Stream&) const {}
const char* node::GetClassName() const { return "node"; }

NodeList::NodeList() : first_(nullptr), sentinel_(new node()) {
    sentinel_->next = sentinel_;
    sentinel_->prev = sentinel_;
    first_ = sentinel_;
}

NodeList::NodeList(const NodeList& other) : NodeList() { *this = other; }

NodeList& NodeList::operator=(const NodeList& other) {
    if (this == &other) return *this;
    Clear();
    // Last to first with front insertion keeps the source's order.
    for (node* n = other.Last(); n != other.sentinel_; n = n->prev)
        if (node* copy = n->Clone()) PushFront(copy);
    return *this;
}

NodeList::~NodeList() {
    Clear();
    delete sentinel_;
}

node* NodeList::Clone() const { return new NodeList(*this); }

node* NodeList::PushFront(node* element) { return InsertBefore(element, first_); }

node* NodeList::InsertBefore(node* element, node* position) {
    if (!element) return nullptr;
    // With the sentinel as position this is the last element, or the sentinel itself when the list
    // is empty, and then the new element becomes first_.
    node* before = position->prev;
    element->next = position;
    element->prev = before;
    position->prev = element;
    if (before == sentinel_)
        first_ = element;
    else
        before->next = element;
    // The sentinel's prev is the last element; its next stays itself.
    sentinel_->next = sentinel_;
    ++count_;
    ++version_;
    return element;
}

// The element must belong to this list, as membership is not checked. Removing the sole element
// leaves first_ and the sentinel's prev both at the sentinel.
void NodeList::Unlink(node* element) {
    if (!element || element == sentinel_) return;
    node* before = element->prev;
    node* after = element->next;
    if (before == sentinel_)
        first_ = after;
    else
        before->next = after;
    after->prev = before;
    if (after == sentinel_) sentinel_->prev = before;
    element->next = element->prev = nullptr;
    --count_;
    ++version_;
}

void NodeList::Erase(node* element) {
    if (!element || element == sentinel_) return;
    Unlink(element);
    delete element;
}

void NodeList::Clear() {
    node* n = first_;
    while (n != sentinel_) {
        // Read before the delete, which frees the node holding the link.
        node* after = n->next;
        n->next = n->prev = nullptr;
        delete n;
        n = after;
    }
    first_ = sentinel_;
    sentinel_->next = sentinel_;
    sentinel_->prev = sentinel_;
    count_ = 0;
    ++version_;
}

bool NodeList::Contains(const node* element) const {
    for (node* n = first_; n != sentinel_; n = n->next)
        if (n == element) return true;
    return false;
}

void NodeList::Save(Stream& stream) const {
    stream.WriteU32(count_);
    for (node* n = Last(); n != sentinel_; n = n->prev) stream.WriteObject(n);
}

void NodeList::Load(Stream& stream) { LoadListOf<node>(*this, stream); }
