#pragma once
// What the game's functions ask of the engine again and again: their owner
// as a sprite, and a sound of the current level played by its name.
class node;
class Sprite;

// The owner of a behaviour or state function as a sprite, or null.
Sprite* OwnerSprite(node* owner);

// Plays the current level's sound of that name; a name the level lacks
// plays nothing.
void PlayLevelSound(const char* name);
