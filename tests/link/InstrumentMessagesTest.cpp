/*
 * Tests for the instrument link protocol: how request and reply messages split or refuse their
 * bytes, which reply class `buildResponse` makes from each raw payload, how the fields and name
 * lists are parsed, and what the completion callbacks do after a leave request. Payloads come from
 * `payloadOf` and go through `build`, and `as` reaches the concrete reply class. `selectLine` is a
 * global switch between the first and second line, and `LineFlag` turns it off after each test so
 * the next test starts on the first line. `Completions` installs the error reporter and status
 * sink before each test and removes every hook afterwards.
 */
#include "link/protocol/RequestMessages.h"
#include "link/protocol/ResponseCallbacks.h"
#include "link/protocol/ResponseFactory.h"
#include "link/protocol/ResponseMessages.h"
#include "banks/files/UnitBackupImage.h"
#include "banks/model/BankDatBase.h"
#include "banks/state/StatusText.h"
#include "support/LineScope.h"
#include "support/Payloads.h"

#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Adapts a byte vector to the pointer-and-length form of `buildResponse`. The returned object owns
// the response, so it must outlive any pointer that `as` takes from it.
BuiltResponse build (const Bytes& payload)
{
    return buildResponse (payload.data(), payload.size());
}

template <typename Response>
Response* as (const BuiltResponse& built)
{
    // A null or differently typed response both give nullptr, so a failed `ASSERT_NE` covers a
    // missing reply and a wrong class alike.
    return dynamic_cast<Response*> (built.response.get());
}

// Second-line patch bytes: 5120 patch bytes, then a block header whose first
// word is headerValue, then whatever fills the length.
Bytes mordaBytes (int length, uint32_t headerValue)
{
    // Every byte gets a distinct value by position, truncated to 8 bits (index 37 gives 259,
    // stored as 3). A copy that is shifted or cut short therefore fails the `memcmp` checks.
    Bytes bytes (static_cast<std::size_t> (length));
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t> (i * 7);
    // The 4-byte header goes little-endian at offset 5120, just after the patch area, and only
    // when the buffer reaches it. For example, 112 is written as 112, 0, 0, 0.
    if (length >= 5124)
        for (int b = 0; b < 4; ++b)
            bytes[static_cast<std::size_t> (5120 + b)] = static_cast<uint8_t> (headerValue >> (8 * b));
    return bytes;
}

class LineFlag : public ::testing::Test
{
protected:
    // Resets after every test, including one that failed partway, so a second-line setting cannot
    // leak into later tests.
    void TearDown() override { selectLine (false); }
};
}

//==============================================================================
struct SplitCase { int length; uint32_t header; int patchLength; int extraLength; };   // extra -1: no block

// Adds the split parameters to the line reset, because each case switches to the second line.
class MordaSplit : public LineFlag, public ::testing::WithParamInterface<SplitCase> {};

TEST_P (MordaSplit, WriteRequestAndReadReplySplitAlike)
{
    // The split only happens on the second line; `FirstLineBytesAreCopiedAsTheyAre` shows that the
    // first line makes no extension.
    selectLine (true);
    const auto& split = GetParam();
    const auto bytes = mordaBytes (split.length, split.header);

    // Both messages get the same bytes, so any split they disagree on shows up in the shared
    // expectations below.
    ReqDownloadMsg request (2, 9, bytes.data(), split.length, nullptr);
    RespUploadMsg reply (2, 9, bytes.data(), split.length);

    EXPECT_EQ (request.length, split.patchLength);
    EXPECT_EQ (reply.length, split.patchLength);
    EXPECT_EQ (0, std::memcmp (request.mordaData, bytes.data(), static_cast<std::size_t> (split.patchLength)));
    EXPECT_EQ (0, std::memcmp (reply.patchBytes(), bytes.data(), static_cast<std::size_t> (split.patchLength)));
    // The reply holds an extension object even when no block is present, which is why absence is
    // checked with `isPresent` and not with null.
    ASSERT_NE (reply.extension, nullptr) << "the reply always carries an extension object";

    // An extraLength of -1 marks the cases where the bytes after 5120 are not a valid block. The
    // request then has no extension at all.
    if (split.extraLength < 0)
    {
        EXPECT_EQ (request.extension, nullptr);
        EXPECT_FALSE (reply.extension->isPresent());
        return;
    }

    ASSERT_NE (request.extension, nullptr);
    for (auto* extension : { request.extension.get(), reply.extension.get() })
    {
        ASSERT_TRUE (extension->isPresent());
        EXPECT_EQ (extension->blockLength, split.header);
        EXPECT_EQ (extension->extraLength, static_cast<uint32_t> (split.extraLength));
        // The extra bytes start 12 bytes past the patch area, at 5120 + 12. The header word itself
        // counts those 12 bytes plus the extra ones.
        EXPECT_EQ (0, std::memcmp (extension->extra.get(), bytes.data() + 5132, extension->extraLength));
    }
}

