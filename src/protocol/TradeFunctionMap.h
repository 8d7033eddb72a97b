#pragma once
// Internal trading command numbers (513 to 768) <-> server function numbers.
// An answer maps to a summary command S (the record with the answer's error
// fields) and a detail command D (the rows); S == D means no summary record.
#include <span>

struct TradeFunctionRow {
    int function;
    int summary;  // S; also the command that requests the function
    int detail;   // D
};

// The 34 rows, in function order. The second request command of function 300
// is kTransferPageAltCommand.
std::span<const TradeFunctionRow> TradeFunctionTable();
constexpr int kTransferPageAltCommand = 645;

constexpr int kTradeCommandFirst = 513;
constexpr int kTradeCommandLast = 768;

// 1 with *function set when serviceKind is 6 or 18 and command is a request
// command (an S of the table, or 645); 0 otherwise.
int CommandToTradeFunction(int serviceKind, int command, int* function);
// 1 with *summary and *detail set when objectId is 6 or 18 and the function is
// in the table; 0 otherwise.
int TradeFunctionToCommand(int objectId, int function, int* summary, int* detail);
