#pragma once
// Small helpers shared by the subsystems: the program directory, the
// length-prefixed strings of the settings and login files, the error fields
// of a trading answer and the string arrays of trading requests.
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

class INTER_PACK;

// The program's directory ending with '/'. When given, directory receives the
// same text and fileName the executable's name (left unchanged when empty).
// When the directory cannot be determined the result is empty and both
// outputs are left unchanged.
std::string ModuleDirectory(std::string* directory, std::string* fileName);

// Reads a 16-bit little-endian length and that many bytes from a binary
// stream; out becomes the bytes up to the first zero among them. out is
// cleared first; false when the length or the bytes cannot be read whole.
bool ReadShortString(std::istream& in, std::string* out);

// The error fields of a trading answer: true when message is an IPCS_RECV_LIST
// whose first item is a category-1 message holding a named-field record of
// `command` with an "error_no" field. error_info is read when present and
// otherwise left as the caller set it.
bool GetAnswerError(const INTER_PACK* message, int command, int64_t* errorNo, std::string* errorInfo);

// A new array of heap copies of the texts, or null for an empty list. Free it
// with FreeStringArray.
char** CopyStringArray(const std::vector<std::string>& strings);
// Wipes and frees every non-null string and the array; nothing for null.
void FreeStringArray(char** strings, unsigned n);