// A block is taken only when the header equals the bytes after the patch area and exceeds 12. So
// 5133 with header 13 gives 1 extra byte, and 5232 with 112 gives 100. A mismatch (111), a header
// of exactly 12, a buffer too short for the header (5126), or 0xFFFFFFFF all give no block, while
// the patch part is still 5120 bytes.
INSTANTIATE_TEST_SUITE_P (Lengths, MordaSplit, ::testing::Values (
    SplitCase { 100, 0, 100, -1 },
    SplitCase { 5120, 0, 5120, -1 },
    SplitCase { 5126, 6, 5120, -1 },
    SplitCase { 5132, 12, 5120, -1 },
    SplitCase { 5133, 13, 5120, 1 },
    SplitCase { 5232, 112, 5120, 100 },
    SplitCase { 5232, 111, 5120, -1 },
    SplitCase { 5232, 0xFFFFFFFFu, 5120, -1 }));

// Runs on the first line, so the whole buffer stays patch data and neither side makes an extension
// object.
TEST_F (LineFlag, FirstLineBytesAreCopiedAsTheyAre)
{
    const Bytes patch (2786, 0x21);
    ReqDownloadMsg request (1, 2, patch.data(), static_cast<int> (patch.size()), nullptr);
    RespUploadMsg reply (1, 2, patch.data(), static_cast<int> (patch.size()));
    EXPECT_EQ (request.length, 2786);
    EXPECT_EQ (reply.length, 2786);
    EXPECT_EQ (request.extension, nullptr);
    EXPECT_EQ (reply.extension, nullptr);
    EXPECT_EQ (0, std::memcmp (reply.patchBytes(), patch.data(), patch.size()));
}

// On the first line, downloads and multi-patch requests hold at most 4096 bytes, and micro-tuning
// tables at most 1024. A length over the limit or below zero is refused as a length of 0, not cut
// down to fit.
TEST_F (LineFlag, RequestsRefuseBytesThatDoNotFitTheirArea)
{
    const Bytes big (5121, 1);
    EXPECT_EQ (ReqDownloadMsg (0, 0, big.data(), 4097, nullptr).length, 0);
    EXPECT_EQ (ReqDownloadMsg (0, 0, big.data(), 4096, nullptr).length, 4096);
    EXPECT_EQ (ReqDownloadMsg (0, 0, big.data(), -5, nullptr).length, 0);
    EXPECT_EQ (ReqSetMultiPatchMsg (0, 0, big.data(), 4097, nullptr).length, 0);
    EXPECT_EQ (ReqSetMicroTuning (big.data(), 1025, 3).length, 0);
    EXPECT_EQ (ReqSetMicroTuning (big.data(), 1024, 3).length, 1024);

    // The second line raises the multi-patch limit to 5120, which matches the patch area that the
    // split uses.
    selectLine (true);
    EXPECT_EQ (ReqSetMultiPatchMsg (0, 0, big.data(), 5121, nullptr).length, 0);
    EXPECT_EQ (ReqSetMultiPatchMsg (0, 0, big.data(), 5120, nullptr).length, 5120);
}

//==============================================================================
// Every reply code: which class it becomes, and that a short one is dropped
// rather than read past its end.
struct ReplyCase { const char* name; Bytes payload; int postedCode; bool malformed; };

