#pragma once
// One particle of a ParticleSystem: a ballistic trajectory from a start point
// (relative to the system, y up), a life in frames, a colour that steps from
// a start to an end colour over that life, and the square it is drawn as.
// The game's init and update functions receive particles and call the
// setters.
#include <cstdint>

#include "engine/platform/Surface.h"

class ParticleSystem;
class node;
struct ParticleShape;

// Bytes of a particle's record in a save.
constexpr std::uint32_t kParticleRecordBytes = 172;

struct Particle {
    ParticleSystem* owner = nullptr;
    float startX = 0, startY = 0;
    float x = 0, y = 0;
    float previousX = 0, previousY = 0;
    float deltaX = 0, deltaY = 0;
    float directionX = 0, directionY = 0;
    float velocityX = 0, velocityY = 0;
    float angle = 0;
    float cosAngle = 1.0f, sinAngle = 0;
    float speed = 0, speedSquared = 0;
    float time = 0;
    float bounceLoss = 0;
    std::uint32_t size = 1;
    std::uint32_t life = 0;
    std::uint32_t age = 0;
    std::uint32_t delay = 0;
    platform::Colorref colour = 0;
    platform::Colorref endColour = 0;
    float red = 0, green = 0, blue = 0;
    float redStep = 0, greenStep = 0, blueStep = 0;
    std::uint8_t visible = 1;
    float boxTop = 0, boxLeft = 0, boxBottom = 0, boxRight = 0;
    std::uint8_t stopped = 0;
    std::uint8_t bounces = 0;
    std::uint8_t collidesWithMap = 0;

    void SetAngle(float degrees);
    void SetSpeed(float speed);
    void SetLife(std::uint32_t frames);
    void SetDelay(std::uint32_t frames);
    void SetColors(platform::Colorref start, platform::Colorref end);
    // Dead once its age has reached its life (a life shortened below the age
    // ends it too).
    bool IsDead() const { return age >= life; }
    bool IsVisible() const { return visible != 0; }
    void SetVisible(std::uint8_t v) { visible = v; }
    void SetSize(std::uint32_t s) { size = s; }
    void SetBounceLoss(float loss) { bounceLoss = loss; }
    void SetBounces(std::uint8_t v) { bounces = v; }
    void SetCollidesWithMap(std::uint8_t v) { collidesWithMap = v; }

    // The speed of the trajectory t frames after its start, under gravity g.
    float SpeedAt(float t) const;
    // When the trajectory passes (px, py).
    float TimeAt(float px, float py) const;
    // Tests this frame's move against the map's shapes; stops or bounces.
    void CollideWithMap(const node* map, float length);

    // The save record: field by field at fixed offsets (the owner pointer
    // and the bytes without meaning are written as zeros).
    void WriteRecord(std::uint8_t* out) const;
    void ReadRecord(const std::uint8_t* in);

private:
    void RestartTrajectory();
    void UpdateVelocity();
    float Gravity() const;
};

// The game's particle functions are behaviour functions: they receive the
// particle in the owner's place. A particle system binds only slots noted as
// taking a particle (BehaviorCarrier::kParticle), and every other carrier
// refuses those slots, so a particle never reaches a function that expects
// a node, nor a node one that expects a particle.
inline node* AsBehaviorOwner(Particle* p) { return reinterpret_cast<node*>(p); }
inline Particle* ParticleFromOwner(node* owner) { return reinterpret_cast<Particle*>(owner); }
