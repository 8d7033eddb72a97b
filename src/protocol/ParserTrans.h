#pragma once
// The trading text codec. A body is a run of fields "key=value" each followed
// by two BEL bytes (0x07 0x07); no length prefix, no escaping, no terminator.
// A request starts with "func=<function number>"; in an answer the key
// "havelast" ends a row.
//
// Answers decode into records of form 1 with object id, service kind and flag
// 0: for a function with summary command S and detail command D, a record
// typed S holding "error_no" and "error_info" of the first row (only when
// S != D), then one record per row typed D, fields in body order.
//
// A first row without "error_no" is an error answer, not a success: the
// decoder gives "error_no" the value kMissingErrorNo ("-1"), in the summary
// record when S != D, otherwise as an extra last field of the first row. Any
// reader that takes error_no 0 as success therefore sees a failure.
#include "protocol/ParserBase.h"

#include <memory>
#include <string>
#include <vector>

inline constexpr const char kMissingErrorNo[] = "-1";

class ParserTrans final : public ParserBase {
public:
    // Object id 6 or 18.
    bool CanDecode(const NET_PACK* pack) const override;
    // Command 513 to 768.
    bool CanEncode(const NET_PACK_PARSE* request) const override;
    NET_PACK_PARSE* Decode(const NET_PACK* pack, int* count) const override;
    NET_PACK* Encode(const NET_PACK_PARSE* request) const override;
    // As Encode; when it refuses, *refusal (if given) says why, naming the
    // field that cannot be sent. A name or value holding a BEL byte or a line
    // break would break the body apart, so such a request is refused whole.
    NET_PACK* Encode(const NET_PACK_PARSE* request, std::string* refusal) const;
};

// Index of the first pair whose name or value cannot travel in a text body
// (BEL, CR or LF inside), or -1.
int FindUnsendableField(const NET_PACK_PARSE& request);
// Why IProtocol::Encode gives null for this request (for the log: names the
// field, never shows a value); empty when it encodes.
std::string TradeRequestRefusal(const NET_PACK_PARSE* request);

using ParseList = std::vector<std::unique_ptr<NET_PACK_PARSE>>;

// Splits an answer body into records (summary first when summary != detail).
// 1 on success; 0 when a field has no "=" (an empty field between two
// separator pairs included), with *out left empty. A last field without its
// separator runs to the end of the body ("x=1\a" gives "1\a"); a field that
// begins with a separator pair takes the rest of the body; a "havelast" at the
// end opens no row.
int SplitTradeRecords(int summary, int detail, const char* body, size_t length, ParseList* out);
void DeleteParseList(ParseList* list);