// postedCode -1 means no response is expected. Malformed is checked on its own, because some codes
// give no response without being called malformed.
class ReplyCodes : public LineFlag, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P (ReplyCodes, BuildTheirResponse)
{
    const auto& reply = GetParam();
    // The flag is checked even when no response exists, because a short payload must be reported
    // as malformed and not read past its end.
    const auto built = build (reply.payload);
    EXPECT_EQ (built.isMalformed, reply.malformed) << reply.name;
    if (reply.postedCode < 0)
    {
        EXPECT_EQ (built.response, nullptr) << reply.name;
        return;
    }
    ASSERT_NE (built.response, nullptr) << reply.name;
    EXPECT_EQ (built.response->code, reply.postedCode) << reply.name;
    // Every reply built here has error 0. Only the version reply below sets an error on a built
    // response.
    EXPECT_EQ (built.response->error, 0) << reply.name;
}

// The size limits match the requests: an upload may hold 2808 bytes after bank and slot and a
// first-line multi may hold 128, while micro-tuning allows 1024 after its index. Codes 11, 13 and
// 43, and 55 past the table, make nothing but are not malformed. A download with no data is still
// a reply, and a lone byte with no code is malformed.
INSTANTIATE_TEST_SUITE_P (Factory, ReplyCodes, ::testing::Values (
    ReplyCase { "bank list", payloadOf (1, { 'A', ':' }), 1, false },
    ReplyCase { "patch list", payloadOf (3, { 2 }), 3, false },
    ReplyCase { "patch list without bank", payloadOf (3), -1, true },
    ReplyCase { "upload", payloadOf (5, { 1, 2, 9, 9 }), 5, false },
    ReplyCase { "upload without slot", payloadOf (5, { 1 }), -1, true },
    ReplyCase { "upload larger than a slot", payloadOf (5, Bytes (2 + 2809, 1)), -1, true },
    ReplyCase { "upload as large as a slot", payloadOf (5, Bytes (2 + 2808, 1)), 5, false },
    ReplyCase { "download", payloadOf (7, { 1, 2 }), 7, false },
    ReplyCase { "download, no data", payloadOf (7), 7, false },
    ReplyCase { "rename", payloadOf (9, { 1, 2 }), 9, false },
    ReplyCase { "rename without slot", payloadOf (9, { 1 }), -1, true },
    ReplyCase { "memory fault", payloadOf (11, { 0xFF }), -1, false },
    ReplyCase { "select", payloadOf (13, { 1, 2 }), -1, false },
    ReplyCase { "cover", payloadOf (15, { 1, 2 }), 15, false },
    ReplyCase { "insert", payloadOf (17, { 1, 2 }), 17, false },
    ReplyCase { "swap", payloadOf (19, { 1, 2 }), 19, false },
    ReplyCase { "swap, empty", payloadOf (19), -1, true },
    ReplyCase { "burn", payloadOf (21), 21, false },
    ReplyCase { "keep", payloadOf (25), 25, false },
    ReplyCase { "leave", payloadOf (27), 27, false },
    ReplyCase { "get favourites", payloadOf (29, { 1, 0 }), 29, false },
    ReplyCase { "set favourites", payloadOf (31), 31, false },
    ReplyCase { "multi", payloadOf (33, Bytes (2 + 128, 1)), 33, false },
    ReplyCase { "multi larger than a slot", payloadOf (33, Bytes (2 + 129, 1)), -1, true },
    ReplyCase { "multi without slot", payloadOf (33, { 1 }), -1, true },
    ReplyCase { "set multi", payloadOf (35, { 1, 2 }), 35, false },
    ReplyCase { "micro-tuning", payloadOf (37, Bytes (1 + 1024, 1)), 37, false },
    ReplyCase { "micro-tuning too long", payloadOf (37, Bytes (1 + 1025, 1)), -1, true },
    ReplyCase { "micro-tuning without index", payloadOf (37), -1, true },
    ReplyCase { "set micro-tuning", payloadOf (39, { 4 }), 39, false },
    ReplyCase { "set micro-tuning without index", payloadOf (39), -1, true },
    ReplyCase { "version", payloadOf (41, { 1, 0, 2 }), 41, false },
    ReplyCase { "code 43", payloadOf (43), -1, false },
    ReplyCase { "category", payloadOf (45, { 1, 2 }), 45, false },
    ReplyCase { "colour", payloadOf (47, { 1, 2 }), 47, false },
    ReplyCase { "author", payloadOf (49, { 1, 2 }), 49, false },
    ReplyCase { "phrase", payloadOf (51, { 1, 2, 3 }), 51, false },
    ReplyCase { "set phrase", payloadOf (53), 53, false },
    ReplyCase { "beyond the table", payloadOf (55, { 1, 2 }), -1, false },
    ReplyCase { "no code", Bytes { 5 }, -1, true }));

