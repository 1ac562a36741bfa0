#pragma once
// What the engine's frame, levels and input code use of the network session.
// Until the session subsystem installs its own, the null service answers "no
// session": nothing is open, hosting and joining fail, queues do nothing.
#include <cstdint>
#include <vector>

class NetworkServices {
public:
    virtual ~NetworkServices() = default;

    // Serves a dialog or message box a worker thread asked for; false when
    // none is pending (the frame goes on).
    virtual bool ServiceMainThreadRequest() { return false; }

    virtual bool HasSession() const { return false; }
    virtual bool IsHost() const { return false; }
    virtual bool IsJoined() const { return false; }
    // Negative on failure (-1 when a session existed already).
    virtual std::int32_t HostSession(const std::uint8_t* /*applicationId*/, std::uint32_t /*port*/,
                                     const char* /*sessionName*/, const char* /*playerName*/) {
        return -2;
    }
    virtual std::int32_t JoinSession(const std::uint8_t* /*applicationId*/, const char* /*hostName*/,
                                     std::uint32_t /*port*/, const char* /*playerName*/) {
        return -2;
    }
    virtual void CloseSession() {}

    // The per-frame input exchange.
    virtual void QueueNetMessage(std::uint8_t /*type*/, const void* /*data*/, std::uint32_t /*size*/) {}
    virtual void SendNetFrame() {}
    virtual void ClearNetQueue() {}
    // Whether every required player's input for this frame has arrived; reading clears it.
    virtual bool TakeFrameInputsReady() { return false; }

    // Session state read when a network level starts.
    virtual std::uint32_t OwnPlayerSpriteId() const { return 0; }
    virtual std::vector<std::uint32_t> TakenPlayerSprites() const { return {}; }

    // Closes worker threads that have finished.
    virtual void CloseFinishedThreads() {}
};

NetworkServices& Network();
void SetNetworkServices(NetworkServices* services);
