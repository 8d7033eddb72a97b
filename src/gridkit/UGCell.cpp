/*
 * Keeps a cell's values and its is-set flags in step. Writing text, a number or a bool replaces
 * the other kind of content and also the data type, so a SetDataType call has to come after the
 * content setter to last. MergeFrom stacks cells by copying the flagged properties of one onto
 * another. The plain getters do not look at the flags, which is why dropped properties go back to
 * their initial values.
 */
#include "gridkit/UGCell.h"

#include "platform/NumberText.h"

namespace gridkit {

// Only takes properties away: with text and font set, passing PropFont | PropBorder leaves the
// font alone and does not set a border.
void CUGCell::SetPropertyFlags(uint32_t flags)
{
    const CUGCell fresh;
    const uint32_t dropped = m_set & ~flags;
    if (dropped & PropText)
        m_text.clear();
    if (dropped & PropNumber)
        m_number = fresh.m_number;
    if (dropped & PropDataType)
        m_dataType = fresh.m_dataType;
    if (dropped & PropDecimals)
        m_decimals = fresh.m_decimals;
    if (dropped & PropGrouped)
        m_grouped = fresh.m_grouped;
    if (dropped & PropTextColor)
        m_textColor = fresh.m_textColor;
    if (dropped & PropBackColor)
        m_backColor = fresh.m_backColor;
    if (dropped & PropHTextColor)
        m_hTextColor = fresh.m_hTextColor;
    if (dropped & PropHBackColor)
        m_hBackColor = fresh.m_hBackColor;
    if (dropped & PropAlignment)
        m_align = fresh.m_align;
    if (dropped & PropBorder)
        m_border = fresh.m_border;
    if (dropped & PropBorderColor)
        m_borderColor = fresh.m_borderColor;
    if (dropped & PropFont)
        m_font = fresh.m_font;
    if (dropped & PropParam)
        m_param = fresh.m_param;
    if (dropped & PropCellType)
        m_cellType = fresh.m_cellType;
    if (dropped & PropCellTypeEx)
        m_cellTypeEx = fresh.m_cellTypeEx;
    m_set &= flags;
}

void CUGCell::SetText(std::string_view text)
{
    m_text.assign(text.data(), text.size());
    m_set |= PropText;
    // The old m_number may stay behind, because GetNumber checks this flag first and reads the
    // text once it is off.
    m_set &= ~PropNumber;
    m_dataType = CellDataString;
    m_set |= PropDataType;
}

void CUGCell::SetNumber(double value)
{
    m_number = value;
    m_set |= PropNumber;
    m_text.clear();
    m_set &= ~PropText;
    m_dataType = CellDataNumber;
    m_set |= PropDataType;
}

double CUGCell::GetNumber() const
{
    if (m_set & PropNumber)
        return m_number;
    return platform::ParseDouble(m_text);
}

void CUGCell::SetBool(bool value)
{
    m_number = value ? 1.0 : 0.0;
    m_set |= PropNumber;
    m_text.clear();
    m_set &= ~PropText;
    m_dataType = CellDataBool;
    m_set |= PropDataType;
}

bool CUGCell::GetBool() const
{
    if (m_set & PropNumber)
        return m_number > 0.0;
    // Without a number only the first character counts: "true" and "Test" give true, the text "1"
    // gives false.
    return !m_text.empty() && (m_text[0] == 'T' || m_text[0] == 't');
}

// The later merge wins, so layers go from weakest to strongest: defaults first, the cell last.
void CUGCell::MergeFrom(const CUGCell& over)
{
    const uint32_t s = over.m_set;
    if (s & PropText)
        m_text = over.m_text;
    if (s & PropNumber)
        m_number = over.m_number;
    // Text and number exclude each other: the later layer decides.
    if ((s & PropText) && !(s & PropNumber))
        m_set &= ~PropNumber;
    // A number laid over a default text must erase it, or GetText would still return that text for
    // a number cell.
    if ((s & PropNumber) && !(s & PropText)) {
        m_text.clear();
        m_set &= ~PropText;
    }
    if (s & PropDataType)
        m_dataType = over.m_dataType;
    if (s & PropDecimals)
        m_decimals = over.m_decimals;
    if (s & PropGrouped)
        m_grouped = over.m_grouped;
    if (s & PropTextColor)
        m_textColor = over.m_textColor;
    if (s & PropBackColor)
        m_backColor = over.m_backColor;
    if (s & PropHTextColor)
        m_hTextColor = over.m_hTextColor;
    if (s & PropHBackColor)
        m_hBackColor = over.m_hBackColor;
    if (s & PropAlignment)
        m_align = over.m_align;
    if (s & PropBorder)
        m_border = over.m_border;
    if (s & PropBorderColor)
        m_borderColor = over.m_borderColor;
    if (s & PropFont)
        m_font = over.m_font;
    if (s & PropParam)
        m_param = over.m_param;
    if (s & PropCellType)
        m_cellType = over.m_cellType;
    if (s & PropCellTypeEx)
        m_cellTypeEx = over.m_cellTypeEx;
    m_set |= s;
}

} // namespace gridkit
