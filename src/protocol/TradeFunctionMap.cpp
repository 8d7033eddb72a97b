/*
 * Translates between internal commands and server function numbers by scanning one constant table.
 * Either direction gives 0 for a service other than 6 or 18 or for a number it does not find, and
 * then leaves the outputs untouched.
 */
#include "protocol/TradeFunctionMap.h"

namespace {

// The scans stop at the first match, so function numbers and summary commands must each stay
// unique.
constexpr TradeFunctionRow kRows[] = {
    {105, 577, 578},   {200, 566, 566}, {201, 567, 567}, {206, 560, 560}, {234, 658, 658}, {300, 656, 657},
    {301, 574, 574},   {302, 545, 545}, {303, 575, 576}, {304, 546, 546}, {305, 573, 573}, {308, 612, 613},
    {331, 662, 662},   {332, 664, 664}, {334, 666, 666}, {335, 660, 660}, {338, 674, 675}, {400, 643, 644},
    {401, 547, 548},   {402, 549, 550}, {403, 551, 552}, {404, 614, 615}, {405, 562, 562}, {406, 616, 617},
    {411, 553, 554},   {414, 634, 635}, {415, 559, 559}, {427, 636, 637}, {431, 668, 669}, {432, 670, 671},
    {441, 672, 673},   {500, 563, 563}, {501, 564, 565}, {28330, 676, 676},
};

bool TradeService(int kind) { return kind == 6 || kind == 18; }

} // namespace

std::span<const TradeFunctionRow> TradeFunctionTable() { return kRows; }

int CommandToTradeFunction(int serviceKind, int command, int* function)
{
    if (!TradeService(serviceKind) || command < kTradeCommandFirst || command > kTradeCommandLast)
        return 0;
    // A command that is purely a detail, such as 578, finds no row. The alternative command 645
    // leads to function 300, but the way back gives its summary 656, so the mapping does not
    // round-trip there.
    for (const TradeFunctionRow& row : kRows)
        if (row.summary == command || (row.function == 300 && command == kTransferPageAltCommand)) {
            if (function)
                *function = row.function;
            return 1;
        }
    return 0;
}

int TradeFunctionToCommand(int objectId, int function, int* summary, int* detail)
{
    if (!TradeService(objectId))
        return 0;
    for (const TradeFunctionRow& row : kRows)
        if (row.function == function) {
            if (summary)
                *summary = row.summary;
            if (detail)
                *detail = row.detail;
            return 1;
        }
    return 0;
}
