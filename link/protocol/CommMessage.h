#pragma once

#include <juce_events/juce_events.h>
#include <cstdint>
#include <functional>

class CommRespMessage;

/** Called on the message thread with the reply (or the error response) that
    answers a request; true finishes the request, false keeps it in flight. */
using ResponseCallback = std::function<bool (CommRespMessage*)>;

/** Base of every request and response exchanged with the instrument, posted
    between threads as a reference-counted framework message. */
class CommMessage : public juce::Message
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<CommMessage>;

    explicit CommMessage (int commandCode) : code (commandCode) {}
    ~CommMessage() override = default;

    int code = 0;   // command code of the protocol (SysExCodes.h)
};

/** Every request. The callback, when set, decides what its reply does. */
class ComnReqMessage : public CommMessage
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ComnReqMessage>;

    explicit ComnReqMessage (int commandCode, ResponseCallback callback = {})
        : CommMessage (commandCode), responseCallback (std::move (callback)) {}
    ~ComnReqMessage() override = default;

    ResponseCallback responseCallback;
};

/** Every response: replies arrive with error 0; error 1 with a text to show
    (an empty text means the standard communication text). */
class CommRespMessage : public CommMessage
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<CommRespMessage>;

    CommRespMessage (int commandCode, int errorValue, juce::String errorText)
        : CommMessage (commandCode), error (errorValue), text (std::move (errorText)) {}
    explicit CommRespMessage (int commandCode) : CommRespMessage (commandCode, 0, {}) {}
    ~CommRespMessage() override = default;

    int error = 0;
    juce::String text;

    /** Stamped by the request queue on every response it posts: whether the
        reply retired the request at the head of its ring, and how often the
        ring had been cleared by then (-1: not built by the queue). The
        dispatcher follows the queue's decision, so the two never disagree
        about which request a reply finished; a response from before the last
        clearing answers nothing that is still in flight. */
    bool retiredHead = true;
    int64_t queueGeneration = -1;
};

/** Posted to the dispatcher when the user cancels a transfer. */
class AbortSendingMessage : public juce::Message
{
public:
    AbortSendingMessage() = default;
    ~AbortSendingMessage() override = default;
};