TEST_F (LineFlag, SecondLineMultiRecordsMayHold256Bytes)
{
    // On the second line a multi record may hold 256 bytes after bank and slot instead of 128, so
    // 257 is malformed.
    selectLine (true);
    EXPECT_FALSE (build (payloadOf (33, Bytes (2 + 256, 1))).isMalformed);
    EXPECT_TRUE (build (payloadOf (33, Bytes (2 + 257, 1))).isMalformed);
}

TEST_F (LineFlag, ResponsesCarryTheirFields)
{
    // An upload reads bank, then slot, then the rest as data, so four bytes give a length of 2
    // with 0xCD last.
    const auto uploadBuilt = build (payloadOf (5, { 3, 17, 0xAB, 0xCD }));
    auto* upload = as<RespUploadMsg> (uploadBuilt);
    ASSERT_NE (upload, nullptr);
    EXPECT_EQ (upload->bank, 3);
    EXPECT_EQ (upload->slot, 17);
    EXPECT_EQ (upload->length, 2);
    EXPECT_EQ (upload->data[1], 0xCD);

    // A bank byte with the high bit set, 0x82, is kept as it is and not masked.
    const auto renameBuilt = build (payloadOf (9, { 0x82, 5 }));
    auto* rename = as<RespRenameMsg> (renameBuilt);
    ASSERT_NE (rename, nullptr);
    EXPECT_EQ (rename->bank, 0x82);
    EXPECT_EQ (rename->slot, 5);

    const auto multiBuilt = build (payloadOf (33, { 4, 127, 1, 2, 3 }));
    auto* multi = as<RespGetMultiPatchMsg> (multiBuilt);
    ASSERT_NE (multi, nullptr);
    EXPECT_EQ (multi->bank, 4);
    EXPECT_EQ (multi->slot, 127);
    EXPECT_EQ (multi->length, 3);

    // A micro-tuning reply has only an index byte before its data, unlike the bank-and-slot
    // replies.
    const auto tableBuilt = build (payloadOf (37, { 31, 9, 8 }));
    auto* table = as<RespGetMicroTuning> (tableBuilt);
    ASSERT_NE (table, nullptr);
    EXPECT_EQ (table->index, 31);
    EXPECT_EQ (table->length, 2);
    EXPECT_EQ (table->data[0], 9);

    const auto setTableBuilt = build (payloadOf (39, { 7 }));
    auto* setTable = as<RespSetMicroTuning> (setTableBuilt);
    ASSERT_NE (setTable, nullptr);
    EXPECT_EQ (setTable->index, 7);

    const auto phraseBuilt = build (payloadOf (51, { 1, 2, 3 }));
    auto* phrase = as<RespGetArpPhrase> (phraseBuilt);
    ASSERT_NE (phrase, nullptr);
    EXPECT_EQ (phrase->phrase, Bytes ({ 1, 2, 3 }));
}

// A download reply is read only when it has exactly two bytes. Any other length, including none,
// gives bank 0 and slot 0 and is not malformed.
TEST_F (LineFlag, WriteReplyOfAnyOtherLengthReadsAsBankZeroSlotZero)
{
    const auto exactBuilt = build (payloadOf (7, { 3, 9 }));
    auto* exact = as<RespDownloadMsg> (exactBuilt);
    ASSERT_NE (exact, nullptr);
    EXPECT_EQ (exact->bank, 3);
    EXPECT_EQ (exact->slot, 9);

    const auto longerBuilt = build (payloadOf (7, { 3, 9, 0 }));
    auto* longer = as<RespDownloadMsg> (longerBuilt);
    ASSERT_NE (longer, nullptr);
    EXPECT_EQ (longer->bank, 0);
    EXPECT_EQ (longer->slot, 0);
}

