#pragma once
// One grid cell: a bag of properties, each with its own is-set flag, so a
// cell can say "only these" and leave the rest to its column default and the
// grid default (cell -> column default -> grid default when drawn).
// Text is UTF-8; views convert GBK record text when they write it.
#include "platform/Colors.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace gridkit {

using platform::COLORREF;

// Property flags (CUGCell::GetPropertyFlags / SetPropertyFlags).
enum CellProperty : uint32_t {
    PropText = 1u << 0,
    PropNumber = 1u << 1,
    PropDataType = 1u << 2,
    PropDecimals = 1u << 3,
    PropGrouped = 1u << 4,
    PropTextColor = 1u << 5,
    PropBackColor = 1u << 6,
    PropHTextColor = 1u << 7,
    PropHBackColor = 1u << 8,
    PropAlignment = 1u << 9,
    PropBorder = 1u << 10,
    PropBorderColor = 1u << 11,
    PropFont = 1u << 12,
    PropParam = 1u << 13,
    PropCellType = 1u << 14,
    PropCellTypeEx = 1u << 15,
    PropAll = (1u << 16) - 1,
};

enum CellDataType : int {
    CellDataString = 0,
    CellDataNumber = 1,
    CellDataBool = 2,
    CellDataCurrency = 3,
    CellDataTime = 4,
};

// Alignment flags: one horizontal and one vertical.
enum CellAlign : int {
    AlignLeft = 0x01,
    AlignRight = 0x02,
    AlignCenter = 0x04,
    AlignTop = 0x08,
    AlignVCenter = 0x10,
    AlignBottom = 0x20,
};

// Border sides, drawn one pixel wide with the border (pen) colour.
enum CellBorder : int {
    BorderNone = 0,
    BorderLeft = 0x01,
    BorderTop = 0x02,
    BorderRight = 0x04,
    BorderBottom = 0x08,
};

class CUGCell {
public:
    // Drops every property: the cell then shows what its defaults say.
    void ClearAll() { *this = CUGCell(); }

    uint32_t GetPropertyFlags() const { return m_set; }
    // Reduces the cell to the given properties; the others become unset.
    void SetPropertyFlags(uint32_t flags);
    bool IsPropertySet(uint32_t flag) const { return (m_set & flag) == flag; }
    void ClearProperty(uint32_t flags) { SetPropertyFlags(m_set & ~flags); }

    // Text makes the cell a text cell.
    void SetText(std::string_view text);
    const std::string& GetText() const { return m_text; }

    // A number makes the cell a number cell; its text is then what the
    // decimals and grouping make of the number.
    void SetNumber(double value);
    // The number when one is set, else the text read as a number.
    double GetNumber() const;

    // A check box value: number 1 or 0. GetBool is true for a number above 0
    // or a text beginning with T or t.
    void SetBool(bool value);
    bool GetBool() const;

    void SetDataType(int type) { m_dataType = type; m_set |= PropDataType; }
    int GetDataType() const { return m_dataType; }

    // Decimals for the shown number; unset shows the shortest plain form.
    void SetNumberDecimals(int decimals) { m_decimals = decimals; m_set |= PropDecimals; }
    int GetNumberDecimals() const { return m_decimals; }
    // Digit grouping in the user's locale for the shown number.
    void SetNumberGrouped(bool grouped) { m_grouped = grouped; m_set |= PropGrouped; }
    bool GetNumberGrouped() const { return m_grouped; }

    void SetTextColor(COLORREF c) { m_textColor = c; m_set |= PropTextColor; }
    COLORREF GetTextColor() const { return m_textColor; }
    void SetBackColor(COLORREF c) { m_backColor = c; m_set |= PropBackColor; }
    COLORREF GetBackColor() const { return m_backColor; }
    void SetHTextColor(COLORREF c) { m_hTextColor = c; m_set |= PropHTextColor; }
    COLORREF GetHTextColor() const { return m_hTextColor; }
    void SetHBackColor(COLORREF c) { m_hBackColor = c; m_set |= PropHBackColor; }
    COLORREF GetHBackColor() const { return m_hBackColor; }

    void SetAlignment(int align) { m_align = align; m_set |= PropAlignment; }
    int GetAlignment() const { return m_align; }

    void SetBorder(int sides) { m_border = sides; m_set |= PropBorder; }
    int GetBorder() const { return m_border; }
    void SetBorderColor(COLORREF c) { m_borderColor = c; m_set |= PropBorderColor; }
    COLORREF GetBorderColor() const { return m_borderColor; }

    // Index into the grid's font table; -1 is the grid's default font.
    void SetFont(int index) { m_font = index; m_set |= PropFont; }
    int GetFont() const { return m_font; }

    void SetParam(long param) { m_param = param; m_set |= PropParam; }
    long GetParam() const { return m_param; }

    // Index of a cell type registered with the grid (0 normal) and its style.
    void SetCellType(int index) { m_cellType = index; m_set |= PropCellType; }
    int GetCellType() const { return m_cellType; }
    void SetCellTypeEx(long style) { m_cellTypeEx = style; m_set |= PropCellTypeEx; }
    long GetCellTypeEx() const { return m_cellTypeEx; }

    // Copies every property that `over` has set onto this cell.
    void MergeFrom(const CUGCell& over);

private:
    std::string m_text;
    double m_number = 0.0;
    uint32_t m_set = 0;
    int m_dataType = CellDataString;
    int m_decimals = -1;
    bool m_grouped = false;
    COLORREF m_textColor = 0;
    COLORREF m_backColor = 0xFFFFFF;
    COLORREF m_hTextColor = 0xFFFFFF;
    COLORREF m_hBackColor = 0x6A240A;
    int m_align = AlignLeft | AlignVCenter;
    int m_border = BorderNone;
    COLORREF m_borderColor = 0;
    int m_font = -1;
    long m_param = 0;
    int m_cellType = 0;
    long m_cellTypeEx = 0;
};

} // namespace gridkit
