#pragma once

#include <juce_events/juce_events.h>
#include <cstdint>
#include <functional>

class CommRespMessage;
class BankDatBase;
class UnitBankTarget;
class SysExPayload;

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

/** The argument bytes a reply repeats from its request: bank (or index),
    then slot, each one byte on the wire. */
struct ArgumentBytes
{
    int count = 0;
    uint8_t bytes[2] = {};

    ArgumentBytes& add (int value) noexcept    { bytes[count++] = static_cast<uint8_t> (value); return *this; }
};

/** Where a request's reply lands when the request applies it: the
    dispatcher gives it. Message thread. */
class ReplyTargets
{
public:
    virtual ~ReplyTargets() = default;

    /** The instrument-side bank at bankObject (the address a request holds),
        while it exists; null when it is gone, and the result is dropped. */
    virtual UnitBankTarget* findUnitBank (const void* bankObject) = 0;

    /** The unit's bank names, for the bank selectors (mode 0) or the favourites (1). */
    virtual void bankListReceived (int mode, const juce::StringArray& names) = 0;
};

/** Every request. It builds its own payload, names the argument bytes its
    reply repeats and applies its reply to the objects it names; the
    callback, when set, decides instead what its reply does. */
class ComnReqMessage : public CommMessage
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ComnReqMessage>;

    explicit ComnReqMessage (int commandCode, ResponseCallback callback = {})
        : CommMessage (commandCode), responseCallback (std::move (callback)) {}
    ~ComnReqMessage() override = default;

    /** The payload as it goes to the unit, code first. False when the
        request sends nothing: a write of no bytes, or a code no request is
        sent with. Here: the code alone, for the requests without arguments. */
    virtual bool buildPayload (SysExPayload& payload) const;

    /** The argument bytes its reply repeats; none here. */
    virtual ArgumentBytes arguments() const    { return {}; }

    /** Applies a matching reply without error; false keeps the request in
        flight. Here: the plain acknowledgements finish it. */
    virtual bool applyReply (CommRespMessage& reply, ReplyTargets& targets);

    /** Lets go of every bank object the request names that is gone (the
        request then applies nothing to it). Here: none named. */
    virtual void forgetBank (const BankDatBase& gone)    { juce::ignoreUnused (gone); }

    /** Whether reply, with error 0, answers this request: the reply repeats
        as many argument bytes as its code says. */
    bool isAnsweredBy (const CommRespMessage& reply) const;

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

    /** The argument bytes the reply repeats; none here. */
    virtual ArgumentBytes arguments() const    { return {}; }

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