TEST_F (LineFlag, FavouriteIdsIgnoreAnOddLastByte)
{
    // Ids are little-endian 16-bit pairs: 0x81, 0x02 gives 0x0281. Seven bytes give three ids, and
    // the unpaired 0x77 is dropped.
    const auto favouritesBuilt = build (payloadOf (29, { 0x81, 0x02, 0x05, 0x00, 0x00, 0x00, 0x77 }));
    auto* favourites = as<RespGetFavMsg> (favouritesBuilt);
    ASSERT_NE (favourites, nullptr);
    EXPECT_EQ (favourites->ids, (std::vector<uint16_t> { 0x0281, 0x0005, 0x0000 }));
}

//==============================================================================
struct BankListCase { std::string data; std::vector<std::string> names; };

class BankLists : public ::testing::TestWithParam<BankListCase> {};

// A name ends at ':' or at a NUL. Text after the last separator is dropped, so "A:B:C" gives only
// A and B, and adding a NUL keeps C.
TEST_P (BankLists, SplitAtColonOrNulAndDropTheUnterminatedTail)
{
    const auto& list = GetParam();
    const auto responseBuilt = build (payloadOf (1, Bytes (list.data.begin(), list.data.end())));
    auto* response = as<RespGetBankListMsg> (responseBuilt);
    ASSERT_NE (response, nullptr);
    // The cast is needed because the response holds its names in a juce array whose size is an
    // int.
    ASSERT_EQ (response->names.size(), static_cast<int> (list.names.size()));
    for (std::size_t i = 0; i < list.names.size(); ++i)
        EXPECT_EQ (response->names[static_cast<int> (i)], juce::String::fromUTF8 (list.names[i].c_str()));
}

// Empty names between separators are kept, and an empty list gives none. The byte 0xE9 is read as
// the single character é, which the expected value spells in UTF-8.
INSTANTIATE_TEST_SUITE_P (Separators, BankLists, ::testing::Values (
    BankListCase { "A:B:C", { "A", "B" } },
    BankListCase { std::string ("A:B:C\0", 6), { "A", "B", "C" } },
    BankListCase { "", {} },
    BankListCase { "::", { "", "" } },
    BankListCase { "Bank\xE9:", { "Bank\xC3\xA9" } }));   // a Latin-1 byte stays one character

// Each first-line record is 18 bytes: a name, a NUL, then 0x55 filler that must not enter the
// name. One bank byte plus 128 times 18 gives 2305.
TEST_F (LineFlag, PatchListOf128FirstLineRecordsGives128Names)
{
    Bytes data { 3 };
    for (int slot = 0; slot < 128; ++slot)
    {
        Bytes record (18, 0x55);
        const auto name = "P" + std::to_string (slot);
        std::copy (name.begin(), name.end(), record.begin());
        record[name.size()] = 0;
        data.insert (data.end(), record.begin(), record.end());
    }
    ASSERT_EQ (data.size(), 2305u);

    const auto listBuilt = build (payloadOf (3, data));
    auto* list = as<RespGetPatchListMsg> (listBuilt);
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (list->bank, 3);
    ASSERT_EQ (list->names.size(), 128);
    EXPECT_EQ (list->names[0], "P0");
    EXPECT_EQ (list->names[127], "P127");
}

TEST_F (LineFlag, PatchListNamesStayInsideTheirRecord)
{
    // On the second line a record is 21 bytes, so a name may fill the whole record without a NUL.
    selectLine (true);
    Bytes data { 0x81 };
    Bytes first (21, 'x');                         // no NUL in the whole record
    // The six bytes after the first record form a partial record, and its name still ends at the
    // NUL.
    Bytes second { 'S', 'e', 'c', 0, 'y', 'y' };   // a partial record still gives a name
    data.insert (data.end(), first.begin(), first.end());
    data.insert (data.end(), second.begin(), second.end());

    const auto listBuilt = build (payloadOf (3, data));
    auto* list = as<RespGetPatchListMsg> (listBuilt);
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (list->bank, 0x81);
    ASSERT_EQ (list->names.size(), 2);
    EXPECT_EQ (list->names[0], juce::String (std::string (21, 'x')));
    EXPECT_EQ (list->names[1], "Sec");

    // The second line is still selected here. A last record with no NUL ends where the data does,
    // so "AB" stays whole.
    Bytes cut { 2, 'A', 'B' };   // a last record without NUL ends at the data
    const auto listAgain = build (payloadOf (3, cut));
    list = as<RespGetPatchListMsg> (listAgain);
    ASSERT_NE (list, nullptr);
    ASSERT_EQ (list->names.size(), 1);
    EXPECT_EQ (list->names[0], "AB");
}

