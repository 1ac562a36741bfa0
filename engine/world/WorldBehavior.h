#pragma once
// The Behavior a map or an alarm carries. The world reaches it through the
// object model: it is made by class name ("Behavior"), copied with Clone and
// written and read with its own Save and Load; it is run through the runner
// that the scripting code installs. While no class of that name is linked
// in, an empty stand-in keeps the save record (an empty behaviour) intact.
#include <memory>

class node;
class Stream;

// Runs a Behavior object with its owner.
using BehaviorRunner = void (*)(node* behavior, node* owner);
void SetBehaviorRunner(BehaviorRunner runner);

class WorldBehavior {
public:
    WorldBehavior();
    WorldBehavior(const WorldBehavior& other);
    WorldBehavior& operator=(const WorldBehavior& other);
    ~WorldBehavior();

    // Not again from inside its own run.
    void Run(node* owner);
    void Save(Stream& stream) const;
    void Load(Stream& stream);
    node* Get() const { return behavior_.get(); }

private:
    std::unique_ptr<node> behavior_;
    bool running_ = false;
};
