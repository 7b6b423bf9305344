// The base of every notification that travels through the program's notification hub: the
// kind code, the handled flag and the message class that says which payload it carries.
// Each subsystem declares the payload classes it posts next to its own code; the hub (in the
// application layer) holds the table that says which class each kind is posted with.
//
// Payload pointers are never owned.
#pragma once

#include <cstdint>

#include "foundation/TNotifyKinds.h"

class TAppNotification {
public:
    static constexpr TNotifyMessage message = TNotifyMessage::plain;

    explicit TAppNotification(int kind) : kind_(kind) {}
    virtual ~TAppNotification() = default;
    TAppNotification(const TAppNotification&) = delete;
    TAppNotification& operator=(const TAppNotification&) = delete;

    int kind() const { return kind_; }
    // A subscriber sets it to stop the delivery to the subscribers behind it.
    bool isHandled() const { return handled_; }
    void setHandled() { handled_ = true; }

    virtual TNotifyMessage messageClass() const { return message; }
    int getClassId() const { return notifyClassId(messageClass()); }
    // Whether a queued notification is still worth delivering when its turn comes.
    virtual bool isValid() { return true; }

private:
    int kind_;
    bool handled_ = false;
};

// A notification whose payload is a plain record.
template <TNotifyMessage M, class Payload>
class TPayloadNotification : public TAppNotification {
public:
    static constexpr TNotifyMessage message = M;

    TPayloadNotification(int kind, const Payload& payload) : TAppNotification(kind), payload_(payload) {}
    TNotifyMessage messageClass() const override { return M; }

    const Payload& payload() const { return payload_; }
    Payload& payload() { return payload_; }

private:
    Payload payload_;
};

// The notification as the class T when it was posted as one, else null.
template <class T>
T* notificationCast(TAppNotification* msg) {
    return msg && msg->messageClass() == T::message ? static_cast<T*>(msg) : nullptr;
}
template <class T>
const T* notificationCast(const TAppNotification* msg) {
    return msg && msg->messageClass() == T::message ? static_cast<const T*>(msg) : nullptr;
}