struct VersionCase { Bytes data; bool supported; int firmware; int model; int second; bool secondPresent; };

class VersionReplies : public ::testing::TestWithParam<VersionCase> {};

// Firmware is little-endian from the first two bytes and the model comes next. When bytes 4 and 5
// are present they give the second version and its present flag, and a trailing extra byte is
// ignored.
TEST_P (VersionReplies, GiveTheModelOrNotSupported)
{
    const auto& version = GetParam();
    const auto built = build (payloadOf (41, version.data));
    ASSERT_NE (built.response, nullptr);
    EXPECT_EQ (built.response->code, 41);

    // An unsupported device still produces a code-41 response, marked with error 1 and a fixed
    // text, not a null response.
    if (! version.supported)
    {
        EXPECT_EQ (built.response->error, 1);
        EXPECT_EQ (built.response->text, "The device is not supported.");
        return;
    }

    auto* reply = as<RespGetHardwareVer> (built);
    ASSERT_NE (reply, nullptr);
    EXPECT_EQ (reply->firmwareVersion, version.firmware);
    EXPECT_EQ (reply->model, version.model);
    EXPECT_EQ (reply->firmwareVersionPresent, 1);
    EXPECT_EQ (reply->secondVersionPresent, version.secondPresent ? 1 : 0);
    EXPECT_EQ (reply->secondVersion, version.second);
}

// Models 1, 2, 5 and 6 are accepted. Model 0 or 7, or fewer than three bytes, including none, make
// the device unsupported.
INSTANTIATE_TEST_SUITE_P (Records, VersionReplies, ::testing::Values (
    VersionCase { { 0x23, 0x01, 6, 0, 0x56, 0x04 }, true, 0x0123, 6, 0x0456, true },
    VersionCase { { 0x23, 0x01, 1, 0, 0x56, 0x04, 9 }, true, 0x0123, 1, 0x0456, true },
    VersionCase { { 0x23, 0x01, 5, 0 }, true, 0x0123, 5, 0, false },
    VersionCase { { 0x23, 0x01, 2 }, true, 0x0123, 2, 0, false },
    VersionCase { { 0x23, 0x01 }, false, 0, 0, 0, false },
    VersionCase { {}, false, 0, 0, 0, false },
    VersionCase { { 0x23, 0x01, 7, 0, 0, 0 }, false, 0, 0, 0, false },
    VersionCase { { 0x23, 0x01, 0 }, false, 0, 0, 0, false }));

//==============================================================================
class Completions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The hooks capture this fixture, so `TearDown` must clear them before the fixture is
        // destroyed.
        setResponseErrorReporter ([this] (const juce::String& text) { reported.add (text); });
        setStatusTextSink ([this] (const juce::String& text) { statusTexts.add (text); });
    }

    void TearDown() override
    {
        setResponseErrorReporter (nullptr);
        // The backup writer is cleared here as well, although only one test sets it, so no later
        // test can call into a stale lambda.
        setBackupArchiveWriter (nullptr);
        setStatusTextSink (nullptr);
    }

    juce::StringArray reported, statusTexts;
};

TEST_F (Completions, CheckResponseByErrorValue)
{
    // Only error 0 passes. `reported` ends up holding just "Boom.", so the error-2 reply adds no
    // entry.
    CommRespMessage fine (27, 0, {}), failed (27, 1, "Boom."), other (27, 2, {});
    EXPECT_TRUE (checkResponse (&fine));
    EXPECT_FALSE (checkResponse (&failed));
    EXPECT_FALSE (checkResponse (&other));
    EXPECT_EQ (reported, juce::StringArray ("Boom."));
}

TEST_F (Completions, BackupIsWrittenOnlyOnSuccessAndAFailedWriteIsShown)
{
    int writes = 0;
    bool writeSucceeds = true;
    // The lambda reads `writeSucceeds` by reference on every call, so changing it later in the
    // test changes what the next write returns.
    setBackupArchiveWriter ([&] (UnitBackupImage&) { ++writes; return writeSucceeds; });

    auto image = std::make_unique<UnitBackupImage>();
    ReqLeaveSlienceMsg leave (image.get());
    ASSERT_TRUE (leave.responseCallback);

    CommRespMessage fine (27, 0, {}), failed (27, 1, {});
    // A failed leave reply returns false, writes nothing and reports the error once.
    EXPECT_FALSE (leave.responseCallback (&failed));
    EXPECT_EQ (writes, 0);
    EXPECT_EQ (reported.size(), 1);

    // A successful write leaves the status sink empty. Only a failed write is shown.
    EXPECT_TRUE (leave.responseCallback (&fine));
    EXPECT_EQ (writes, 1);
    EXPECT_TRUE (statusTexts.isEmpty());

    writeSucceeds = false;
    // The callback still returns true when the write fails, because the leave sequence has
    // finished either way. The failure goes to the status sink.
    EXPECT_TRUE (leave.responseCallback (&fine));
    EXPECT_EQ (statusTexts, juce::StringArray (CompletionText::backupNotWritten));

    // A write refused for what the image holds says why instead.
    image->writeProblem = "The backup file could not be written: bank A is too large.";
    statusTexts.clear();
    // A non-empty `writeProblem` replaces the generic text, so the user sees why the write was
    // refused.
    EXPECT_TRUE (leave.responseCallback (&fine));
    EXPECT_EQ (statusTexts, juce::StringArray (image->writeProblem));
}

TEST_F (Completions, LeaveRequestsAlwaysCarryACallback)
{
    CommRespMessage fine (27, 0, {});
    // A leave request built with no target, or with an explicit null, still has a callback that
    // accepts success and posts no status text.
    EXPECT_TRUE (ReqLeaveSlienceMsg().responseCallback (&fine));
    EXPECT_TRUE (ReqLeaveSlienceMsg (nullptr).responseCallback (&fine));
    EXPECT_EQ (ReqLeaveSlienceMsg().code, REQ_LEAVE_SLIENCE);
    EXPECT_TRUE (statusTexts.isEmpty());
}

namespace
{
// The smallest bank that can be handed to a leave request: it returns an empty info, counts saves,
// and returns a chosen result so a failure can be forced.
class CountingBank : public BankDatBase
{
public:
    BankInfo getBankInfo() const override { return {}; }
    int save() override { ++saves; return result; }

    int saves = 0;
    int result = 0;
};
}

TEST_F (Completions, BankIsSavedAfterLeaveAndAFailedSaveIsShown)
{
    CountingBank bank;
    ReqLeaveSlienceMsg leave (static_cast<BankDatBase*> (&bank));
    CommRespMessage fine (27, 0, {}), failed (27, 1, {}), other (27, 2, {});

    // Both non-zero errors, 1 and 2, return false and skip the save.
    EXPECT_FALSE (leave.responseCallback (&failed));
    EXPECT_FALSE (leave.responseCallback (&other));
    EXPECT_EQ (bank.saves, 0);

    EXPECT_TRUE (leave.responseCallback (&fine));
    EXPECT_EQ (bank.saves, 1);
    EXPECT_TRUE (statusTexts.isEmpty());

    // A save result of -1 counts as a failure: the callback still returns true and shows
    // `bankNotSaved`.
    bank.result = -1;
    EXPECT_TRUE (leave.responseCallback (&fine)) << "the sequence is over either way";
    EXPECT_EQ (statusTexts, juce::StringArray (CompletionText::bankNotSaved));

    // A save refused for the bank's size (a copy from the unit) says so.
    bank.setSaveProblem ("Save failed. The bank x.Mordatrone would be too large.");
    // Once a save problem is set, its text is shown in place of the generic message.
    statusTexts.clear();
    EXPECT_TRUE (leave.responseCallback (&fine));
    EXPECT_EQ (statusTexts, juce::StringArray (bank.getSaveProblem()));
}
